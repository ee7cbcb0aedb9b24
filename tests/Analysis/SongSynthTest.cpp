/*
 * Checks the synthesiser behind the test songs: its Ogg files are decoded back and compared with
 * the spec that made them, its float and 16-bit renderers are compared with themselves, and the
 * command-line tool and the FLAC and MP3 writers are held to the same spec. Each test builds a
 * SongSpec with MakeSpec, changes a field or two, and either renders it in memory or writes it
 * into a TempDir. Refusals are checked both by the return value and by the absence of a file.
 */
#include "SongSynth.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"

using SongSynth::Content;
using namespace TestSupport;

namespace
{
using Decoded = DecodedOgg;

// Fills 'out' with the interleaved 16-bit samples, rate and channel count of an Ogg file; false
// when it cannot be decoded.
bool Decode(std::string const& path, Decoded& out)
{
    return DecodeOgg(path, out);
}
} // namespace

// Lengths are compared in values, not time: 12345 mono frames must give 12345 samples and 4410
// six-channel frames 26460, so no frame may be lost or padded, even at an odd count or beyond two
// channels.
TEST(SongSynth, SongsDecodeToTheAskedLengthRateAndChannels)
{
    TempDir folder;
    struct Case
    {
        Content m_Content;
        int m_Rate;
        int m_Channels;
        long m_Frames;
    } const cases[] = {{Content::Piece, 44100, 2, 45056},
                       {Content::Tone, 22050, 1, 12345},
                       {Content::Silence, 48000, 2, 1000},
                       {Content::Piece, 44100, 6, 4410}};
    for (Case const& c : cases)
    {
        std::string const song =
            WriteSong(folder, "song.ogg", MakeSpec(c.m_Content, c.m_Rate, c.m_Channels, c.m_Frames));
        Decoded d;
        ASSERT_TRUE(Decode(song, d)) << c.m_Rate;
        EXPECT_EQ(d.m_Channels, c.m_Channels);
        EXPECT_EQ(d.m_Rate, c.m_Rate);
        EXPECT_EQ(static_cast<long>(d.m_Samples.size()), c.m_Frames * c.m_Channels) << c.m_Rate;
    }
}

TEST(SongSynth, SilenceIsDigitalSilenceAndTheToneKeepsItsLevel)
{
    TempDir folder;
    Decoded silence;
    // Exactly zero everywhere, so the encoder may add no noise of its own.
    ASSERT_TRUE(Decode(WriteSong(folder, "s.ogg", MakeSpec(Content::Silence, 44100, 2, 20000)), silence));
    for (short v : silence.m_Samples)
        ASSERT_EQ(v, 0);

    SongSynth::SongSpec spec = MakeSpec(Content::Tone, 22050, 1, 22050);
    spec.m_ToneBin = 300;
    spec.m_ToneAmplitude = 0.5;
    Decoded tone;
    ASSERT_TRUE(Decode(WriteSong(folder, "t.ogg", spec), tone));
    short peak = 0;
    for (short v : tone.m_Samples)
        peak = std::max<short>(peak, static_cast<short>(std::abs(v)));
    // An amplitude of 0.5 peaks at half of 32767, 16383; the margin of 1000 leaves room for the
    // lossy codec.
    EXPECT_NEAR(peak, 16383, 1000);
}

TEST(SongSynth, RenderingInPiecesGivesTheSameSong)
{
    SongSynth::SongSpec spec = MakeSpec(Content::Piece, 44100, 2, 10000);
    std::vector<float> whole(20000);
    SongSynth::RenderFloat(spec, 0, 10000, whole.data());
    std::vector<float> pieces(20000);
    // Values are interleaved, so the piece from frame 3333, 6667 frames long, starts at value 6666
    // and both pieces cover the same 10000 frames; exact equality demands that each value depend
    // only on its frame, not on where the rendering call began.
    SongSynth::RenderFloat(spec, 0, 3333, pieces.data());
    SongSynth::RenderFloat(spec, 3333, 6667, pieces.data() + 6666);
    EXPECT_EQ(whole, pieces);

    // A tone on bin b completes b periods in every 1024 interleaved values.
    spec = MakeSpec(Content::Tone, 44100, 2, 1024);
    // With bin 3 the period is 1024 / 3 values, so the first 1024 values repeat exactly in the
    // next 1024; the wave starts at 0 and a quarter period in, at value 1024 / 12 = 85, sits at
    // half scale, 16383.
    spec.m_ToneBin = 3;
    std::vector<std::int16_t> const tone = SongSynth::Render16(spec);
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(tone[static_cast<std::size_t>(i)], tone[static_cast<std::size_t>(i + 1024)]) << i;
    EXPECT_EQ(tone[0], 0);
    EXPECT_NEAR(tone[1024 / 12], 16383, 2); // a quarter period in
}

TEST(SongSynth, InvalidSpecsAreRefused)
{
    TempDir folder;
    // Zero channels are refused by WriteOgg with a message; a rate of 100 is refused by IsValid,
    // and Render16 of that spec gives no samples. The refused write must leave no file.
    SongSynth::SongSpec spec = MakeSpec(Content::Piece, 44100, 0, 1000);
    std::string error;
    EXPECT_FALSE(SongSynth::WriteOgg(folder / "x.ogg", spec, &error));
    EXPECT_FALSE(error.empty());
    spec.m_Channels = 2;
    spec.m_SampleRate = 100;
    EXPECT_FALSE(SongSynth::IsValid(spec, nullptr));
    EXPECT_TRUE(SongSynth::Render16(spec).empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "x.ogg"));
}

