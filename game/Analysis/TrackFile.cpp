/*
 * Reads and writes track files: a 32-bit version, a record count, then for each record an x, y, z
 * position and a time as floats. ReadTrack does the reading both for Read, which logs, and for
 * IsAccepted, which only checks the file and throws the arrays away. Any failure empties both
 * arrays. A read track holds count + 1 entries: a zero point comes first and is then overwritten
 * with the first record. Write puts version 1 and needs times to hold at least as many entries as
 * points.
 */
#include "Analysis/TrackFile.h"

#include "Storage/ByteFile.h"
#include "Velmora/Import/ByteReader.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
// Empties both outputs so that a caller never sees a partly read track; it always returns false,
// so each failure path can return it directly.
bool Fail(Array<Vector3T<Fixed>>& positions, Array<Fixed>& times)
{
    positions.clear();
    times.clear();
    return false;
}

// The reading itself; `log` null reads without a word.
bool ReadTrack(std::string const& trackPath, Array<Vector3T<Fixed>>& positions, Array<Fixed>& times,
               Logger* log)
{
    positions.clear();
    times.clear();

    // No reading goes past the largest file the race takes, so only that much
    // of a file is read (and a larger one reads as it always did).
    Array<U8> bytes;
    long long fileSize = 0;
    // Reads at most a header plus MaxRecordCount records, so a longer file is read only up to that
    // length.
    if (!ByteFile::ReadStart(trackPath,
                             TrackFile::HeaderSize + TrackFile::RecordSize * TrackFile::MaxRecordCount, bytes,
                             fileSize))
    {
        if (log)
            log->p("[E] ").p("AudioTrack failed to open ").p(trackPath).pLF();
        return Fail(positions, times);
    }
    ByteReader in(bytes.data(), bytes.size());
    if (log)
        log->p("[D] ").p("AudioTrack::Init: reading TrackData.").pLF();

    I32 const version = in.ReadI32();
    if (in.IsFailed())
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: TrackData version read failed.").pLF();
        return Fail(positions, times);
    }
    // Only versions above 1 are refused; 0, 1 and negative versions all read the same way.
    if (version > 1)
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: Track file has an incompatible Version.").pLF();
        return Fail(positions, times);
    }

    // Slot 0 holds a zero point and time for now; after the records it becomes a copy of the first
    // record, so a count of 3 gives 4 entries.
    positions.push_back(Vector3T<Fixed>(Fixed(0), Fixed(0), Fixed(0)));
    times.push_back(Fixed(0));

    I32 const count = in.ReadI32();
    if (in.IsFailed())
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: Read controlpoints count failed.").pLF();
        return Fail(positions, times);
    }
    // A negative count passes this test; the loop then runs no times and the size check below
    // rejects it.
    if (count > TrackFile::MaxRecordCount)
    {
        if (log)
            log->p("[E] ")
                .p("AudioTrack::Init: Too many controlpoints (")
                .p(count)
                .p(", at most ")
                .p(TrackFile::MaxRecordCount)
                .p(").")
                .pLF();
        return Fail(positions, times);
    }

    // The arrays grow record by record: the count is not trusted for allocation.
    for (I32 i = 0; i < count; ++i)
    {
        // Counts down from the last record: with a count of 5, a failure at the first record
        // reports #4.
        I32 const remaining = count - 1 - i;
        float const x = in.ReadFloat();
        float const y = in.ReadFloat();
        float const z = in.ReadFloat();
        // Records whether all three coordinates were read, so the log can say whether the position
        // or the time failed.
        bool const dataRead = !in.IsFailed();
        float const t = in.ReadFloat();
        if (in.IsFailed())
        {
            if (log)
                log->p("[E] ")
                    .p("AudioTrack::Init: Read of ")
                    .p(dataRead ? "Time" : "Data")
                    .p(" @ ControlPoint #")
                    .p(remaining)
                    .p(" failed.")
                    .pLF();
            return Fail(positions, times);
        }
        positions.push_back(Vector3T<Fixed>(Fixed(x), Fixed(y), Fixed(z)));
        times.push_back(Fixed(t));
    }

    // Fewer than two entries means no record was read, because the count was zero or negative.
    if (positions.size() < 2)
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: TrackData invalid.").pLF();
        return Fail(positions, times);
    }
    // The track starts at the first measured point.
    positions[0] = positions[1];
    if (log)
        log->p("[D] ").p("AudioTrack::Init: constructing Highway.").pLF();
    return true;
}
} // namespace

bool TrackFile::Read(std::string const& trackPath, Array<Vector3T<Fixed>>& positions, Array<Fixed>& times)
{
    return ReadTrack(trackPath, positions, times, Logger::Instance());
}

bool TrackFile::IsAccepted(std::string const& trackPath)
{
    Array<Vector3T<Fixed>> positions;
    Array<Fixed> times;
    // Runs the same checks as Read without logging; the arrays are discarded.
    return ReadTrack(trackPath, positions, times, nullptr);
}

DurableFile::Result TrackFile::Write(std::string const& trackPath, Array<Vector3T<float>> const& points,
                                     Array<float> const& times)
{
    std::size_t const count = points.size();
    ByteWriter out;
    out.PutI32(1);
    out.PutI32(static_cast<I32>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
        out.PutFloat(points[i].x);
        out.PutFloat(points[i].y);
        out.PutFloat(points[i].z);
        out.PutFloat(times[i]);
    }
    return out.Save(trackPath);
}
