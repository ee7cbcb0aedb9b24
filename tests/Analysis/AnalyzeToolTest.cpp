// sonavex-analyze and sonavex-songsynth, run as a user runs them (the tests
// run in the folder that holds the programs).
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "Analysis/GenerateTrk.h"
#include "AnalysisTestSupport.h"
#include "Velmora/Memory/Ptr.h"

using SongSynth::Content;

namespace
{
struct RunResult
{
    int m_Status;
    std::string m_Output;
};

std::string Quote(std::string const& text)
{
    return "'" + text + "'";
}

// Runs a command line with its standard output captured (standard error is
// dropped) and returns its exit status.
RunResult RunCommand(std::string const& command)
{
    RunResult result{-1, ""};
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.m_Output.append(buffer, n);
    int const status = ::pclose(pipe);
    result.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool Has(RunResult const& r, std::string const& text)
{
    return r.m_Output.find(text) != std::string::npos;
}
} // namespace

TEST(AnalyzeTool, AnalysesFoldersSkipsDoneSongsAndWritesWhatTheGameWrites)
{
    TempFolder folder;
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
        LogCapture log(folder);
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
    TempFolder folder;
    std::string const good = WriteSong(folder, "good.ogg", MakeSpec(Content::Piece, 22050, 1, 2 * 22050));
    std::string const shortSong =
        WriteSong(folder, "short.ogg", MakeSpec(Content::Piece, 44100, 2, 44100 / 2));
    std::string const broken = folder / "broken.ogg";
    WriteBytes(broken, std::vector<unsigned char>(3000, 0x11));

    RunResult const r = RunCommand("./sonavex-analyze --quiet " + Quote(folder.GetPath()) + " " +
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

TEST(SongSynthTool, WritesTheSongItIsAskedFor)
{
    TempFolder folder;
    std::string const song = folder / "tone.ogg";
    RunResult const r =
        RunCommand("./sonavex-songsynth --content tone --bin 300 --rate 22050 --channels 1 --frames 30000 " +
                   Quote(song));
    ASSERT_EQ(r.m_Status, 0);
    // Same song in the library: the same file.
    SongSynth::SongSpec spec = MakeSpec(Content::Tone, 22050, 1, 30000);
    spec.m_ToneBin = 300;
    std::string const again = WriteSong(folder, "again.ogg", spec);
    EXPECT_EQ(ReadBytes(song), ReadBytes(again));

    EXPECT_EQ(RunCommand("./sonavex-songsynth --channels 9 " + Quote(folder / "x.ogg")).m_Status, 1);
    EXPECT_EQ(RunCommand("./sonavex-songsynth --content noise " + Quote(folder / "x.ogg")).m_Status, 2);
    EXPECT_EQ(RunCommand("./sonavex-songsynth " + Quote(folder / "no/such/folder.ogg")).m_Status, 1);
    EXPECT_EQ(RunCommand("./sonavex-songsynth").m_Status, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.ogg"));
}
