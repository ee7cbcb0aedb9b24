/*
 * Tests of the song analysis, which decodes an Ogg, MP3 or FLAC song into a sequence of three-band
 * control points with times, and of Close, which writes those points as a ".trk" file beside the
 * song. Most tests synthesise a song in a temporary folder, run Create and then Process until it
 * stops returning 1 (the Analyse helper), and check the points, their times, the log lines and
 * what Close leaves on disk. Other tests patch song bytes (the Vorbis rate, the header lengths, a
 * damaged middle) or plant track files to reach the refusal paths. A subclass that makes synthetic
 * points tests the record limit without hours of audio. A track file appears only after a
 * successful Close, never from the analysis alone.
 */
#include "Analysis/GenerateTrk.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "Analysis/GenerateTrkOgg.h"
#include "Analysis/TrackFile.h"
#include "AnalysisTestSupport.h"
#include "OggPages.h"
#include "Velmora/Memory/Ptr.h"

using namespace Velmora;
using SongSynth::Content;
using namespace TestSupport;

namespace
{
// Runs the analysis to the end of the song, as the Convert state does.
Ptr<GenerateTrk> Analyse(std::string const& song, bool reanalyse = false)
{
    // Create returns null when the name is refused or the song cannot be opened; the loop is then
    // skipped and the null is passed on, which is why callers use ASSERT_TRUE.
    Ptr<GenerateTrk> trk = GenerateTrk::Create(song, reanalyse);
    if (trk)
    {
        // Process returns 1 while there is more song and anything else once it stops; all the work
        // happens inside the call, so the body stays empty.
        while (trk->Process() == 1)
        {
        }
    }
    return trk;
}

// Finds leftovers of Close's write through a temporary name; the size check keeps compare from
// being given a start position past the end of a short name, which would throw.
bool HasTemporaryFiles(TempDir const& folder)
{
    for (std::string const& name : folder.List())
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            return true;
    return false;
}

// A track file the race takes: version 1, one record at the origin.
std::vector<unsigned char> const OneRecordTrack = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Stereo 44.1 kHz: a block is 512 frames and a control point follows every 11 blocks.
constexpr long StereoFramesPerPoint = 11 * 512;
} // namespace

TEST(GenerateTrk, CreateChoosesTheDecoderByTheEndingInAnyCase)
{
    TempDir folder;
    LogCapture log;
    // One second of mono at 22050 Hz, long enough that the first Process cannot finish it.
    SongSynth::SongSpec const spec = MakeSpec(Content::Piece, 22050, 1, 22050);
    std::string const ogg = WriteSong(folder, "song.ogg", spec);
    std::string const mp3 = WriteSong(folder, "song.mp3", spec);
    std::string const flac = WriteSong(folder, "song.flac", spec);
    // Makes "dir.ogg/k" possible: the ending is taken from the file name "k", not from the folder,
    // so that case is refused.
    std::filesystem::create_directory(folder / "dir.ogg");
    // Endings match in any case, but only the last ending counts: "j.mp3.wav", "l.ogg.", "m.fla"
    // and "n.mp" are refused even though they hold an accepted ending or a prefix of one.
    struct Case
    {
        char const* m_Name;
        std::string m_Song; // the file copied to that name
        bool m_Accepted;
    } const cases[] = {{"a.ogg", ogg, true},   {"b.OGG", ogg, true},      {"c.Ogg", ogg, true},
                       {"d.mp3", mp3, true},   {"e.MP3", mp3, true},      {"f.flac", flac, true},
                       {"g.FLAC", flac, true}, {"h.Flac", flac, true},    {"i.wav", ogg, false},
                       {"noext", ogg, false},  {"j.mp3.wav", mp3, false}, {"dir.ogg/k", ogg, false},
                       {"l.ogg.", ogg, false}, {"m.fla", flac, false},    {"n.mp", mp3, false}};
    for (Case const& c : cases)
    {
        std::string const path = folder / c.m_Name;
        // copy_file throws if the target exists; each name is used once in the fresh folder.
        std::filesystem::copy_file(c.m_Song, path);
        EXPECT_EQ(GenerateTrk::IsSongPath(path), c.m_Accepted) << c.m_Name;
        Ptr<GenerateTrk> trk = GenerateTrk::Create(path);
        EXPECT_EQ(trk != nullptr, c.m_Accepted) << c.m_Name;
        // A name that is not accepted is not even opened.
        EXPECT_EQ(log.HasLine("[I] GenerateTrk for " + path), c.m_Accepted) << c.m_Name;
        if (trk)
        {
            // One second of song needs more than one step, so the first Process asks for more.
            EXPECT_EQ(trk->Process(), 1) << c.m_Name;
        }
    }
    // Each decoder takes only its own format.
    std::filesystem::copy_file(ogg, folder / "ogg-named.flac");
    std::filesystem::copy_file(flac, folder / "flac-named.ogg");
    // The decoder chosen by the ending fails on the other format's bytes, so Create gives null
    // rather than trying another decoder.
    EXPECT_FALSE(Ptr<GenerateTrk>(GenerateTrk::Create(folder / "ogg-named.flac")));
    EXPECT_FALSE(Ptr<GenerateTrk>(GenerateTrk::Create(folder / "flac-named.ogg")));
}

