/*
 * Reads, edits and writes the settings as key and value pairs, kept in the order each key was
 * first set. Load reads the whole file with size and NUL checks and passes the text to Parse.
 * Parse sends each accepted line through Set, the one place where values are cleaned and m_Changed
 * is raised. The getters search the list with Find. Save turns the list back into text with ToText
 * and replaces the file through DurableFile, but only when something changed.
 */
#include "Storage/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Storage/DurableFile.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
std::string Trim(std::string const& text)
{
    // Carriage returns count as blanks, so a file with CRLF line ends reads the same.
    std::string::size_type const first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    std::string::size_type const last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

void Warn(std::string const& path, char const* what)
{
    Logger::Instance()->p("[W] ").p("Settings: ").p(path).p(": ").p(what).p("; the defaults are used.").pLF();
}

bool MakeFolders(std::string const& folder)
{
    struct stat status;
    if (folder.empty() || folder == "." || folder == "/")
        return true;
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    // Parents are made first: "a/b/c" makes "a", then "a/b", then "a/b/c", and the recursion stops
    // at "." or "/". EEXIST covers a folder that appeared in between.
    if (!MakeFolders(DurableFile::GetFolder(folder)))
        return false;
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}
} // namespace

bool Settings::IsKey(std::string const& key)
{
    if (key.empty())
        return false;
    for (char c : key)
    {
        bool const ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool Settings::Load(std::string const& path)
{
    // The path is kept even when the file is missing, so the first Save creates the file there.
    m_Path = path;
    m_Values.clear();
    m_Changed = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        if (errno == ENOENT)
            return true;
        Warn(path, std::strerror(errno));
        return false;
    }
    std::string text;
    char buffer[4096];
    bool tooLarge = false;
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        // The size is checked before appending, so a file of exactly 65536 bytes loads and one of
        // 65537 is refused.
        if (text.size() + got > static_cast<std::size_t>(MaxFileSize))
        {
            tooLarge = true;
            break;
        }
        text.append(buffer, got);
    }
    bool const failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        Warn(path, "cannot be read");
        return false;
    }
    if (tooLarge)
    {
        Warn(path, "too large for a settings file");
        return false;
    }
    if (text.find('\0') != std::string::npos)
    {
        Warn(path, "not a text file");
        return false;
    }
    Parse(text, path);
    // Parse goes through Set, which marks values as changed, but a file just read needs no saving.
    m_Changed = false;
    return true;
}

void Settings::Parse(std::string const& text, std::string const& source)
{
    std::string::size_type start = 0;
    // Every line is counted, blank and comment lines too, so a warning names the line as it stands
    // in the file.
    int number = 0;
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string const line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::string::size_type const equals = line.find('=');
        // A line without '=' gets an empty key, which IsKey refuses, so the line is skipped with a
        // warning.
        std::string const key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        if (!IsKey(key))
        {
            Logger::Instance()
                ->p("[W] ")
                .p("Settings: ")
                .p(source)
                .p(", line ")
                .p(number)
                .p(": not \"key = value\"; skipped.")
                .pLF();
            continue;
        }
        // Only the first '=' splits the line, so "a = b=c" gives the value "b=c". When a key
        // appears twice in the file, the later value wins.
        Set(key, line.substr(equals + 1));
    }
}

bool Settings::Save()
{
    if (!m_Changed || m_Path.empty())
        return true;
    std::string const folder = DurableFile::GetFolder(m_Path);
    std::string const text = ToText();
    if (!MakeFolders(folder) || DurableFile::Write(m_Path, text.data(), text.size()) != DurableFile::Written)
    {
        Logger::Instance()->p("[W] ").p("Settings: cannot write ").p(m_Path).pLF();
        return false;
    }
    m_Changed = false;
    return true;
}

std::string Settings::ToText() const
{
    // Comment lines of the loaded file are not kept; only this header and the values are written.
    std::string text = "# Sonavex settings\n";
    for (auto const& value : m_Values)
        text += value.first + " = " + value.second + "\n";
    return text;
}

std::string const* Settings::Find(std::string const& key) const
{
    for (auto const& value : m_Values)
        if (value.first == key)
            return &value.second;
    return nullptr;
}

bool Settings::IsSet(std::string const& key) const
{
    return Find(key) != nullptr;
}

std::string Settings::GetString(std::string const& key, std::string const& fallback) const
{
    std::string const* value = Find(key);
    return value ? *value : fallback;
}

int Settings::GetInt(std::string const& key, int fallback, int min, int max) const
{
    std::string const* value = Find(key);
    if (!value || value->empty())
        return fallback;
    char* end = nullptr;
    errno = 0;
    long const number = std::strtol(value->c_str(), &end, 10);
    // Trailing characters ("12abc"), overflow (ERANGE) and numbers outside [min, max] all give the
    // fallback. The range is checked on the long before the cast to int.
    if (errno || *end || number < min || number > max)
        return fallback;
    return static_cast<int>(number);
}

bool Settings::GetBool(std::string const& key, bool fallback) const
{
    std::string const* value = Find(key);
    if (!value)
        return fallback;
    // The match is exact and case-sensitive, so "True" or "ON" gives the fallback.
    if (*value == "1" || *value == "true" || *value == "on" || *value == "yes")
        return true;
    if (*value == "0" || *value == "false" || *value == "off" || *value == "no")
        return false;
    return fallback;
}

void Settings::Set(std::string const& key, std::string const& value)
{
    if (!IsKey(key))
        return;
    std::string clean;
    for (char c : value)
        if (c != '\n' && c != '\r' && c != '\0')
            clean += c;
    clean = Trim(clean);
    for (auto& entry : m_Values)
    {
        if (entry.first == key)
        {
            // Setting the value already held leaves m_Changed alone, so Save then writes nothing.
            if (entry.second != clean)
            {
                entry.second = clean;
                m_Changed = true;
            }
            return;
        }
    }
    m_Values.emplace_back(key, clean);
    m_Changed = true;
}

void Settings::SetInt(std::string const& key, int value)
{
    Set(key, std::to_string(value));
}

void Settings::SetBool(std::string const& key, bool value)
{
    Set(key, value ? "1" : "0");
}
