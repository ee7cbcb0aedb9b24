/*
 * Tests the FLAC analyser: how it scales samples to 16 bits, that a FLAC copy of an Ogg song's
 * decoded samples gives the Ogg song's track file byte for byte, that length and analysed time
 * come from the stream information, and that bad files log a line and leave no track file. Analyse
 * makes an analyser with GenerateTrk::Create and calls Process until it stops returning 1. TrackOf
 * then needs Close to return 1 before it reads the track file. Each test captures the log, so a
 * failure prints it and the bad-file cases can check exact lines.
 */
#include "Analysis/GenerateTrkFlac.h"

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
        // Any result but 1 ends the loop; the callers learn whether it ended well from Close or
        // IsDamaged.
        while (trk->Process() == 1)
        {
        }
    }
    return trk;
}

// The track file the analysis writes for the song, or nothing.
std::vector<unsigned char> TrackOf(std::string const& song)
{
    // Removed first, so that a track file left by an earlier run cannot pass for this run's
    // output.
    std::filesystem::remove(song + ".trk");
    Ptr<GenerateTrk> trk = Analyse(song);
    // Any Close result but 1 gives an empty vector, which the size check in the Ogg comparison
    // then rejects.
    if (!trk || trk->Close() != 1)
        return {};
    return ReadBytes(song + ".trk");
}
} // namespace

TEST(GenerateTrkFlac, ToSampleShiftsToSixteenBits)
{
    // The expected values amount to an arithmetic right shift by bits minus 16, or a left shift
    // when there are fewer bits: 8-bit 1 gives 256, while 24-bit -257 shifted by 8 gives -2
    // (rounding down, not toward zero) and 255 gives 0.
    struct Case
    {
        FLAC__int32 m_Value;
        unsigned m_Bits;
        I16 m_Sample;
    } const cases[] = {
        {0, 8, 0},
        {1, 8, 256},
        {127, 8, 32512},
        {-128, 8, -32768},
        {-1, 8, -256},
        {32767, 16, 32767},
        {-32768, 16, -32768},
        {-1, 16, -1},
        {255, 24, 0},
        {256, 24, 1},
        {-1, 24, -1},
        {-256, 24, -1},
        {-257, 24, -2},
        {0x7FFFFF, 24, 32767},
        {-0x800000, 24, -32768},
    };
    for (Case const& c : cases)
        EXPECT_EQ(GenerateTrkFlac::ToSample(c.m_Value, c.m_Bits), c.m_Sample)
            << c.m_Value << " of " << c.m_Bits;
}