TEST(GenerateTrk, OpenFailuresAreReportedAndGiveNoAnalyser)
{
    TempDir folder;
    std::string const missing = folder / "missing.ogg";
    std::string const empty = folder / "empty.ogg";
    WriteBytes(empty, {});
    std::string const garbage = folder / "garbage.ogg";
    WriteBytes(garbage, std::vector<unsigned char>(5000, 0x5A));
    // Six and three channels open as Vorbis but are refused by the analyser (-3), unlike the mono
    // and stereo songs used elsewhere.
    std::string const six = WriteSong(folder, "six.ogg", MakeSpec(Content::Piece, 44100, 6, 44100));
    std::string const three = WriteSong(folder, "three.ogg", MakeSpec(Content::Silence, 22050, 3, 22050));

    // Open's result codes: -1 when the file cannot be opened, -2 when ov_open refuses the bytes,
    // -3 when the stream opens but the analyser refuses it.
    struct Case
    {
        std::string m_Path;
        int m_Result;
        std::string m_Message;
    } const cases[] = {
        {missing, -1, "[E] Cannot open " + missing + "."},
        {empty, -2, "[E] ov_open failed."},
        {garbage, -2, "[E] ov_open failed."},
        {six, -3, "[E] Invalid Ogg/Vorbis File."},
        {three, -3, "[E] Invalid Ogg/Vorbis File."},
    };
    for (Case const& c : cases)
    {
        {
            LogCapture log;
            // Built directly rather than through Create, so Open's own code can be seen.
            Ptr<GenerateTrkOgg> trk = NewObject<GenerateTrkOgg>();
            EXPECT_EQ(trk->Open(c.m_Path), c.m_Result) << c.m_Path;
            EXPECT_TRUE(log.HasLine(c.m_Message)) << log.Text();
            // After a failed Open, Process returns 0 at once.
            EXPECT_EQ(trk->Process(), 0);
        }
        LogCapture log;
        // Create reports the same failure with the same log line and gives no object.
        EXPECT_EQ(GenerateTrk::Create(c.m_Path), nullptr) << c.m_Path;
        EXPECT_TRUE(log.HasLine(c.m_Message)) << log.Text();
        // The failed analyser was destroyed again.
        EXPECT_TRUE(log.HasLine("[D] ~GenerateTrk 1")) << log.Text();
        // A failure leaves no track file behind.
        EXPECT_FALSE(GenerateTrk::TrackExists(c.m_Path));
    }
}

// Tremor takes the rate as an unsigned 32-bit field into a long: where a long
// has 32 bits (the console) Tremor itself refuses a rate above 2^31 - 1, which
// comes out negative; on a 64-bit PC such a rate comes through and must not
// reach the analysis's signed 32-bit one.
TEST(GenerateTrk, SampleRateAboveTheSigned32BitRangeIsRefused)
{
    TempDir folder;
    std::string const song = WriteSong(folder, "song.ogg", MakeSpec(Content::Piece, 44100, 2, 44100));
    std::vector<unsigned char> const bytes = ReadBytes(song);
    int const refused = sizeof(long) > 4 ? -3 : -2;
    std::string const message = sizeof(long) > 4 ? "[E] Invalid Ogg/Vorbis File." : "[E] ov_open failed.";
    struct Case
    {
        std::uint32_t m_Rate;
        int m_Result;
    } const cases[] = {{0x80000000u, refused}, {0xFFFFFFFFu, refused}, {0x7FFFFFFFu, 1}, {1u, 1}};
    for (Case const& c : cases)
    {
        std::vector<unsigned char> patched = bytes;
        // Keeps two channels and sets only the rate; the page checksums are recomputed so the Ogg
        // layer does not drop the page.
        ASSERT_TRUE(OggPages::SetIdentification(patched, 2, c.m_Rate));
        std::string const path = folder / ("rate-" + std::to_string(c.m_Rate) + ".ogg");
        WriteBytes(path, patched);
        LogCapture log;
        Ptr<GenerateTrkOgg> trk = NewObject<GenerateTrkOgg>();
        EXPECT_EQ(trk->Open(path), c.m_Result) << c.m_Rate;
        // The refusal line appears only for the refused rates.
        EXPECT_EQ(log.HasLine(message), c.m_Result != 1) << log.Text();
        if (c.m_Result != 1)
        {
            // Create refuses the same file even when asked to analyse again.
            EXPECT_EQ(GenerateTrk::Create(path, true), nullptr) << c.m_Rate;
            continue;
        }
        // The song time only ever grows.
        for (int i = 0; i < 20 && trk->Process() == 1; ++i)
            EXPECT_GT(trk->GetTime(), 0.0f) << c.m_Rate;
        // Checked again after the loop, since the loop body does not run if the first Process
        // already returns something other than 1.
        EXPECT_GT(trk->GetTime(), 0.0f) << c.m_Rate;
    }
}

