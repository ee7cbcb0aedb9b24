// Songs (".ogg"), through the game's own analysis: GenerateTrk opens the file
// with Tremor, decodes and transforms it block by block, and writes the track
// file, which the track reader must then accept as it was written.
//
// The input's Ogg page checksums are recomputed first, so that a mutation
// reaches the Vorbis headers and packets instead of only making the Ogg layer
// drop a page (pages cut off at the end stay as they are).
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Analysis/GenerateTrk.h"
#include "Analysis/TrackFile.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "fuzz/FuzzInput.h"
#include "tests/Analysis/OggPages.h"

using namespace Velmora;

// Durability is the kill test's subject; here a whole-system sync per input
// would only stall the machine. These replace the C library's for the game's
// code linked into this program.
extern "C" void sync() {}
extern "C" int fsync(int)
{
    return 0;
}

// Tremor (Debian's libvorbisidec) loses the serial number list of a second
// chained stream whose headers are broken when it refuses the file: a few
// bytes inside the library per such song, which nothing outside it can free.
// The game's own code stays under the leak check.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libvorbisidec.so\n";
}

namespace
{
// Enough for a few seconds of any song: the decoder can make megabytes of
// samples from a few bytes, and a longer run adds nothing new.
constexpr int MaxBlocks = 1500;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    Fixed::InitLookupTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::uint8_t> song(data, data + size);
    OggPages::FixChecksums(song);
    std::string const path = Fuzz::WriteInput(song.data(), song.size(), ".ogg");
    std::string const trackPath = path + ".trk";
    ::unlink(trackPath.c_str());

    Ptr<GenerateTrk> trk(GenerateTrk::Create(path, true));
    if (!trk)
        return 0;
    trk->GetDuration();
    int blocks = 0;
    while (blocks < MaxBlocks && trk->Process() == 1)
        ++blocks;
    if (trk->GetTime() < 0.0f)
        __builtin_trap();

    Array<Vector3T<float>> const& points = trk->GetPoints();
    Array<float> const& times = trk->GetTimes();
    if (points.size() != times.size())
        __builtin_trap();
    // Points come at least 0.125 s apart, the first at 0.125 s or later.
    float previous = 0.0f;
    for (float time : times)
    {
        if (!(time - previous >= GenerateTrk::PointInterval))
            __builtin_trap();
        previous = time;
    }

    int const result = trk->Close();
    if (result != 1)
    {
        if (::access(trackPath.c_str(), F_OK) == 0)
            __builtin_trap(); // a failed close leaves no file
        return 0;
    }
    // What the analysis wrote, the race must read back record for record.
    Array<Vector3T<Fixed>> positions;
    Array<Fixed> fixedTimes;
    if (!TrackFile::Read(trackPath, positions, fixedTimes) || positions.size() != points.size() + 1)
        __builtin_trap();
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (positions[i + 1].x != Fixed(points[i].x) || fixedTimes[i + 1] != Fixed(times[i]))
            __builtin_trap();
    }
    ::unlink(trackPath.c_str());
    return 0;
}