TEST(SongSynth, DrumsAndBassCanStayLoudInEverySection)
{
    // Sections last 16 beats (8 s at 120 BPM); each one's loudness, with one
    // arrangement throughout, stays near the loudest.
    long const rate = 8000;
    // Six 8 s sections of 8000 Hz mono, 384000 frames in all; each section's energy is its sum of
    // squared samples from one second (rate frames) after its start to its end, and every section
    // must reach 60 % of the loudest.
    SongSynth::SongSpec spec = MakeSpec(Content::Piece, static_cast<int>(rate), 1, rate * 8 * 6);
    spec.m_DrumsAndBass = 1.0;
    std::vector<std::int16_t> const loud = SongSynth::Render16(spec);
    ASSERT_EQ(loud.size(), static_cast<std::size_t>(rate * 8 * 6));
    std::vector<double> energy;
    for (long section = 0; section < 6; ++section)
    {
        double sum = 0.0;
        // From the second beat on: the first glides from the previous section.
        for (long i = section * 8 * rate + rate; i < (section + 1) * 8 * rate; ++i)
            sum += static_cast<double>(loud[static_cast<std::size_t>(i)]) * loud[static_cast<std::size_t>(i)];
        energy.push_back(sum);
    }
    double const top = *std::max_element(energy.begin(), energy.end());
    for (double e : energy)
        EXPECT_GT(e, 0.6 * top);
    // A level of its own names its own song; the usual piece keeps its name.
    SongSynth::SongSpec usual = spec;
    // Only m_DrumsAndBass differs between the two specs, yet their names must; levels below 0 or
    // above 1 are invalid.
    usual.m_DrumsAndBass = 0.0;
    EXPECT_NE(SongSynth::GetReferenceName(spec), SongSynth::GetReferenceName(usual));
    for (double bad : {-0.1, 1.5})
    {
        spec.m_DrumsAndBass = bad;
        EXPECT_FALSE(SongSynth::IsValid(spec, nullptr)) << bad;
    }
}

// sonavex-songsynth, run as a user runs it.
TEST(SongSynthTool, WritesTheSongItIsAskedFor)
{
    TempDir folder;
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

    // Status 1 for nine channels or an output folder that does not exist, 2 for an unknown content
    // or no output path at all; no refused run leaves x.ogg behind.
    EXPECT_EQ(RunCommand("./sonavex-songsynth --channels 9 " + Quote(folder / "x.ogg")).m_Status, 1);
    EXPECT_EQ(RunCommand("./sonavex-songsynth --content noise " + Quote(folder / "x.ogg")).m_Status, 2);
    EXPECT_EQ(RunCommand("./sonavex-songsynth " + Quote(folder / "no/such/folder.ogg")).m_Status, 1);
    EXPECT_EQ(RunCommand("./sonavex-songsynth").m_Status, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.ogg"));
}

// The FLAC and MP3 writers: the ending picks the format, and what a format
// cannot hold is refused without a file.
TEST(SongSynth, FlacAndMp3CopiesAndTheirLimits)
{
    TempDir folder;
    SongSynth::SongSpec spec = MakeSpec(Content::Piece, 22050, 2, 22050);
    std::string error;
    // The ending picks the writer in either case; FLAC takes 1, 2 or 6 channels at 8, 16 or 24
    // bits, while six-channel or 96000 Hz MP3, a .wav ending and 7-bit FLAC are refused.
    struct Case
    {
        char const* m_Name;
        int m_Channels;
        int m_FlacBits;
        int m_Rate;
        char const* m_Magic; // the file's first bytes, or null when refused
    } const cases[] = {
        {"a.flac", 2, 16, 22050, "fLaC"},    {"b.FLAC", 1, 24, 44100, "fLaC"},
        {"c.flac", 6, 8, 48000, "fLaC"},     {"d.mp3", 2, 16, 22050, "\xFF\xF3"},
        {"e.mp3", 1, 16, 44100, "\xFF\xFB"}, {"f.mp3", 6, 16, 44100, nullptr},
        {"g.mp3", 2, 16, 96000, nullptr},    {"h.wav", 2, 16, 44100, nullptr},
        {"i.flac", 2, 7, 44100, nullptr},
    };
    for (Case const& c : cases)
    {
        spec.m_Channels = c.m_Channels;
        spec.m_FlacBits = c.m_FlacBits;
        spec.m_SampleRate = c.m_Rate;
        std::string const path = folder / c.m_Name;
        bool const written = SongSynth::WriteSong(path, spec, &error);
        // Written must mean both a true return and an existing file; 'error' is printed to explain
        // an unexpected result.
        EXPECT_EQ(written, c.m_Magic != nullptr) << c.m_Name << ": " << error;
        EXPECT_EQ(std::filesystem::exists(path), written) << c.m_Name;
        if (written && c.m_Magic)
        {
            std::vector<unsigned char> const bytes = ReadBytes(path);
            std::string const magic = c.m_Magic;
            ASSERT_GE(bytes.size(), magic.size()) << c.m_Name;
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(magic.size())), magic)
                << c.m_Name;
        }
    }
}