TEST(GenerateTrk, StereoMinuteGives469PointsAbout0_1277SecondsApart)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "minute.ogg", MakeSpec(Content::Piece, 44100, 2, 60 * 44100));

    Ptr<GenerateTrk> trk = Analyse(song);
    ASSERT_TRUE(trk);
    EXPECT_TRUE(log.HasLine("[I] GenerateTrk for " + song));
    EXPECT_NEAR(trk->GetDuration(), 60.0f, 0.001f);
    // 60 s = 5167 full blocks; 469 points use 5159 of them, the last 8 blocks and
    // the final partial block are not represented.
    Array<float> const& times = trk->GetTimes();
    ASSERT_EQ(trk->GetPoints().size(), 469u);
    ASSERT_EQ(times.size(), 469u);
    // GetTime counts every full block, including those after the last point: 5167 × 1024 samples /
    // 88200 samples per second ≈ 59.99 s.
    EXPECT_NEAR(trk->GetTime(), 5167 * 1024.0f / 88200.0f, 0.01f);
    float const step = 11.0f * 1024.0f / 88200.0f;
    // A point's time is the end of its eleven blocks, so the first point is at one step, not at
    // zero.
    EXPECT_NEAR(times[0], step, 1e-6f);
    for (std::size_t i = 1; i < times.size(); ++i)
    {
        EXPECT_NEAR(times[i] - times[i - 1], step, 0.0005f) << i;
        // Single-precision summation drifts a little over a minute.
        EXPECT_NEAR(times[i], static_cast<float>(i + 1) * step, 0.01f) << i;
    }
    // The piece changes every few seconds: all three bands move.
    for (int band = 0; band < 3; ++band)
    {
        // lo starts very large so that the first point sets it; a band counts as moving when its
        // peak is above three times its minimum plus 1.
        float lo = 1e30f, hi = 0.0f;
        for (Vector3T<float> const& p : trk->GetPoints())
        {
            float const v = band == 0 ? p.x : band == 1 ? p.y : p.z;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GT(hi, 3.0f * lo + 1.0f) << "band " << band;
    }

    // Close returns 1 once the file is written: 8 header bytes plus 16 per record, 8 + 16 × 469 =
    // 7512 bytes.
    EXPECT_EQ(trk->Close(), 1);
    EXPECT_TRUE(log.HasLine("[D] GenerateTrk::Close."));
    EXPECT_EQ(std::filesystem::file_size(song + ".trk"), 8u + 16u * 469u);
    // The file is written under a temporary name first, and none of it is left after success.
    EXPECT_FALSE(HasTemporaryFiles(folder));
    // Close keeps the points.
    EXPECT_EQ(trk->GetPoints().size(), 469u);
}

TEST(GenerateTrk, TrackFileHoldsThePointsAndIsTheSameEveryTime)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "piece.ogg", MakeSpec(Content::Piece, 44100, 2, 10 * 44100));

    Ptr<GenerateTrk> first = Analyse(song);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Close(), 1);
    std::vector<unsigned char> const bytes = ReadBytes(song + ".trk");

    // Version 1 and the count, little-endian, then the records.
    std::size_t const count = first->GetPoints().size();
    ASSERT_EQ(bytes.size(), 8 + 16 * count);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{1, 0, 0, 0}));
    // The count is read back little-endian from bytes 4 to 7.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, static_cast<int>(count));
    Array<Vector3T<Fixed>> positions;
    Array<Fixed> times;
    ASSERT_TRUE(TrackFile::Read(song + ".trk", positions, times));
    // Read gives one entry more than the file's records; the written points sit at indices 1 to
    // count, compared after conversion to Fixed.
    ASSERT_EQ(positions.size(), count + 1);
    for (std::size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(positions[i + 1].x, Fixed(first->GetPoints()[i].x));
        EXPECT_EQ(positions[i + 1].y, Fixed(first->GetPoints()[i].y));
        EXPECT_EQ(positions[i + 1].z, Fixed(first->GetPoints()[i].z));
        EXPECT_EQ(times[i + 1], Fixed(first->GetTimes()[i]));
    }

    // The same song analysed again gives the same file, byte for byte.
    std::filesystem::remove(song + ".trk");
    Ptr<GenerateTrk> second = Analyse(song);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->Close(), 1);
    // Identical bytes show that the analysis and the write give the same result on every run.
    EXPECT_EQ(ReadBytes(song + ".trk"), bytes);
}

