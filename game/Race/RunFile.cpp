/*
 * Converts a best run to its file bytes and back, reads and writes run files, and stamps a track
 * file so that a run can be matched to its course. Read loads at most MaxFileSize bytes and hands
 * them to Decode, which checks every field before it hands out a run. Write encodes the run and
 * saves it through DurableFile. Each refusal goes through Refuse, which logs a warning and returns
 * false, so a check can end its function in one line.
 */
#include "Race/RunFile.h"

#include <cstring>

#include "Analysis/TrackFile.h"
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

bool Refuse(std::string const& name, char const* why)
{
    Logger::Instance()->p("[W] ").p(Quoted(name)).p(" is no best run: ").p(why).p(".").pLF();
    return false;
}
} // namespace

Array<U8> RunFile::Encode(BestRun const& run)
{
    ByteWriter out;
    // The header fields go out in their file order, and both counts come before either list, so
    // Decode can check the counts against the length first.
    out.PutBytes(Magic, sizeof(Magic));
    out.PutU32(Version);
    out.PutU32(run.m_Track.m_Length);
    out.PutU32(run.m_Track.m_Checksum);
    out.PutI32(run.m_Score);
    out.PutU32(static_cast<U32>(run.m_Lanes.size()));
    out.PutU32(static_cast<U32>(run.m_Scores.size()));
    for (LaneMark const& mark : run.m_Lanes)
    {
        out.PutI32(mark.m_Time.GetRaw());
        // The lane is written as one signed byte, so -2 is stored as 0xFE, and ReadI8 turns it
        // back into -2.
        out.PutU8(static_cast<U8>(static_cast<I8>(mark.m_Lane)));
    }
    for (ScoreMark const& mark : run.m_Scores)
    {
        out.PutI32(mark.m_Time.GetRaw());
        out.PutI32(mark.m_Score);
    }
    return out.GetBytes();
}

bool RunFile::Decode(U8 const* data, std::size_t size, std::string const& name, BestRun& run)
{
    // `run` is emptied at once, so every refusal leaves it empty. The run is built in `read` and
    // moved in only after the last check passes.
    run = BestRun();
    ByteReader in(data, size);
    char magic[4];
    in.ReadBytes(magic, sizeof(magic));
    U32 const version = in.ReadU32();
    // Magic and version are both read before the failure check, so a file shorter than eight bytes
    // is refused as having no magic.
    if (in.IsFailed() || std::memcmp(magic, Magic, sizeof(magic)) != 0)
        return Refuse(name, "no magic");
    if (version != Version)
        return Refuse(name, "unknown version");
    BestRun read;
    read.m_Track.m_Length = in.ReadU32();
    read.m_Track.m_Checksum = in.ReadU32();
    read.m_Score = in.ReadI32();
    U32 const lanes = in.ReadU32();
    U32 const scores = in.ReadU32();
    if (in.IsFailed())
        return Refuse(name, "header cut short");
    if (read.m_Score < 0)
        return Refuse(name, "negative score");
    // Both lists together fit in what is left, each count checked before it
    // becomes an allocation.
    std::size_t const left = in.GetBytesLeft();
    // Each count is first checked by division against what is left, before it is multiplied. The
    // sum must then equal the rest exactly, so trailing bytes are refused. For example, 26 bytes
    // left hold 2 lane changes (10 bytes) and 2 score changes (16 bytes).
    if (lanes > left / LaneMarkSize || scores > left / ScoreMarkSize ||
        lanes * LaneMarkSize + scores * ScoreMarkSize != left)
        return Refuse(name, "counts do not match the file's length");

    read.m_Lanes.reserve(lanes);
    // Starting at 0 refuses a negative first time. Every later time may equal its predecessor but
    // must not be less.
    I32 last = 0;
    for (U32 i = 0; i < lanes; ++i)
    {
        I32 const time = in.ReadI32();
        int const lane = in.ReadI8();
        if (time < last)
            return Refuse(name, "a lane change goes back in time");
        if (lane < -2 || lane > 2)
            return Refuse(name, "a lane outside -2 ... 2");
        last = time;
        read.m_Lanes.push_back(LaneMark{Fixed::FromRaw(time), lane});
    }
    read.m_Scores.reserve(scores);
    last = 0;
    for (U32 i = 0; i < scores; ++i)
    {
        I32 const time = in.ReadI32();
        I32 const score = in.ReadI32();
        if (time < last)
            return Refuse(name, "a score change goes back in time");
        if (score < 0)
            return Refuse(name, "a negative score");
        last = time;
        read.m_Scores.push_back(ScoreMark{Fixed::FromRaw(time), score});
    }
    if (in.IsFailed())
        return Refuse(name, "changes cut short");
    run = std::move(read);
    return true;
}

bool RunFile::Read(std::string const& path, BestRun& run)
{
    run = BestRun();
    Array<U8> bytes;
    long long fileSize = 0;
    // ReadStart reads at most MaxFileSize bytes but reports the file's full size, and the next
    // check refuses anything longer.
    if (!ByteFile::ReadStart(path, MaxFileSize, bytes, fileSize))
    {
        Logger::Instance()->p("[D] ").p(Quoted(path)).p(" no best run.").pLF();
        return false;
    }
    if (fileSize > static_cast<long long>(MaxFileSize))
        return Refuse(path, "too long");
    if (!Decode(bytes.data(), bytes.size(), path, run))
        return false;
    Logger::Instance()
        ->p("[D] ")
        .p(Quoted(path))
        .p(" best run of ")
        .p(run.m_Score)
        .p(": ")
        .p(static_cast<int>(run.m_Lanes.size()))
        .p(" lane changes, ")
        .p(static_cast<int>(run.m_Scores.size()))
        .p(" score changes.")
        .pLF();
    return true;
}

bool RunFile::Write(std::string const& path, BestRun const& run)
{
    Array<U8> const bytes = Encode(run);
    if (DurableFile::Write(path, bytes.data(), bytes.size()) != DurableFile::Written)
    {
        Logger::Instance()->p("[E] ").p(Quoted(path)).p(" failed to save the best run.").pLF();
        return false;
    }
    return true;
}

U32 RunFile::Crc32(U8 const* data, std::size_t size)
{
    // Bit by bit: a track file is checked once per race.
    U32 crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
    {
        // The bits are taken low bit first, with the reflected polynomial. The register starts at
        // all ones and is inverted at the end.
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool RunFile::StampTrack(std::string const& trackPath, TrackStamp& stamp)
{
    stamp = TrackStamp();
    // As much as the track reader ever reads; a longer file is no course.
    std::size_t const limit = TrackFile::HeaderSize + TrackFile::RecordSize * TrackFile::MaxRecordCount;
    Array<U8> bytes;
    long long fileSize = 0;
    // A file longer than the limit yields only its start, so its size differs from the bytes read
    // and it gets no stamp. `stamp` then stays zero.
    if (!ByteFile::ReadStart(trackPath, limit, bytes, fileSize) ||
        fileSize != static_cast<long long>(bytes.size()))
        return false;
    stamp.m_Length = static_cast<U32>(bytes.size());
    stamp.m_Checksum = Crc32(bytes.data(), bytes.size());
    return true;
}
