#include "Analysis/GenerateTrkMp3.h"

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "Velmora/Memory/Ptr.h"

using namespace Velmora;
using SongSynth::Content;
using namespace TestSupport;

namespace
{
// Runs the analysis to the end of the song, as the Convert state does.
Ptr<GenerateTrk> Analyse(std::string const& song)
{
    Ptr<GenerateTrk> trk = GenerateTrk::Create(song, true);
    if (trk)
    {
        while (trk->Process() == 1)
        {
        }
    }
    return trk;
}

// The track file the analysis writes for the song, or nothing.
std::vector<unsigned char> TrackOf(std::string const& song)
{
    std::filesystem::remove(song + ".trk");
    Ptr<GenerateTrk> trk = Analyse(song);
    if (!trk || trk->Close() != 1)
        return {};
    return ReadBytes(song + ".trk");
}

// An ID3v2 tag of the given version holding 'body' (a frame's worth of
// anything, here bytes that look like MPEG sync words), with a footer when asked.
std::vector<unsigned char> Id3Tag(int version, std::vector<unsigned char> const& body, bool footer)
{
    std::size_t const size = body.size();
    std::vector<unsigned char> tag = {'I',
                                      'D',
                                      '3',
                                      static_cast<unsigned char>(version),
                                      0,
                                      static_cast<unsigned char>(footer ? 0x10 : 0),
                                      static_cast<unsigned char>(size >> 21 & 0x7F),
                                      static_cast<unsigned char>(size >> 14 & 0x7F),
                                      static_cast<unsigned char>(size >> 7 & 0x7F),
                                      static_cast<unsigned char>(size & 0x7F)};
    tag.insert(tag.end(), body.begin(), body.end());
    if (footer)
    {
        std::vector<unsigned char> end(tag.begin(), tag.begin() + 10);
        end[0] = '3';
        end[1] = 'D';
        end[2] = 'I';
        tag.insert(tag.end(), end.begin(), end.end());
    }
    return tag;
}

// Bytes that an embedded picture or a careless tagger might hold: noise with
// MPEG frame headers (128 kbit/s, 44.1 kHz layer III) a frame's length apart.
std::vector<unsigned char> SyncLikeBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    for (std::size_t i = 0; i + 4 < count; i += 417)
    {
        bytes[i] = 0xFF;
        bytes[i + 1] = 0xFB;
        bytes[i + 2] = 0x90;
        bytes[i + 3] = 0x64;
    }
    return bytes;
}