TEST(GenerateTrk, SilenceGivesZeroPointsEveryThreeMonoBlocks)
{
    TempDir folder;
    LogCapture log;
    std::string const song =
        WriteSong(folder, "silence.ogg", MakeSpec(Content::Silence, 22050, 1, 5 * 22050));
    Ptr<GenerateTrk> trk = Analyse(song);
    ASSERT_TRUE(trk);
    // 107 full blocks of 46.4 ms; two blocks make only 0.093 s, three 0.139 s.
    ASSERT_EQ(trk->GetPoints().size(), 107u / 3u);
    for (std::size_t i = 0; i < trk->GetPoints().size(); ++i)
    {
        Vector3T<float> const& p = trk->GetPoints()[i];
        // Silence gives exactly zero in every band, not merely a small value.
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_NEAR(trk->GetTimes()[i], static_cast<float>(3 * (i + 1)) * 1024.0f / 22050.0f, 1e-4f);
    }
}

TEST(GenerateTrk, SevenPointsWriteNothingEightPointsWrite136Bytes)
{
    TempDir folder;
    std::string const seven =
        WriteSong(folder, "seven.ogg", MakeSpec(Content::Piece, 44100, 2, 8 * StereoFramesPerPoint - 1));
    std::string const eight =
        WriteSong(folder, "eight.ogg", MakeSpec(Content::Piece, 44100, 2, 8 * StereoFramesPerPoint));
    LogCapture log;

    Ptr<GenerateTrk> trk = Analyse(seven);
    ASSERT_TRUE(trk);
    EXPECT_EQ(trk->GetPoints().size(), 7u);
    // Fewer than eight points: Close returns -1, logs a warning and writes nothing, not even a
    // temporary file.
    EXPECT_EQ(trk->Close(), -1);
    EXPECT_TRUE(log.HasLine("[W] GenerateTrk::Close: Insufficient Data for " + seven)) << log.Text();
    EXPECT_FALSE(std::filesystem::exists(seven + ".trk"));
    EXPECT_FALSE(HasTemporaryFiles(folder));

    trk = Analyse(eight);
    ASSERT_TRUE(trk);
    EXPECT_EQ(trk->GetPoints().size(), 8u);
    EXPECT_EQ(trk->Close(), 1);
    // 8 + 16 × 8 = 136 bytes.
    EXPECT_EQ(std::filesystem::file_size(eight + ".trk"), 136u);
}

// One tone case: the bin the synthesiser puts the tone on, and whether the high band (z) must
// rise.
struct SongTone
{
    int m_Bin;
    bool m_RaisesHighBand;
};

// Lets gtest show a case as "bin N" in its messages.
void PrintTo(SongTone const& c, std::ostream* out)
{
    *out << "bin " << c.m_Bin;
}

class GenerateTrkTone : public testing::TestWithParam<SongTone>
{
};

