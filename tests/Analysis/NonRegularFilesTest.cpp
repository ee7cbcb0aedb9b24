// A FIFO (or a folder) under the name of a song or of its track file is
// refused at once with a log line: the analysis, the check for a track file
// and the track reader never wait for a writer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Analysis/GenerateTrk.h"
#include "Analysis/TrackFile.h"
#include "AnalysisTestSupport.h"
#include "tests/Support/FifoWatchdog.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
struct Case
{
    char const* m_What;
    std::string m_Name; // made as a FIFO (or a folder) in the test's folder
    std::function<bool(std::string const&)> m_Take; // true when the file was taken
};

bool Analyse(std::string const& song)
{
    return GenerateTrk::Create(song) != nullptr;
}

bool HasTrack(std::string const& track)
{
    return GenerateTrk::TrackExists(track.substr(0, track.size() - 4));
}

bool ReadTrack(std::string const& track)
{
    Array<Vector3T<Fixed>> positions;
    Array<Fixed> times;
    return TrackFile::Read(track, positions, times);
}

TEST(NonRegularFiles, AreRefusedWithoutWaiting)
{
    Case const cases[] = {
        {"an Ogg song", "x.ogg", Analyse},          {"an MP3 song", "x.mp3", Analyse},
        {"a FLAC song", "x.flac", Analyse},         {"a track file looked for", "x.ogg.trk", HasTrack},
        {"a track file read", "x.ogg.trk", ReadTrack},
    };
    for (bool folder : {false, true})
    {
        for (Case const& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_What) + (folder ? " (a folder)" : " (a FIFO)"));
            TempDir dir("velmora-fifo");
            std::string const path = dir / c.m_Name;
            ASSERT_TRUE(folder ? fs::create_directory(path) : MakeFifo(path));
            FifoWatchdog watchdog({path});
            LogCapture log;
            EXPECT_FALSE(c.m_Take(path));
            EXPECT_FALSE(watchdog.Stop()) << "waited on the FIFO";
            EXPECT_TRUE(log.HasLine("[E] \"" + path + "\" is not a regular file.")) << log.Text();
            // Nothing was written beside it.
            EXPECT_EQ(dir.List(), std::vector<std::string>{c.m_Name});
        }
    }
}
} // namespace
