#pragma once
// The body the song targets share: the input, written as a song file with the
// given ending, goes through the game's own analysis (GenerateTrk::Create picks
// the decoder by the ending), block by block, and Close writes the track
// file, which the track reader must then read back as it was written.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "Analysis/GenerateTrk.h"
#include "Analysis/TrackFile.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "fuzz/FuzzInput.h"

// Durability is the kill test's subject; here a whole-system sync per input
// would only stall the machine. These replace the C library's for the game's
// code linked into this program.
extern "C" void sync() {}
extern "C" int fsync(int)
{
    return 0;
}

namespace Fuzz
{
// Enough for a few seconds of any song: the decoder can make megabytes of
// samples from a few bytes, and a longer run adds nothing new.
constexpr int MaxSongBlocks = 1500;

inline void InitSong()
{
    Init();
    Velmora::Fixed::InitLookupTables();
}

inline int AnalyseSong(std::uint8_t const* data, std::size_t size, char const* ending)
{
    using namespace Velmora;
    std::string const path = WriteInput(data, size, ending);
    std::string const trackPath = path + ".trk";
    ::unlink(trackPath.c_str());

    Ptr<GenerateTrk> trk(GenerateTrk::Create(path, true));
    if (!trk)
        return 0;
    float const duration = trk->GetDuration();
    if (!(duration >= 0.0f) || std::isinf(duration))
        __builtin_trap();
    int blocks = 0;
    while (blocks < MaxSongBlocks && trk->Process() == GenerateTrk::BlockAnalysed)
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
    if (result != GenerateTrk::Written)
    {
        if (::access(trackPath.c_str(), F_OK) == 0)
            __builtin_trap(); // a failed close leaves no file
        return 0;
    }
    if (trk->IsDamaged())
        __builtin_trap(); // a damaged song is never written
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
} // namespace Fuzz