// Through the encoder and the decoder: mono 22050 Hz keeps each tone well inside
// what Vorbis codes (bin 2 is 43 Hz, bin 300 6.5 kHz, bin 511 11.0 kHz).
TEST_P(GenerateTrkTone, ToneSongRaisesOnlyTheHighBandOnBin300)
{
    SongTone const c = GetParam();
    TempDir folder;
    LogCapture log;
    SongSynth::SongSpec spec = MakeSpec(Content::Tone, 22050, 1, 3 * 22050);
    spec.m_ToneBin = c.m_Bin;
    spec.m_ToneAmplitude = 0.5;
    std::string const song = WriteSong(folder, "tone.ogg", spec);
    Ptr<GenerateTrk> trk = Analyse(song);
    ASSERT_TRUE(trk);
    // Three seconds give well over twenty points, so the steady check below has enough points.
    ASSERT_GE(trk->GetPoints().size(), 20u);
    // A clean tone of this amplitude on bin 300 gives a high band level of about
    // 19 per block, 57 per point.
    for (std::size_t i = 1; i < trk->GetPoints().size(); ++i)
    {
        Vector3T<float> const& p = trk->GetPoints()[i];
        // The low and middle bands stay near zero for every bin; only bin 300 lifts the high band,
        // to 57 ± 6, and bins 2 and 511 raise no band at all.
        EXPECT_LT(p.x, 1.5f) << i;
        EXPECT_LT(p.y, 1.5f) << i;
        if (c.m_RaisesHighBand)
            EXPECT_NEAR(p.z, 57.0f, 6.0f) << i;
        else
            EXPECT_LT(p.z, 1.5f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Bins, GenerateTrkTone,
                         testing::Values(SongTone{300, true}, SongTone{2, false}, SongTone{511, false}));

TEST(GenerateTrk, ExistingTrackFileMeansTheSongIsNeverDecoded)
{
    TempDir folder;
    LogCapture log;
    // Not even a song: it must never be looked at.
    std::string const song = folder / "done.ogg";
    // Bytes that no decoder takes: if Create opened this file, it would fail.
    WriteBytes(song, std::vector<unsigned char>(100, 0x33));
    // Without a track file, the check is false and logs no "exists." line.
    EXPECT_FALSE(GenerateTrk::TrackExists(song));
    EXPECT_EQ(log.Text().find("exists."), std::string::npos);

    WriteBytes(song + ".trk", OneRecordTrack);
    // A track file that the reader accepts makes the check true and logs that at debug level.
    EXPECT_TRUE(GenerateTrk::TrackExists(song));
    EXPECT_TRUE(log.HasLine("[D] " + song + ".trk exists."));

    // Create still gives an analyser, but it never opens the song: there is no "GenerateTrk for"
    // line, Process returns 0 at once and the track file is untouched.
    Ptr<GenerateTrk> trk = GenerateTrk::Create(song);
    ASSERT_TRUE(trk);
    EXPECT_FALSE(log.Contains("[I] GenerateTrk for " + song));
    EXPECT_EQ(trk->Process(), 0);
    EXPECT_EQ(ReadBytes(song + ".trk"), OneRecordTrack);
}

TEST(GenerateTrk, ATrackFileTheRaceRefusesIsAnalysedAgainAndReplaced)
{
    struct Case
    {
        char const* m_What;
        std::vector<unsigned char> m_Bytes;
    } const cases[] = {
        {"empty", {}},
        {"cut in its count", {1, 0, 0, 0, 5, 0}},
        {"cut in a record", {1, 0, 0, 0, 0x40, 0, 0, 0, 1, 2, 3}},
        {"of a later version", {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"without records", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"with more records than a race takes", {1, 0, 0, 0, 0, 0x80, 0, 0}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        TempDir folder;
        std::string const song = WriteSong(folder, "song.ogg", MakeSpec(Content::Piece, 22050, 1, 3 * 22050));
        // Each case's file is refused by the reader: too short, a count of 64 with three bytes of
        // records, version 2, zero records, or a count of 32768, one more than the limit.
        WriteBytes(song + ".trk", c.m_Bytes);
        LogCapture log;
        // The refusal logs exactly one warning per check.
        EXPECT_FALSE(GenerateTrk::TrackExists(song));
        EXPECT_EQ(log.CountLines("[W] " + song + ".trk cannot be raced: the song is analysed again."), 1)
            << log.Text();
        // The check reads without the race's lines.
        EXPECT_FALSE(log.Contains("AudioTrack")) << log.Text();

        Ptr<GenerateTrk> trk = Analyse(song);
        ASSERT_TRUE(trk);
        EXPECT_TRUE(log.HasLine("[I] GenerateTrk for " + song));
        // The old bytes stay in place while the analysis runs; only Close replaces them.
        EXPECT_EQ(ReadBytes(song + ".trk"), c.m_Bytes) << "replaced before the analysis ended";
        ASSERT_EQ(trk->Close(), 1);
        EXPECT_TRUE(TrackFile::IsAccepted(song + ".trk"));
        EXPECT_EQ(ReadBytes(song + ".trk").size(), 8 + 16 * trk->GetPoints().size());
        // Only the song and its new track file remain: no temporary file.
        EXPECT_EQ(folder.List(), (std::vector<std::string>{"song.ogg", "song.ogg.trk"}));
        EXPECT_TRUE(GenerateTrk::TrackExists(song));
    }
}

TEST(GenerateTrk, ReanalysingReplacesTheTrackFileWhole)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "again.ogg", MakeSpec(Content::Piece, 22050, 1, 3 * 22050));
    WriteBytes(song + ".trk", {9, 9, 9});

    // The second argument asks for analysis even though a track file exists.
    Ptr<GenerateTrk> trk = Analyse(song, true);
    ASSERT_TRUE(trk);
    // IsReanalysing reports the flag given to Create.
    EXPECT_TRUE(trk->IsReanalysing());
    // Until Close succeeds the old file stays.
    EXPECT_EQ(ReadBytes(song + ".trk"), (std::vector<unsigned char>{9, 9, 9}));
    ASSERT_EQ(trk->Close(), 1);
    EXPECT_EQ(ReadBytes(song + ".trk").size(), 8 + 16 * trk->GetPoints().size());
    // The replacement is whole: the old three bytes are gone and no temporary file remains.
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"again.ogg", "again.ogg.trk"}));
}

