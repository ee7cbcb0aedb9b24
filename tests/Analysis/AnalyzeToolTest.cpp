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

// Builds a music folder with two songs at different rates and channel counts, one in a subfolder,
// plus a .wav copy and a text file. Checks that only the .ogg files get track files and that the
// summary counts them.
TEST(AnalyzeTool, AnalysesFoldersSkipsDoneSongsAndWritesWhatTheGameWrites)
{
    TempDir folder;
    std::filesystem::create_directories(folder / "music/deeper");
    std::string const a = WriteSong(folder, "music/a.ogg", MakeSpec(Content::Piece, 22050, 1, 4 * 22050));
    std::string const b =
        WriteSong(folder, "music/deeper/b.ogg", MakeSpec(Content::Piece, 44100, 2, 3 * 44100));
    // Not songs to the game's browser: left alone.
    std::filesystem::copy_file(a, folder / "music/c.wav");
    WriteBytes(folder / "music/notes.txt", {'h', 'i'});

    // Run by relative path, so the working directory must hold the tool.
    std::string const tool = "./sonavex-analyze --quiet ";
    RunResult r = RunCommand(tool + Quote(folder / "music"));
    EXPECT_EQ(r.m_Status, 0) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + a)) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + b)) << r.m_Output;
    EXPECT_TRUE(Has(r, "2 analysed, 0 skipped, 0 failed")) << r.m_Output;
    // No progress bar when the output is not a terminal.
    EXPECT_EQ(r.m_Output.find('\r'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "music/c.wav.trk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "music/notes.txt.trk"));

    // Byte for byte the file the game's own analysis writes.
    std::filesystem::create_directory(folder / "game");
    std::filesystem::copy_file(a, folder / "game/a.ogg");
    {
        LogCapture log;
        // Drives the game's analysis the way the game does: Process is called while it returns 1,
        // and Close must then return 1 for a finished track file.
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
    // A forced run analyses again and writes the identical bytes, so the analysis gives the same
    // output each time.
    EXPECT_EQ(ReadBytes(a + ".trk"), aTrack);
}

// Puts three good songs (.ogg, an upper-case .MP3 and .flac) beside a half-second song, .ogg and
// .mp3 files filled with one repeated byte, and a .flac cut in half. A missing path and a .wav are
// also named on the command line.
TEST(AnalyzeTool, AnyFailedSongMakesTheExitStatusNonZero)
{
    TempDir folder;
    std::string const good = WriteSong(folder, "good.ogg", MakeSpec(Content::Piece, 22050, 1, 2 * 22050));
    std::string const shortSong =
        WriteSong(folder, "short.ogg", MakeSpec(Content::Piece, 44100, 2, 44100 / 2));
    std::string const goodMp3 = WriteSong(folder, "good.MP3", MakeSpec(Content::Piece, 22050, 1, 2 * 22050));
    std::string const goodFlac =
        WriteSong(folder, "good.flac", MakeSpec(Content::Piece, 22050, 2, 2 * 22050));
    std::string const broken = folder / "broken.ogg";
    WriteBytes(broken, std::vector<unsigned char>(3000, 0x11));
    std::string const brokenMp3 = folder / "broken.mp3";
    WriteBytes(brokenMp3, std::vector<unsigned char>(3000, 0x11));
    std::string const cutFlac = folder / "cut.flac";
    std::vector<unsigned char> const flac = ReadBytes(goodFlac);
    WriteBytes(cutFlac, std::vector<unsigned char>(flac.begin(), flac.begin() + flac.size() / 2));
    std::string const wave = folder / "song.wav";
    WriteBytes(wave, std::vector<unsigned char>(3000, 0x11));

    // song.wav is both inside the folder and named on its own. The folder scan skips it, so it
    // fails only once: 6 failures in all (short, broken, brokenMp3, cutFlac, missing, wave).
    RunResult const r = RunCommand("./sonavex-analyze --quiet " + Quote(folder.Path()) + " " +
                                   Quote(folder / "missing.ogg") + " " + Quote(wave));
    // One failed song is enough to make the exit status 1.
    EXPECT_EQ(r.m_Status, 1) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + good)) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + goodMp3)) << r.m_Output;
    EXPECT_TRUE(Has(r, "analysed " + goodFlac)) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + shortSong + " (too short")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + broken + " (not a mono or stereo Ogg/Vorbis song)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + brokenMp3 + " (no MPEG audio frames)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + cutFlac + " (damaged or cut short)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + (folder / "missing.ogg") + " (no such file)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "FAILED   " + wave + " (not an .ogg, .mp3 or .flac file)")) << r.m_Output;
    EXPECT_TRUE(Has(r, "3 analysed, 0 skipped, 6 failed")) << r.m_Output;
    // Good songs get track files even though other songs in the same run fail.
    EXPECT_TRUE(std::filesystem::exists(good + ".trk"));
    EXPECT_TRUE(std::filesystem::exists(goodMp3 + ".trk"));
    EXPECT_TRUE(std::filesystem::exists(goodFlac + ".trk"));
    EXPECT_FALSE(std::filesystem::exists(shortSong + ".trk"));
    EXPECT_FALSE(std::filesystem::exists(broken + ".trk"));
    EXPECT_FALSE(std::filesystem::exists(brokenMp3 + ".trk"));
    EXPECT_FALSE(std::filesystem::exists(cutFlac + ".trk"));
}

