#include "Menus/HiscoreFile.h"

#include "Storage/ByteFile.h"
#include "Velmora/Import/ByteReader.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
std::string Quoted(std::string const& path)
{
    return "\"" + path + "\"";
}
} // namespace

bool HiscoreFile::Read(std::string const& path, Array<HiscoreEntry>& entries)
{
    // No reading goes past the version and as many entries of the longest
    // name as are asked for, so only that much of a file is read.
    std::size_t const limit = 4 + entries.size() * (8 + static_cast<std::size_t>(MaxStoredNameLength));
    Array<U8> bytes;
    long long fileSize = 0;
    if (!ByteFile::ReadStart(path, limit, bytes, fileSize))
    {
        Logger::Instance()->p("[W] ").p(Quoted(path)).p(" failed to open for reading.").pLF();
        return false;
    }
    ByteReader in(bytes.data(), bytes.size());
    I32 const version = in.ReadI32();
    if (in.IsFailed() || version > 1)
    {
        Logger::Instance()->p("[W] ").p(Quoted(path)).p(" failed to read version.").pLF();
        return false;
    }

    // A name is never longer than what is left of the file: a damaged length
    // ends the reading instead of asking for memory the file cannot fill.
    long long left = fileSize - 4;
    int count = 0;
    bool damaged = false;
    for (; static_cast<std::size_t>(count) < entries.size(); ++count)
    {
        // The stored entries end where the file ends.
        if (in.GetBytesLeft() == 0)
            break;
        I32 const score = in.ReadI32();
        I32 const length = in.ReadI32();
        damaged = in.IsFailed();
        if (damaged)
            break;
        left -= 8;
        damaged = length <= 0 || length > MaxStoredNameLength || length > left;
        if (damaged)
            break;
        std::string const name = in.ReadText(static_cast<std::size_t>(length));
        damaged = in.IsFailed();
        if (damaged)
            break;
        left -= length;
        entries[static_cast<std::size_t>(count)] = HiscoreEntry{name, score};
    }
    if (damaged)
        Logger::Instance()
            ->p("[W] ")
            .p(Quoted(path))
            .p(" is damaged after ")
            .p(count)
            .p(" hiscore entries.")
            .pLF();
    Logger::Instance()->p("[D] ").p(Quoted(path)).p(" ").p(count).p(" hiscore entries.").pLF();
    return true;
}

bool HiscoreFile::Write(std::string const& path, Array<HiscoreEntry> const& entries)
{
    ByteWriter out;
    out.PutI32(1);
    for (HiscoreEntry const& entry : entries)
    {
        if (entry.m_Score <= 0)
            break;
        out.PutI32(entry.m_Score);
        out.PutI32(static_cast<I32>(entry.m_Name.size()));
        out.PutText(entry.m_Name);
    }
    // Written aside and renamed over the old table: a full card, a power loss
    // or a kill in the middle never costs the song its table.
    if (out.Save(path) != DurableFile::Written)
    {
        Logger::Instance()->p("[E] ").p(Quoted(path)).p(" failed top open for writing.").pLF();
        return false;
    }
    return true;
}
