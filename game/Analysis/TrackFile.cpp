#include "Analysis/TrackFile.h"

#include <cstdio>
#include <cstring>

#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

namespace
{
// One little-endian 32-bit value; false on a short read.
bool ReadLE32(FILE* file, U32& value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    value = static_cast<U32>(bytes[0]) | static_cast<U32>(bytes[1]) << 8 | static_cast<U32>(bytes[2]) << 16 |
            static_cast<U32>(bytes[3]) << 24;
    return true;
}

bool ReadFloat(FILE* file, float& value)
{
    U32 bits;
    if (!ReadLE32(file, bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool Fail(FILE* file, Array<Vector3T<Fixed>>& positions, Array<Fixed>& times)
{
    if (file)
        std::fclose(file);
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

    FILE* file = RegularFile::OpenStream(trackPath);
    if (!file)
    {
        if (log)
            log->p("[E] ").p("AudioTrack failed to open ").p(trackPath).pLF();
        return Fail(nullptr, positions, times);
    }
    if (log)
        log->p("[D] ").p("AudioTrack::Init: reading TrackData.").pLF();

    U32 word;
    if (!ReadLE32(file, word))
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: TrackData version read failed.").pLF();
        return Fail(file, positions, times);
    }
    if (static_cast<I32>(word) > 1)
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: Track file has an incompatible Version.").pLF();
        return Fail(file, positions, times);
    }

    positions.push_back(Vector3T<Fixed>(Fixed(0), Fixed(0), Fixed(0)));
    times.push_back(Fixed(0));

    if (!ReadLE32(file, word))
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: Read controlpoints count failed.").pLF();
        return Fail(file, positions, times);
    }
    I32 const count = static_cast<I32>(word);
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
        return Fail(file, positions, times);
    }

    // The arrays grow record by record: the count is not trusted for allocation.
    for (I32 i = 0; i < count; ++i)
    {
        I32 const remaining = count - 1 - i;
        float x, y, z, t;
        if (!ReadFloat(file, x) || !ReadFloat(file, y) || !ReadFloat(file, z))
        {
            if (log)
                log->p("[E] ")
                    .p("AudioTrack::Init: Read of Data @ ControlPoint #")
                    .p(remaining)
                    .p(" failed.")
                    .pLF();
            return Fail(file, positions, times);
        }
        positions.push_back(Vector3T<Fixed>(Fixed(x), Fixed(y), Fixed(z)));
        if (!ReadFloat(file, t))
        {
            if (log)
                log->p("[E] ")
                    .p("AudioTrack::Init: Read of Time @ ControlPoint #")
                    .p(remaining)
                    .p(" failed.")
                    .pLF();
            return Fail(file, positions, times);
        }
        times.push_back(Fixed(t));
    }
    std::fclose(file);

    if (positions.size() < 2)
    {
        if (log)
            log->p("[E] ").p("AudioTrack::Init: TrackData invalid.").pLF();
        return Fail(nullptr, positions, times);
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
    return ReadTrack(trackPath, positions, times, nullptr);
}
