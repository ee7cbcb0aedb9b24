/*
 * Shared part of the song analysis. It chooses a decoder by file ending and gathers the decoder's
 * interleaved 16-bit samples into 1024-sample blocks. Each block's three band levels go into
 * running sums, and a control point is emitted once 0.125 s of song time has passed; Close then
 * writes the points and times as the track file. A decoder's Open calls BeginAnalysis, then
 * BeginMeasuring once the format is known, and IsTooLong when the length is known. Its Process
 * feeds FeedBlock, and Close checks the damage mark and the point count before writing.
 */
#include "Analysis/GenerateTrk.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "Analysis/GenerateTrkFlac.h"
#include "Analysis/GenerateTrkMp3.h"
#include "Analysis/GenerateTrkOgg.h"
#include "Storage/DurableFile.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

using namespace Velmora;

bool GenerateTrk::TrackExists(std::string const& songPath)
{
    std::string const trackPath = Platform::GetSongFilePath(songPath, ".trk", false);
    struct stat status;
    // lstat fails when nothing is at the path; it does not follow a link, so IsAccepted judges
    // what the path names.
    if (::lstat(trackPath.c_str(), &status) != 0)
        return false;
    // A file the race would refuse does not count: the song is analysed again
    // and the new file replaces it.
    if (!TrackFile::IsAccepted(trackPath))
    {
        Logger::Instance()->p("[W] ").p(trackPath).p(" cannot be raced: the song is analysed again.").pLF();
        return false;
    }
    Logger::Instance()->p("[D] ").p(trackPath).p(" exists.").pLF();
    return true;
}

char const* GenerateTrk::GetSongEnding(int index)
{
    static char const* const endings[SongEndingCount] = {".ogg", ".mp3", ".flac"};
    // An index outside 0..2 gives nullptr; Create's switch relies on this order of endings.
    return index >= 0 && index < SongEndingCount ? endings[index] : nullptr;
}

namespace
{
// The index of the path's ending among the song endings, or -1.
int FindSongEnding(std::string const& songPath)
{
    // Comparing from the last dot makes "Song.FLAC" match ".flac" and "a.mp3.ogg" count as ".ogg";
    // a path without a dot has no ending.
    std::string::size_type const dot = songPath.find_last_of('.');
    if (dot == std::string::npos)
        return -1;
    for (int i = 0; i < GenerateTrk::SongEndingCount; ++i)
        if (strcasecmp(songPath.c_str() + dot, GenerateTrk::GetSongEnding(i)) == 0)
            return i;
    return -1;
}
} // namespace

bool GenerateTrk::IsSongPath(std::string const& songPath)
{
    return FindSongEnding(songPath) >= 0;
}

long GenerateTrk::CountPoints(I64 frames, I32 sampleRate, I32 channels)
{
    if (frames <= 0 || sampleRate <= 0 || channels <= 0)
        return 0;
    // The same single-precision sums as SpectrumAnalyzer and AccumulateBlock,
    // so that the count is the analysis's to the point.
    float const blockDuration = 1024.0f / (static_cast<float>(sampleRate) * static_cast<float>(channels));
    // Only whole blocks count, as only full blocks are analysed: 100000 stereo frames give 200000
    // samples, which is 195 blocks.
    I64 const blocks = frames * channels / SpectrumAnalyzer::FftSize;
    float time = 0.0f;
    float lastPointTime = 0.0f;
    long points = 0;
    // Example: at 44100 Hz stereo a block lasts 1024 / 88200 ≈ 0.0116 s, so ten blocks stay under
    // 0.125 s and the eleventh emits a point; the loop quits once points exceeds MaxPointCount.
    for (I64 block = 0; block < blocks && points <= MaxPointCount; ++block)
    {
        time += blockDuration;
        if (time - lastPointTime < PointInterval)
            continue;
        ++points;
        lastPointTime = time;
    }
    return points;
}

bool GenerateTrk::IsTooLong(I64 frames, I32 sampleRate, I32 channels) const
{
    if (CountPoints(frames, sampleRate, channels) <= MaxPointCount)
        return false;
    Logger::Instance()
        ->p("[E] ")
        .p("GenerateTrk::Open: ")
        .p(m_SongPath)
        .p(" is too long to race: it would give more than ")
        .p(MaxPointCount)
        .p(" controlpoints.")
        .pLF();
    return true;
}

void GenerateTrk::BeginAnalysis()
{
    m_Points.clear();
    m_Times.clear();
    m_BlockFill = 0;
    m_Damaged = false;
}

void GenerateTrk::BeginMeasuring(I32 sampleRate, I32 channels)
{
    m_Spectrum.Init(sampleRate, channels);
    // The point clock restarts at 0, so the first point comes about 0.125 s into the song.
    m_LastPointTime = 0.0f;
    m_LevelSum = Vector3T<float>(0.0f, 0.0f, 0.0f);
}

