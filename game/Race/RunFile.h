#pragma once
// A song's best run (song path + ".run", beside its hiscore table): the lane
// changes and score changes of the race that holds rank 1, for the ghost of
// the next races. The run names its course by the track file's length and
// CRC-32, so a run of an older analysis is never shown on a new road.
//
// The file, little-endian, no padding:
//   magic "SXRN", version (uint32, 1),
//   track file length (uint32), track file CRC-32 (uint32),
//   final score (int32), lane change count L (uint32), score change count S (uint32),
//   L lane changes: song time (int32, 16.16 seconds), lane (int8, -2 ... 2),
//   S score changes: song time (int32, 16.16 seconds), score (int32, 0 or above).
// Times never go backwards within either list and are never negative.
#include <cstddef>
#include <string>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Types.h"

struct LaneMark
{
    Velmora::Fixed m_Time;
    int m_Lane;
};

struct ScoreMark
{
    Velmora::Fixed m_Time;
    int m_Score;
};

// Which track file a run was raced on.
struct TrackStamp
{
    Velmora::U32 m_Length = 0;
    Velmora::U32 m_Checksum = 0;

    bool operator==(TrackStamp const& other) const
    {
        return m_Length == other.m_Length && m_Checksum == other.m_Checksum;
    }
    bool operator!=(TrackStamp const& other) const { return !(*this == other); }
};

struct BestRun
{
    TrackStamp m_Track;
    int m_Score = 0;
    Velmora::Array<LaneMark> m_Lanes;
    Velmora::Array<ScoreMark> m_Scores;
};

namespace RunFile
{
constexpr char const Magic[4] = {'S', 'X', 'R', 'N'};
constexpr Velmora::U32 Version = 1;
constexpr std::size_t HeaderSize = 28;
constexpr std::size_t LaneMarkSize = 5;
constexpr std::size_t ScoreMarkSize = 8;
// No run is longer than this: a few hours of song at a lane change every
// frame. Only this much of a file is ever read.
constexpr std::size_t MaxFileSize = 4u << 20;

// The run in its file format.
Velmora::Array<Velmora::U8> Encode(BestRun const& run);
// A run from its file's bytes; false (logged under `name`) when the bytes are
// no run: a foreign magic or version, a count beyond what is left, a time
// that is negative or goes backwards, a lane outside -2 ... 2, a negative
// score, or bytes after the last change. `run` is emptied first.
bool Decode(Velmora::U8 const* data, std::size_t size, std::string const& name, BestRun& run);

// Reads `path` into `run`; false (logged) when the file is missing, cannot be
// read or is damaged.
bool Read(std::string const& path, BestRun& run);
// Replaces `path` with the run, crash-safe (DurableFile): a failed save leaves
// the old run whole. False (with an error line) when it could not be written.
bool Write(std::string const& path, BestRun const& run);

// The CRC-32 (the zip polynomial) of `size` bytes.
Velmora::U32 Crc32(Velmora::U8 const* data, std::size_t size);
// The length and CRC-32 of a track file; false when it cannot be read.
bool StampTrack(std::string const& trackPath, TrackStamp& stamp);
} // namespace RunFile