std::vector<unsigned char> Join(std::vector<unsigned char> a, std::vector<unsigned char> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(GenerateTrkMp3, ToSampleRoundsToNearestAndClips)
{
    constexpr mad_fixed_t Half = 1 << (MAD_F_FRACBITS - 16); // half a 16-bit step
    struct Case
    {
        mad_fixed_t m_Value;
        I16 m_Sample;
    } const cases[] = {
        {0, 0},
        {Half - 1, 0},
        {Half, 1},
        {3 * Half - 1, 1},
        {3 * Half, 2},
        {-Half, 0},
        {-Half - 1, -1},
        {MAD_F_ONE / 2, 16384},
        {-MAD_F_ONE / 2, -16384},
        {MAD_F_ONE - 1, 32767},
        {MAD_F_ONE, 32767},
        {-MAD_F_ONE, -32768},
        {-MAD_F_ONE - 1, -32768},
        {0x7FFFFFFF, 32767},
        {-0x7FFFFFFF - 1, -32768},
    };
    for (Case const& c : cases)
        EXPECT_EQ(GenerateTrkMp3::ToSample(c.m_Value), c.m_Sample) << c.m_Value;
}

// Every frame libmad decodes is analysed: the silent frame that holds the
// Xing/Info header, the encoder's delay and its padding included, as the
// player plays them.
TEST(GenerateTrkMp3, AnalysesEveryDecodedFrameAndKnowsTheLength)
{
    TempDir folder;
    LogCapture log;
    struct Case
    {
        int m_Rate;
        int m_Channels;
        int m_Bitrate; // 0: variable with a Xing header
        int m_FrameSamples;
    } const cases[] = {
        {44100, 2, 0, 1152},
        {22050, 1, 0, 576},
        {48000, 2, 192, 1152},
        {16000, 1, 32, 576},
    };
    for (Case const& c : cases)
    {
        SongSynth::SongSpec spec = MakeSpec(Content::Piece, c.m_Rate, c.m_Channels, 8L * c.m_Rate);
        spec.m_Mp3Bitrate = c.m_Bitrate;
        std::string const song = WriteSong(folder, "song.mp3", spec);
        Ptr<GenerateTrk> trk = Analyse(song);
        ASSERT_TRUE(trk) << log.Text();
        float const duration = trk->GetDuration();
        // LAME adds its delay and padding (under 2304 samples), and one frame for the header.
        float const frame = static_cast<float>(c.m_FrameSamples) / static_cast<float>(c.m_Rate);
        EXPECT_GT(duration, 8.0f) << c.m_Rate;
        EXPECT_LT(duration, 8.0f + 2304.0f / static_cast<float>(c.m_Rate) + frame + 0.001f) << c.m_Rate;
        // The analysis covers the whole decoded song but its last partial block.
        float const block = 1024.0f / static_cast<float>(c.m_Rate * c.m_Channels);
        if (c.m_Bitrate == 0)
        {
            // With a frame count the length is exact.
            EXPECT_LE(trk->GetTime(), duration + 0.0005f) << c.m_Rate;
            EXPECT_GT(trk->GetTime(), duration - block - 0.0005f) << c.m_Rate;
        }
        else
        {
            // Estimated from the size at a constant rate: within a frame.
            EXPECT_NEAR(trk->GetTime(), duration, block + frame) << c.m_Rate;
        }
        EXPECT_EQ(trk->Close(), 1) << log.Text();
        EXPECT_EQ(ReadBytes(song + ".trk").size(), 8 + 16 * trk->GetPoints().size());
    }
}

TEST(GenerateTrkMp3, TrackFileIsTheSameEveryTime)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "piece.mp3", MakeSpec(Content::Piece, 44100, 2, 12 * 44100));
    std::vector<unsigned char> const first = TrackOf(song);
    ASSERT_FALSE(first.empty()) << log.Text();
    // About 12.06 s decoded: 1038 blocks of 512 stereo frames, a point every 11.
    EXPECT_EQ(first.size(), 8 + 16 * 94u);
    EXPECT_EQ(TrackOf(song), first);
}

// Tags and junk in front of the first frame are passed over: the same samples,
// the same track file.
TEST(GenerateTrkMp3, TagsAndJunkBeforeTheFirstFrameAreSkipped)
{
    TempDir folder;
    LogCapture log;
    std::string const clean = WriteSong(folder, "clean.mp3", MakeSpec(Content::Piece, 44100, 2, 6 * 44100));
    std::vector<unsigned char> const song = ReadBytes(clean);
    std::vector<unsigned char> const reference = TrackOf(clean);
    ASSERT_FALSE(reference.empty());

    std::vector<unsigned char> const picture = SyncLikeBytes(5000, 1);
    // Junk that holds a lone frame header (and zero side information), with no
    // second header a frame's length further on.
    std::vector<unsigned char> junk(700, 0x20);
    unsigned char const header[4] = {0xFF, 0xFB, 0x90, 0x64};
    std::copy(header, header + 4, junk.begin() + 100);
    std::fill(junk.begin() + 104, junk.begin() + 140, 0);
    struct Case
    {
        char const* m_Name;
        std::vector<unsigned char> m_Front;
    } const cases[] = {
        {"id3v2.3", Id3Tag(3, picture, false)},
        {"id3v2.4 with footer", Id3Tag(4, picture, true)},
        {"two tags", Join(Id3Tag(3, SyncLikeBytes(300, 2), false), Id3Tag(4, picture, false))},
        {"junk", junk},
        {"tag and junk", Join(Id3Tag(3, picture, false), junk)},
    };
    for (Case const& c : cases)
    {
        std::string const path = folder / "tagged.mp3";
        WriteBytes(path, Join(c.m_Front, song));
        EXPECT_EQ(TrackOf(path), reference) << c.m_Name;
    }
}