GenerateTrk* GenerateTrk::Create(std::string const& songPath, bool reanalyse)
{
    GenerateTrk* trk = nullptr;
    switch (FindSongEnding(songPath))
    {
    case 0:
        trk = NewObject<GenerateTrkOgg>();
        break;
    case 1:
        trk = NewObject<GenerateTrkMp3>();
        break;
    case 2:
        trk = NewObject<GenerateTrkFlac>();
        break;
    default:
        return nullptr;
    }
    // Set before Open, which reads it to decide whether an existing track file ends the work at
    // once.
    trk->m_Reanalyse = reanalyse;
    if (trk->Open(songPath) < 0)
    {
        // The Ptr takes the failed analyser and, leaving scope at once, destroys it through the
        // virtual destructor.
        Ptr<GenerateTrk> release(trk);
        return nullptr;
    }
    return trk;
}

GenerateTrk::GenerateTrk() : m_LastPointTime(0.0f), m_Reanalyse(false), m_BlockFill(0), m_Damaged(false)
{
    std::memset(m_Block, 0, sizeof(m_Block));
}

GenerateTrk::~GenerateTrk()
{
    Logger::Instance()->p("[D] ").p("~GenerateTrk 0").pLF();
    Logger::Instance()->p("[D] ").p("~GenerateTrk 1").pLF();
    m_Spectrum.Exit();
}

float GenerateTrk::GetDuration() const
{
    return 0.0f;
}

void GenerateTrk::AccumulateBlock()
{
    m_Spectrum.ProcessBlock(m_Block, static_cast<I32>(sizeof(m_Block)));
    m_LevelSum.x += m_Spectrum.GetBandLevel(0);
    m_LevelSum.y += m_Spectrum.GetBandLevel(1);
    m_LevelSum.z += m_Spectrum.GetBandLevel(2);
    float const time = m_Spectrum.GetTime();
    if (time - m_LastPointTime < PointInterval)
        return;
    m_Times.push_back(time);
    // A point holds the band levels summed over every block since the previous point, not their
    // average.
    m_Points.push_back(m_LevelSum);
    m_LevelSum = Vector3T<float>(0.0f, 0.0f, 0.0f);
    m_LastPointTime = time;
}

std::size_t GenerateTrk::FeedBlock(I16 const* samples, std::size_t count, bool& analysed)
{
    // Example: with 1000 samples held and 4608 offered, room is 24, so 24 are taken, the block is
    // analysed and the fill returns to 0; the caller offers the other 4584 next.
    std::size_t const room = static_cast<std::size_t>(SpectrumAnalyzer::FftSize) - m_BlockFill;
    std::size_t const taken = count < room ? count : room;
    std::memcpy(m_Block + m_BlockFill, samples, taken * sizeof(I16));
    m_BlockFill += taken;
    analysed = m_BlockFill == static_cast<std::size_t>(SpectrumAnalyzer::FftSize);
    if (analysed)
    {
        m_BlockFill = 0;
        AccumulateBlock();
    }
    return taken;
}

int GenerateTrk::Close()
{
    Logger::Instance()->p("[D] ").p("GenerateTrk::Close.").pLF();
    // The checks run in this order: a damaged song writes nothing whatever its points; then too
    // few points, or times out of step with them; then more points than a race reads.
    if (m_Damaged)
    {
        Logger::Instance()
            ->p("[W] ")
            .p("GenerateTrk::Close: Damaged song, no track file for ")
            .p(m_SongPath)
            .pLF();
        return Damaged;
    }
    std::size_t const count = m_Points.size();
    if (count < static_cast<std::size_t>(MinPointCount) || m_Times.size() != count)
    {
        Logger::Instance()->p("[W] ").p("GenerateTrk::Close: Insufficient Data for ").p(m_SongPath).pLF();
        return TooFewPoints;
    }
    if (count > static_cast<std::size_t>(MaxPointCount))
    {
        Logger::Instance()
            ->p("[W] ")
            .p("GenerateTrk::Close: Too many controlpoints (")
            .p(static_cast<int>(count))
            .p(", at most ")
            .p(MaxPointCount)
            .p(") for ")
            .p(m_SongPath)
            .pLF();
        return TooManyPoints;
    }

    DurableFile::Result const result =
        TrackFile::Write(Platform::GetSongFilePath(m_SongPath, ".trk", true), m_Points, m_Times);
    // Both failures return CannotWrite; only the log line tells a failed create from a failed
    // write.
    if (result == DurableFile::CannotCreate)
    {
        Logger::Instance()->p("[E] ").p("Cannot open .trk file for ").p(m_SongPath).pLF();
        return CannotWrite;
    }
    if (result != DurableFile::Written)
    {
        Logger::Instance()->p("[E] ").p("Cannot write .trk file for ").p(m_SongPath).pLF();
        return CannotWrite;
    }
    return Written;
}
