/*
 * Turns the text of a /proc maps listing into Mapping records, one per line that scans, and reads
 * this process's own listing that way.
 */
#include "ProcMaps.h"

#include <cinttypes>
#include <cstdio>

namespace ArmProfile
{
std::vector<Mapping> ParseMaps(std::string const& text)
{
    std::vector<Mapping> maps;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string const line = text.substr(start, end - start);
        start = end + 1;

        // start-end perms offset dev inode [path]
        Mapping m;
        char perms[8] = {};
        unsigned long long inode = 0;
        int pathAt = 0;
        // The five counted fields are start, end, perms, offset and inode; %*s skips the device
        // without counting, and %n, also uncounted, records where the path begins after the
        // whitespace. A line missing a field, or whose range is empty or reversed, is dropped.
        if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64 " %7s %" SCNx64 " %*s %llu %n", &m.m_Start, &m.m_End,
                        perms, &m.m_Offset, &inode, &pathAt) < 5 ||
            m.m_End <= m.m_Start)
            continue;
        m.m_Executable = perms[2] == 'x';
        // Any one of r, w or x is enough, so only a '---' region counts as inaccessible.
        m.m_Accessible = perms[0] == 'r' || perms[1] == 'w' || perms[2] == 'x';
        if (pathAt > 0 && static_cast<std::size_t>(pathAt) < line.size())
            m.m_Path = line.substr(static_cast<std::size_t>(pathAt));
        // A file removed since it was mapped keeps its name with this mark.
        std::string const deleted = " (deleted)";
        // For example "/usr/lib/libz.so (deleted)" becomes "/usr/lib/libz.so".
        if (m.m_Path.size() > deleted.size() &&
            m.m_Path.compare(m.m_Path.size() - deleted.size(), deleted.size(), deleted) == 0)
            m.m_Path.resize(m.m_Path.size() - deleted.size());
        maps.push_back(m);
    }
    return maps;
}

std::vector<Mapping> ReadOwnMaps()
{
    std::string text;
    // The "e" mode is glibc's close-on-exec flag; if the file cannot be opened, the text stays
    // empty and the result is an empty list.
    if (FILE* file = std::fopen("/proc/self/maps", "re"))
    {
        char buffer[65536];
        std::size_t got;
        // Reads in chunks until fread returns 0, since a proc file reports no size in advance.
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return ParseMaps(text);
}
} // namespace ArmProfile