// A damaged stretch in the middle: libmad finds the next frame and the
// analysis goes on to the end of the song, as the player does.
TEST(GenerateTrkMp3, DamagedFramesArePassedOver)
{
    TempDir folder;
    LogCapture log;
    std::string const song = WriteSong(folder, "damaged.mp3", MakeSpec(Content::Piece, 44100, 2, 20 * 44100));
    Ptr<GenerateTrk> intact = Analyse(song);
    ASSERT_TRUE(intact);
    std::size_t const intactCount = intact->GetPoints().size();
    intact = nullptr;

    std::vector<unsigned char> bytes = ReadBytes(song);
    std::mt19937 random(7);
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i)
        bytes[i] = static_cast<unsigned char>(random());
    WriteBytes(song, bytes);

    log.Clear();
    Ptr<GenerateTrk> damaged = Analyse(song);
    ASSERT_TRUE(damaged);
    std::size_t const count = damaged->GetPoints().size();
    // Some ten frames are lost, a quarter of a second.
    EXPECT_LE(count, intactCount);
    EXPECT_GE(count + 3, intactCount);
    EXPECT_TRUE(log.Contains(" damaged frames passed over in " + song)) << log.Text();
    EXPECT_EQ(damaged->Close(), 1);
}

TEST(GenerateTrkMp3, BadSongsGiveALineAndNoTrackFile)
{
    TempDir folder;
    std::string const good = WriteSong(folder, "good.mp3", MakeSpec(Content::Piece, 44100, 2, 5 * 44100));
    std::vector<unsigned char> const song = ReadBytes(good);
    std::mt19937 random(3);
    std::vector<unsigned char> noise(100000);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());
    std::string const ogg = WriteSong(folder, "x.ogg", MakeSpec(Content::Piece, 44100, 2, 5 * 44100));
    std::vector<unsigned char> const longTag = Id3Tag(3, song, false);

    struct Case
    {
        char const* m_Name;
        std::vector<unsigned char> m_Bytes;
        bool m_Opens;       // an analyser is made
        char const* m_Line; // a line the log holds, after the path
    } const cases[] = {
        {"empty", {}, false, "[E] GenerateTrkMp3::Open: no MPEG audio frame in "},
        {"noise", noise, false, "[E] GenerateTrkMp3::Open: no MPEG audio frame in "},
        {"ogg", ReadBytes(ogg), false, "[E] GenerateTrkMp3::Open: no MPEG audio frame in "},
        {"only a tag", Id3Tag(3, SyncLikeBytes(4000, 4), false), false,
         "[E] GenerateTrkMp3::Open: no MPEG audio frame in "},
        {"tag longer than the file", std::vector<unsigned char>(longTag.begin(), longTag.begin() + 3000),
         false, "[E] GenerateTrkMp3::Open: no MPEG audio frame in "},
        {"cut in a frame", std::vector<unsigned char>(song.begin(), song.begin() + song.size() * 3 / 4 + 100),
         true, "[E] GenerateTrkMp3::Process: "},
    };
    for (Case const& c : cases)
    {
        std::string const path = folder / (std::string(c.m_Name) + ".mp3");
        WriteBytes(path, c.m_Bytes);
        LogCapture log;
        Ptr<GenerateTrk> trk = Analyse(path);
        EXPECT_EQ(trk != nullptr, c.m_Opens) << c.m_Name;
        std::string const line = c.m_Line;
        if (c.m_Opens)
        {
            EXPECT_EQ(trk->Close(), -4) << c.m_Name;
            EXPECT_TRUE(log.HasLine(line + path + " ends inside a frame.")) << c.m_Name << log.Text();
            EXPECT_TRUE(log.HasLine("[W] GenerateTrk::Close: Damaged song, no track file for " + path))
                << c.m_Name;
        }
        else
        {
            EXPECT_TRUE(log.HasLine(line + path + ".")) << c.m_Name << log.Text();
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".trk")) << c.m_Name;
    }
    EXPECT_EQ(folder.List().size(), 2 + std::size(cases));
}