// Status 2 marks usage errors: no arguments, an unknown option, and -j values that are zero, not a
// number, missing, followed by extra characters, or 257. --help exits with 0.
TEST(AnalyzeTool, UsageErrorsGiveStatusTwo)
{
    EXPECT_EQ(RunCommand("./sonavex-analyze").m_Status, 2);
    EXPECT_EQ(RunCommand("./sonavex-analyze --frobnicate x.ogg").m_Status, 2);
    for (char const* jobs : {"-j 0", "-j x", "-j", "-j2x", "-j 257"})
        EXPECT_EQ(RunCommand(std::string("./sonavex-analyze ") + jobs + " x.ogg").m_Status, 2) << jobs;
    EXPECT_EQ(RunCommand("./sonavex-analyze --help").m_Status, 0);
}

// Runs identical folder copies with one job and with four, and expects the same summary, the same
// failure message and byte-identical track files.
TEST(AnalyzeTool, SongsAtOnceGiveTheFilesOfOneAtATimeAndABrokenSongFailsAlone)
{
    TempDir folder;
    std::filesystem::create_directory(folder / "one");
    std::vector<std::string> const good = {"a.ogg", "b.ogg", "c.ogg", "d.ogg", "e.ogg"};
    WriteSong(folder, "one/a.ogg", MakeSpec(Content::Piece, 44100, 2, 3 * 44100));
    WriteSong(folder, "one/b.ogg", MakeSpec(Content::Piece, 22050, 1, 4 * 22050));
    WriteSong(folder, "one/c.ogg", MakeSpec(Content::Tone, 44100, 2, 2 * 44100));
    WriteSong(folder, "one/d.ogg", MakeSpec(Content::Silence, 22050, 1, 3 * 22050));
    SongSynth::SongSpec other = MakeSpec(Content::Piece, 44100, 2, 2 * 44100);
    // This song sets its own seed, so its content differs from the other Piece songs.
    other.m_Seed = 9;
    WriteSong(folder, "one/e.ogg", other);
    // A song cut off inside its headers.
    std::vector<unsigned char> cut = ReadBytes(folder / "one/a.ogg");
    cut.resize(3000);
    WriteBytes(folder / "one/broken.ogg", cut);
    // The copy is made before any analysis, so both folders start with the same six songs and no
    // track files.
    std::filesystem::copy(folder / "one", folder / "four");

    RunResult const one = RunCommand("./sonavex-analyze --quiet -j 1 " + Quote(folder / "one"));
    RunResult const four = RunCommand("./sonavex-analyze --quiet -j 4 " + Quote(folder / "four"));
    for (RunResult const* r : {&one, &four})
    {
        EXPECT_EQ(r->m_Status, 1) << r->m_Output;
        // Matches the start of the summary, which includes the total count of songs.
        EXPECT_TRUE(Has(*r, "5 analysed, 0 skipped, 1 failed (6 songs")) << r->m_Output;
    }
    EXPECT_TRUE(
        Has(one, "FAILED   " + (folder / "one/broken.ogg") + " (not a mono or stereo Ogg/Vorbis song)"))
        << one.m_Output;
    EXPECT_TRUE(
        Has(four, "FAILED   " + (folder / "four/broken.ogg") + " (not a mono or stereo Ogg/Vorbis song)"))
        << four.m_Output;
    for (std::string const& name : good)
    {
        EXPECT_TRUE(Has(four, "analysed " + (folder / "four/") + name)) << four.m_Output;
        std::vector<unsigned char> const bytes = ReadBytes(folder / "one/" + name + ".trk");
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(ReadBytes(folder / "four/" + name + ".trk"), bytes) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "four/broken.ogg.trk"));
    // Nothing else was left behind: the songs and their track files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "four"), {}), 11);

    // One song named twice is analysed once, then found done, as one at a time.
    std::filesystem::remove(folder / "four/a.ogg.trk");
    std::string const a = Quote(folder / "four/a.ogg");
    RunResult const twice = RunCommand("./sonavex-analyze --quiet -j 4 " + a + " " + a);
    EXPECT_EQ(twice.m_Status, 0) << twice.m_Output;
    EXPECT_TRUE(Has(twice, "1 analysed, 1 skipped, 0 failed")) << twice.m_Output;
    EXPECT_EQ(ReadBytes(folder / "four/a.ogg.trk"), ReadBytes(folder / "one/a.ogg.trk"));
}