TEST(GenerateTrk, TrackFileThatCannotBeCreatedLeavesNothing)
{
    TempDir folder;
    LogCapture log;
    std::filesystem::create_directory(folder / "gone");
    std::string const song =
        WriteSong(folder, "gone/song.ogg", MakeSpec(Content::Piece, 22050, 1, 3 * 22050));
    Ptr<GenerateTrk> trk = Analyse(song);
    ASSERT_TRUE(trk);
    // The card is pulled out: the folder vanishes under the open song.
    std::filesystem::remove_all(folder / "gone");
    // -2 when the track file cannot be created; Close does not create the folder again.
    EXPECT_EQ(trk->Close(), -2);
    EXPECT_TRUE(log.HasLine("[E] Cannot open .trk file for " + song)) << log.Text();
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

TEST(GenerateTrk, FailedWriteLeavesNoFileUnderAnyName)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "song.ogg", MakeSpec(Content::Piece, 22050, 1, 3 * 22050));
    Ptr<GenerateTrk> trk = Analyse(song);
    ASSERT_TRUE(trk);
    // Something that cannot be replaced holds the track file's name: the
    // temporary file is written but cannot be renamed into place.
    std::filesystem::create_directories(song + ".trk/keep");
    // The rename fails onto the directory: Close returns -2, leaves the directory as it was and
    // removes its temporary file.
    EXPECT_EQ(trk->Close(), -2);
    EXPECT_TRUE(log.HasLine("[E] Cannot write .trk file for " + song)) << log.Text();
    EXPECT_TRUE(std::filesystem::is_directory(song + ".trk/keep"));
    EXPECT_FALSE(HasTemporaryFiles(folder));
}

TEST(GenerateTrk, DamageInTheMiddleEndsTheAnalysisThere)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "damaged.ogg", MakeSpec(Content::Piece, 44100, 2, 20 * 44100));
    Ptr<GenerateTrk> intact = Analyse(song);
    ASSERT_TRUE(intact);
    std::size_t const intactCount = intact->GetPoints().size();
    // Dropped without Close, so no track file exists and the damaged song is analysed afresh.
    intact = nullptr;

    std::vector<unsigned char> bytes = ReadBytes(song);
    // Flips bits in 2000 bytes at the middle without fixing the page checksums, so the Ogg layer
    // rejects the damaged pages.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i)
        bytes[i] ^= 0xA5;
    WriteBytes(song, bytes);

    Ptr<GenerateTrk> damaged = Analyse(song);
    ASSERT_TRUE(damaged);
    std::size_t const count = damaged->GetPoints().size();
    // The points from before the damage remain (over a third of the whole), and at least 21 points
    // are lost.
    EXPECT_GT(count, intactCount / 3);
    EXPECT_LT(count + 20, intactCount);
    // What was collected is written.
    EXPECT_EQ(damaged->Close(), 1);
    EXPECT_EQ(ReadBytes(song + ".trk").size(), 8 + 16 * count);
}

