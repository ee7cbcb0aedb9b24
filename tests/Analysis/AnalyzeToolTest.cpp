// sonavex-analyze, run as a user runs it (the tests run in the folder that
// holds the programs).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Analysis/GenerateTrk.h"
#include "AnalysisTestSupport.h"
#include "Velmora/Memory/Ptr.h"

using SongSynth::Content;
using namespace TestSupport;

TEST(AnalyzeTool, AnalysesFoldersSkipsDoneSongsAndWritesWhatTheGameWrites)
{
    TempDir folder;
    std::filesystem::create_directories(folder / "music/deeper");
    std::string const a = WriteSong(folder, "music/a.ogg", MakeSpec(Content::Piece, 22050, 1, 4 * 22050));
    std::string const b =
        WriteSong(folder, "music/deeper/b.ogg", MakeSpec(Content::Piece, 44100, 2, 3 * 44100));
    // Not songs to the game's browser: left alone.
    std::filesystem::copy_file(a, folder / "music/c.OGG");
    WriteBytes(folder / "music/notes.txt", {'h', 'i'});

    std::string const tool = "./sonavex-analyze --quiet ";
    RunResult r = RunCommand(tool + Quote(folder / "music"));
    EXPECT_EQ(r.m_Status, 0) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + a)) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + b)) << r.m_Output;
    EXPECT_TRUE(Has(r, "2 analysed, 0 skipped, 0 failed")) << r.m_Output;
    // No progress bar when the output is not a terminal.
    EXPECT_EQ(r.m_Output.find('\r'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "music/c.OGG.trk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "music/notes.txt.trk"));

    // Byte for byte the file the game's own analysis writes.
    std::filesystem::create_directory(folder / "game");
    std::filesystem::copy_file(a, folder / "game/a.ogg");
    {
        LogCapture log;
        Velmora::Ptr<GenerateTrk> trk = GenerateTrk::Create(folder / "game/a.ogg");
        ASSERT_TRUE(trk);
        while (trk->Process() == 1)
        {
        }
        ASSERT_EQ(trk->Close(), 1);
    }
    std::vector<unsigned char> const aTrack = ReadBytes(a + ".trk");
    EXPECT_EQ(aTrack, ReadBytes(folder / "game/a.ogg.trk"));

    // Done songs are skipped, unless forced.
    r = RunCommand(tool + Quote(folder / "music"));
    EXPECT_EQ(r.m_Status, 0);
    EXPECT_TRUE(Has(r, "skipped  " + a)) << r.m_Output;
    EXPECT_TRUE(Has(r, "0 analysed, 2 skipped, 0 failed")) << r.m_Output;

    r = RunCommand(tool + "--force " + Quote(folder / "music"));
    EXPECT_EQ(r.m_Status, 0);
    EXPECT_TRUE(Has(r, "2 analysed, 0 skipped, 0 failed")) << r.m_Output;
    EXPECT_EQ(ReadBytes(a + ".trk"), aTrack);
}

TEST(AnalyzeTool, AnyFailedSongMakesTheExitStatusNonZero)
{
    TempDir folder;
    std::string const good = WriteSong(folder, "good.ogg", MakeSpec(Content::Piece, 22050, 1, 2 * 22050));
    std::string const shortSong =
        WriteSong(folder, "short.ogg", MakeSpec(Content::Piece, 44100, 2, 44100 / 2));
    std::string const broken = folder / "broken.ogg";
    WriteBytes(broken, std::vector<unsigned char>(3000, 0x11));

    RunResult const r = RunCommand("./sonavex-analyze --quiet " + Quote(folder.Path()) + " " +
                                   Quote(folder / "missing.ogg") + " " + Quote(folder / "song.mp3"));
    EXPECT_EQ(r.m_Status, 1) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + good)) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + shortSong + " (too short")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + broken + " (not a mono or stereo Ogg/Vorbis song)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + (folder / "missing.ogg") + " (no such file)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + (folder / "song.mp3") + " (not an .ogg file)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "1 analysed, 0 skipped, 4 failed")) << r.m_Output;
    EXPECT_TRUE(std::filesystem::exists(good + ".trk"));
    EXPECT_FALSE(std::filesystem::exists(shortSong + ".trk"));
    EXPECT_FALSE(std::filesystem::exists(broken + ".trk"));
}

TEST(AnalyzeTool, UsageErrorsGiveStatusTwo)
{
    EXPECT_EQ(RunCommand("./sonavex-analyze").m_Status, 2);
    EXPECT_EQ(RunCommand("./sonavex-analyze --frobnicate x.ogg").m_Status, 2);
    EXPECT_EQ(RunCommand("./sonavex-analyze --help").m_Status, 0);
}