// A FLAC file holding exactly the samples Tremor gives for an Ogg/Vorbis song
// gives the Ogg song's track file, byte for byte: the blocks, bands and points
// are the same code whatever the decoder.
TEST(GenerateTrkFlac, CopyOfTheOggSamplesGivesTheOggTrackFile)
{
    TempDir folder;
    LogCapture log;
    struct Case
    {
        Content m_Content;
        int m_Rate;
        int m_Channels;
        long m_Frames;
        int m_Bits;
    } const cases[] = {
        {Content::Piece, 44100, 2, 8L * 44100, 16}, {Content::Piece, 22050, 1, 6L * 22050, 16},
        {Content::Piece, 32000, 1, 6L * 32000, 24}, {Content::Tone, 48000, 2, 5L * 48000, 24},
        {Content::Piece, 8000, 2, 10L * 8000, 16},
    };
    for (Case const& c : cases)
    {
        std::string const name = std::to_string(c.m_Rate) + "-" + std::to_string(c.m_Channels);
        std::string const ogg =
            WriteSong(folder, name + ".ogg", MakeSpec(c.m_Content, c.m_Rate, c.m_Channels, c.m_Frames));
        DecodedOgg decoded;
        ASSERT_TRUE(DecodeOgg(ogg, decoded)) << name;
        std::vector<std::int32_t> samples(decoded.m_Samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = decoded.m_Samples[i] * (1 << (c.m_Bits - 16));
        std::string const flac = folder / (name + ".flac");
        std::string error;
        ASSERT_TRUE(SongSynth::WriteFlacSamples(flac, samples, c.m_Rate, c.m_Channels, c.m_Bits, &error))
            << error;

        std::vector<unsigned char> const expected = TrackOf(ogg);
        // The size must exceed 136 bytes, so two empty results from failed analyses cannot make
        // the comparison below pass.
        ASSERT_GT(expected.size(), 8u + 16u * 8u) << name;
        EXPECT_EQ(TrackOf(flac), expected) << name << log.Text();
    }
}

TEST(GenerateTrkFlac, LengthComesFromTheStreamInformation)
{
    TempDir folder;
    LogCapture log;
    struct Case
    {
        int m_Rate;
        int m_Channels;
        long m_Frames;
        int m_Bits;
    } const cases[] = {{44100, 2, 5L * 44100, 16}, {22050, 1, 66150, 8}, {96000, 2, 3L * 96000, 24}};
    for (Case const& c : cases)
    {
        SongSynth::SongSpec spec = MakeSpec(Content::Piece, c.m_Rate, c.m_Channels, c.m_Frames);
        spec.m_FlacBits = c.m_Bits;
        std::string const song = WriteSong(folder, "song.flac", spec);
        Ptr<GenerateTrk> trk = Analyse(song);
        ASSERT_TRUE(trk) << log.Text();
        // For 22050 Hz mono with 66150 frames this is 3.0 s.
        float const seconds = static_cast<float>(c.m_Frames) / static_cast<float>(c.m_Rate);
        EXPECT_FLOAT_EQ(trk->GetDuration(), seconds) << c.m_Bits;
        // Up to the last full block.
        float const block = 1024.0f / static_cast<float>(c.m_Rate * c.m_Channels);
        EXPECT_LE(trk->GetTime(), seconds + 0.0001f) << c.m_Bits;
        EXPECT_GT(trk->GetTime(), seconds - block - 0.0001f) << c.m_Bits;
        EXPECT_EQ(trk->Close(), 1) << c.m_Bits;
        // The music moves the points.
        EXPECT_NE(trk->GetPoints()[2].x, trk->GetPoints()[30].x);
    }
}

TEST(GenerateTrkFlac, BadSongsGiveALineAndNoTrackFile)
{
    TempDir folder;
    std::string const good = WriteSong(folder, "good.flac", MakeSpec(Content::Piece, 44100, 2, 5 * 44100));
    std::vector<unsigned char> const song = ReadBytes(good);
    std::mt19937 random(5);
    std::vector<unsigned char> noise(50000);
    for (unsigned char& b : noise)
        b = static_cast<unsigned char>(random());
    // An unknown metadata block type (127 is reserved as invalid) where the
    // stream information should be.
    std::vector<unsigned char> badHeader = song;
    // Byte 4 follows the four-byte "fLaC" marker and is the first metadata block's header byte:
    // 0x7F clears the last-block bit and gives type 127.
    badHeader[4] = 0x7F;
    // One byte changed in the middle of the audio: a frame's checksum fails.
    std::vector<unsigned char> badCrc = song;
    // The stream information stays intact, so Open still succeeds; the damage shows only while
    // Process decodes frames.
    badCrc[song.size() / 2] ^= 0x10;
    // One-second songs whose sample widths Open refuses: its lines name 8, 16 and 24 bits as the
    // only widths it takes.
    SongSynth::SongSpec wide = MakeSpec(Content::Piece, 44100, 2, 44100);
    wide.m_FlacBits = 32;
    SongSynth::SongSpec twelve = MakeSpec(Content::Piece, 44100, 2, 44100);
    twelve.m_FlacBits = 12;

    std::string const open = "[E] GenerateTrkFlac::Open: ";
    struct Case
    {
        char const* m_Name;
        std::vector<unsigned char> m_Bytes;
        bool m_Opens;       // an analyser is made
        std::string m_Line; // the line the log holds, with %s for the path
    } const cases[] = {
        {"empty", {}, false, open + "no FLAC stream information in %s."},
        {"noise", noise, false, open + "no FLAC stream information in %s."},
        {"bad header", badHeader, false, open + "no FLAC stream information in %s."},
        {"bad crc", badCrc, true, "[E] GenerateTrkFlac: %s: "},
        {"cut", std::vector<unsigned char>(song.begin(), song.begin() + song.size() * 3 / 5), true,
         "[E] GenerateTrkFlac: %s: "},
        {"six channels", ReadBytes(WriteSong(folder, "six.flac", MakeSpec(Content::Piece, 44100, 6, 44100))),
         false, open + "%s has 6 channels; only mono and stereo songs can be analysed."},
        {"32 bits", ReadBytes(WriteSong(folder, "wide.flac", wide)), false,
         open + "%s has 32-bit samples; only 8, 16 and 24 bits can be analysed."},
        {"12 bits", ReadBytes(WriteSong(folder, "twelve.flac", twelve)), false,
         open + "%s has 12-bit samples; only 8, 16 and 24 bits can be analysed."},
    };
    for (Case const& c : cases)
    {
        std::string const path = folder / (std::string(c.m_Name) + ".flac");
        WriteBytes(path, c.m_Bytes);
        LogCapture log;
        Ptr<GenerateTrk> trk = Analyse(path);
        EXPECT_EQ(trk != nullptr, c.m_Opens) << c.m_Name << log.Text();
        std::string line = c.m_Line;
        // Each expected line holds exactly one %s, which becomes this case's path.
        line.replace(line.find("%s"), 2, path);
        if (c.m_Opens)
        {
            EXPECT_TRUE(trk->IsDamaged()) << c.m_Name;
            EXPECT_EQ(trk->Close(), -4) << c.m_Name;
            // After the prefix, the damaged-song line holds the decoder's own message, so only its
            // start is matched, either at the start of the log or after a newline.
            EXPECT_TRUE(log.Contains("\n" + line) || log.Text().compare(0, line.size(), line) == 0)
                << c.m_Name << log.Text();
            EXPECT_TRUE(log.HasLine("[W] GenerateTrk::Close: Damaged song, no track file for " + path))
                << c.m_Name;
        }
        else
        {
            EXPECT_TRUE(log.HasLine(line)) << c.m_Name << log.Text();
        }
        // No case may leave a track file, whether or not the analyser opened.
        EXPECT_FALSE(std::filesystem::exists(path + ".trk")) << c.m_Name;
    }
}