TEST(GenerateTrk, ReleasingTheLastReferenceRunsTheWholeDestructor)
{
    TempDir folder;
    std::string const song = WriteSong(folder, "song.ogg", MakeSpec(Content::Silence, 22050, 1, 22050));
    LogCapture log;
    Ptr<GenerateTrk> trk = GenerateTrk::Create(song);
    ASSERT_TRUE(trk);
    // One step, so the destructor runs on an analyser that is open and part-way through.
    EXPECT_EQ(trk->Process(), 1);
    trk = nullptr;
    std::string const text = log.Text();
    // Both destructor lines must appear in this order, so the release runs both destructor stages.
    std::size_t const first = text.find("[D] ~GenerateTrk 0\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("[D] ~GenerateTrk 1\n", first), std::string::npos) << text;
    // Abandoned before Close: no track file.
    EXPECT_FALSE(std::filesystem::exists(song + ".trk"));
}

namespace
{
// An analyser whose every step yields one control point, standing in for a
// song of many hours.
class ManyPoints : public GenerateTrk
{
public:
    // Each Process adds the point (1, 2, 3) at 0.125 s times the point count, so the final count
    // equals the constructor's argument.
    explicit ManyPoints(int points) : m_Remaining(points) {}
    ~ManyPoints() override {}
    int Open(std::string const& songPath) override
    {
        // Only the path is kept; Close derives the track file's name and the log text from it.
        m_SongPath = songPath;
        return 1;
    }
    int Process() override
    {
        // 0 ends the caller's loop once the requested points are made.
        if (m_Remaining <= 0)
            return 0;
        --m_Remaining;
        m_Points.push_back(Vector3T<float>(1.0f, 2.0f, 3.0f));
        m_Times.push_back(0.125f * static_cast<float>(m_Points.size()));
        return 1;
    }

private:
    // Points still to produce.
    int m_Remaining;
};
} // namespace

// The race cannot take more than 32767 records; a file it would refuse would
// still mark the song as analysed, so none is written.
TEST(GenerateTrk, TrackTooLongForTheRaceIsNotWritten)
{
    TempDir folder;
    LogCapture log;
    std::string const song = folder / "long.ogg";
    // 32767 points is the largest count written; 32768 is the first one refused.
    for (int points : {GenerateTrk::MaxPointCount, GenerateTrk::MaxPointCount + 1})
    {
        Ptr<GenerateTrk> trk = NewObject<ManyPoints>(points);
        ASSERT_EQ(trk->Open(song), 1);
        while (trk->Process() == 1)
        {
        }
        ASSERT_EQ(trk->GetPoints().size(), static_cast<std::size_t>(points));
        if (points <= GenerateTrk::MaxPointCount)
        {
            ASSERT_EQ(trk->Close(), 1);
            Array<Vector3T<Fixed>> positions;
            Array<Fixed> times;
            EXPECT_TRUE(TrackFile::Read(song + ".trk", positions, times));
            // Read gives one entry more than the records written.
            EXPECT_EQ(positions.size(), static_cast<std::size_t>(points) + 1);
            // Removed so that the over-limit case cannot find a file from this case and wrongly
            // pass.
            std::filesystem::remove(song + ".trk");
        }
        else
        {
            // Over the limit, Close returns -3, logs the count and the limit and writes nothing.
            EXPECT_EQ(trk->Close(), -3);
            EXPECT_TRUE(log.HasLine(
                "[W] GenerateTrk::Close: Too many controlpoints (32768, at most 32767) for " + song))
                << log.Text();
            EXPECT_FALSE(std::filesystem::exists(song + ".trk"));
        }
    }
    EXPECT_FALSE(HasTemporaryFiles(folder));
}

namespace
{
// Makes the headers of a short song give `frames` frames as its length:
// the granule position of the last Ogg page, the sample count of the FLAC
// stream information, the frame count of the MP3 Xing/Info header (frames of
// `frameSamples`, the header's own frame not counted). False when the bytes
// hold no such field.
bool SetHeaderLength(std::vector<std::uint8_t>& bytes, std::string const& ending, std::int64_t frames,
                     int frameSamples)
{
    if (ending == ".ogg")
    {
        std::size_t last = std::string::npos;
        // Scans every offset where a full page header fits; the last "OggS" found marks the last
        // page.
        for (std::size_t i = 0; i + 27 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], "OggS", 4) == 0)
                last = i;
        if (last == std::string::npos)
            return false;
        for (int k = 0; k < 8; ++k)
            bytes[last + 6 + k] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(frames) >> (8 * k));
        // The checksums must be recomputed or the Ogg layer would drop the changed page; false
        // when no whole page was found.
        return OggPages::FixChecksums(bytes) > 0;
    }
    if (ending == ".flac")
    {
        // "fLaC", the block header, then STREAMINFO: 36 bits of samples from
        // the low half of its byte 13.
        if (bytes.size() < 42 || std::memcmp(bytes.data(), "fLaC", 4) != 0)
            return false;
        std::uint64_t const count = static_cast<std::uint64_t>(frames);
        bytes[21] = static_cast<std::uint8_t>((bytes[21] & 0xF0) | ((count >> 32) & 0x0F));
        // The remaining 32 bits of the count go big-endian into bytes 22 to 25.
        for (int k = 0; k < 4; ++k)
            bytes[22 + k] = static_cast<std::uint8_t>(count >> (24 - 8 * k));
        return true;
    }
    // The Xing or Info tag is looked for only in the first 4096 bytes.
    for (std::size_t i = 0; i + 12 <= bytes.size() && i < 4096; ++i)
    {
        if (std::memcmp(&bytes[i], "Xing", 4) != 0 && std::memcmp(&bytes[i], "Info", 4) != 0)
            continue;
        // The low bit of the flags word (byte 7 after the tag) says whether a frame count is
        // present; without it there is nothing to set.
        if ((bytes[i + 7] & 1) == 0)
            return false;
        // For example, 60 minutes is 158,760,000 frames / 1152 = 137,812, minus the header's own
        // frame = 137,811.
        std::uint32_t const count = static_cast<std::uint32_t>(frames / frameSamples - 1);
        for (int k = 0; k < 4; ++k)
            bytes[i + 8 + k] = static_cast<std::uint8_t>(count >> (24 - 8 * k));
        return true;
    }
    return false;
}
} // namespace

TEST(GenerateTrk, ThePointCountOfALengthIsTheAnalysisCount)
{
    TempDir folder;
    LogCapture log;
    struct Case
    {
        char const* m_Name;
        int m_Rate;
        int m_Channels;
        long m_Frames;
    } const cases[] = {
        {"a.ogg", 44100, 2, 10 * 44100 + 333}, {"b.ogg", 22050, 1, 7 * 22050},
        {"c.flac", 48000, 2, 9 * 48000 + 17},  {"d.flac", 8000, 1, 5 * 8000 + 1023},
        {"e.ogg", 11025, 2, 6 * 11025},
    };
    for (Case const& c : cases)
    {
        std::string const song =
            WriteSong(folder, c.m_Name, MakeSpec(Content::Piece, c.m_Rate, c.m_Channels, c.m_Frames));
        Ptr<GenerateTrk> trk = Analyse(song);
        ASSERT_TRUE(trk) << c.m_Name;
        // CountPoints predicts the point count from length, rate and channels; it must match the
        // analysis, odd frame counts included.
        EXPECT_EQ(static_cast<long>(trk->GetPoints().size()),
                  GenerateTrk::CountPoints(c.m_Frames, c.m_Rate, c.m_Channels))
            << c.m_Name;
    }
    // The count stops past the limit; nothing is counted of nothing.
    EXPECT_EQ(GenerateTrk::CountPoints(std::int64_t(1) << 40, 44100, 2), GenerateTrk::MaxPointCount + 1);
    EXPECT_EQ(GenerateTrk::CountPoints(0, 44100, 2), 0);
    // A zero length or a zero rate gives no points and no division by zero.
    EXPECT_EQ(GenerateTrk::CountPoints(44100, 0, 2), 0);
}

TEST(GenerateTrk, ASongTooLongToRaceIsRefusedBeforeItsAnalysis)
{
    struct Case
    {
        std::string m_Ending;
        int m_FrameSamples; // MP3: samples of a frame at 44.1 kHz
    } const cases[] = {{".ogg", 0}, {".flac", 0}, {".mp3", 1152}};
    struct Length
    {
        double m_Minutes;
        bool m_Refused;
    } const lengths[] = {{60.0, false}, {75.0, true}, {600.0, true}};
    for (Case const& c : cases)
    {
        for (Length const& l : lengths)
        {
            SCOPED_TRACE(c.m_Ending + " of " + std::to_string(l.m_Minutes) + " minutes");
            TempDir folder;
            std::string const song =
                WriteSong(folder, "long" + c.m_Ending, MakeSpec(Content::Piece, 44100, 2, 2 * 44100));
            std::vector<std::uint8_t> bytes = ReadBytes(song);
            std::int64_t const frames = static_cast<std::int64_t>(l.m_Minutes * 60.0 * 44100.0);
            // The song is only two seconds long; only its header claims the long length.
            ASSERT_TRUE(SetHeaderLength(bytes, c.m_Ending, frames, c.m_FrameSamples));
            WriteBytes(song, bytes);
            LogCapture log;
            Ptr<GenerateTrk> trk = GenerateTrk::Create(song);
            std::string const line = "[E] GenerateTrk::Open: " + song +
                                     " is too long to race: it would give more than 32767 controlpoints.";
            // A refused song gives null with exactly one error line and leaves only the song in
            // the folder.
            EXPECT_EQ(trk == nullptr, l.m_Refused) << log.Text();
            EXPECT_EQ(log.CountLines(line), l.m_Refused ? 1 : 0) << log.Text();
            EXPECT_EQ(folder.List(), std::vector<std::string>{"long" + c.m_Ending});
            if (trk)
            {
                // Only the two seconds that are there are analysed.
                while (trk->Process() == 1)
                {
                }
                // An accepted song analyses the two real seconds, whatever its header claims.
                EXPECT_LT(trk->GetTime(), 2.1f);
            }
        }
    }
}
