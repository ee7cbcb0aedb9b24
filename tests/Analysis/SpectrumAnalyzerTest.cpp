#include "Analysis/SpectrumAnalyzer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SongSynth.h"

namespace
{
// One analyser block (1024 values) of a synthesised tone, exactly periodic on 'bin'.
std::vector<Velmora::I16> ToneBlock(int channels, double bin, double amplitude = 0.5)
{
    SongSynth::SongSpec spec;
    spec.m_Content = SongSynth::Content::Tone;
    spec.m_Channels = channels;
    spec.m_SampleRate = 44100;
    spec.m_Frames = 1024 / channels;
    spec.m_ToneBin = bin;
    spec.m_ToneAmplitude = amplitude;
    std::vector<std::int16_t> samples = SongSynth::Render16(spec);
    return std::vector<Velmora::I16>(samples.begin(), samples.end());
}

std::unique_ptr<SpectrumAnalyzer> MakeAnalyzer(int rate, int channels)
{
    auto analyzer = std::make_unique<SpectrumAnalyzer>();
    analyzer->Init(rate, channels);
    return analyzer;
}
} // namespace

TEST(SpectrumAnalyzer, BandTableComesOutOfTheSinglePrecisionSeries)
{
    EXPECT_EQ(SpectrumAnalyzer::GetBand(0).m_Start, 4);
    EXPECT_EQ(SpectrumAnalyzer::GetBand(0).m_End, 22);
    EXPECT_EQ(SpectrumAnalyzer::GetBand(1).m_Start, 22);
    EXPECT_EQ(SpectrumAnalyzer::GetBand(1).m_End, 106);
    EXPECT_EQ(SpectrumAnalyzer::GetBand(2).m_Start, 106);
    // 512 in exact arithmetic; single precision gives 511.9999.
    EXPECT_EQ(SpectrumAnalyzer::GetBand(2).m_End, 511);
}

TEST(SpectrumAnalyzer, InitSetsBlockDurationAndHammingWindowOverBins)
{
    auto stereo = MakeAnalyzer(44100, 2);
    EXPECT_FLOAT_EQ(stereo->GetBlockDuration(), 1024.0f / 88200.0f);
    EXPECT_EQ(stereo->GetTime(), 0.0f);
    auto mono = MakeAnalyzer(22050, 1);
    EXPECT_FLOAT_EQ(mono->GetBlockDuration(), 1024.0f / 22050.0f);

    EXPECT_NEAR(stereo->GetWindow(0), 0.08f, 1e-6f);
    EXPECT_NEAR(stereo->GetWindow(511), 0.08f, 1e-5f);
    EXPECT_NEAR(stereo->GetWindow(255), 1.0f, 1e-4f);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(stereo->GetWindow(k), stereo->GetWindow(511 - k), 1e-5f) << k;
}

TEST(SpectrumAnalyzer, SilenceGivesExactlyZeroLevels)
{
    auto analyzer = MakeAnalyzer(44100, 2);
    std::vector<Velmora::I16> silence(1024, 0);
    analyzer->ProcessBlock(silence.data(), 2048);
    for (int b = 0; b < SpectrumAnalyzer::BandCount; ++b)
        EXPECT_EQ(analyzer->GetBandLevel(b), 0.0f) << b;
    EXPECT_FLOAT_EQ(analyzer->GetTime(), 1024.0f / 88200.0f);
}

TEST(SpectrumAnalyzer, OutputIsTheTransformDividedBy1024)
{
    // A constant block puts everything into bin 0: 1024 * v / 1024 = v.
    auto analyzer = MakeAnalyzer(44100, 1);
    std::vector<Velmora::I16> constant(1024, 1000);
    analyzer->ProcessBlock(constant.data(), 2048);
    EXPECT_NEAR(analyzer->GetFftOut()[0].r, 1000, 1);
    EXPECT_NEAR(analyzer->GetFftOut()[0].i, 0, 1);
    // Bin 0 belongs to no band.
    for (int b = 0; b < SpectrumAnalyzer::BandCount; ++b)
        EXPECT_LT(analyzer->GetBandLevel(b), 0.05f) << b;
}

TEST(SpectrumAnalyzer, OnlyFullBlocksAreMeasured)
{
    auto analyzer = MakeAnalyzer(44100, 2);
    std::vector<Velmora::I16> tone = ToneBlock(2, 300);
    analyzer->ProcessBlock(tone.data(), 2046);
    EXPECT_EQ(analyzer->GetTime(), 0.0f);
    EXPECT_EQ(analyzer->GetBandLevel(2), 0.0f);
    analyzer->ProcessBlock(tone.data(), 2048);
    EXPECT_GT(analyzer->GetBandLevel(2), 0.0f);
    EXPECT_GT(analyzer->GetTime(), 0.0f);
}

struct ToneCase
{
    int m_Channels;
    int m_Bin;
    int m_RaisedBand; // -1: none
};

void PrintTo(ToneCase const& c, std::ostream* out)
{
    *out << c.m_Channels << " channel(s), bin " << c.m_Bin << ", band " << c.m_RaisedBand;
}

class SpectrumAnalyzerTone : public testing::TestWithParam<ToneCase>
{
};

// A tone on bin 300 lies in the high band; bin 2 lies below the low band and
// bin 511 above the high band (which ends at 511, exclusive), so they raise none.
// The interleaved channels of a stereo block are one sequence to the transform.
TEST_P(SpectrumAnalyzerTone, RaisesOnlyItsBand)
{
    ToneCase const c = GetParam();
    auto analyzer = MakeAnalyzer(44100, c.m_Channels);
    std::vector<Velmora::I16> tone = ToneBlock(c.m_Channels, c.m_Bin);
    analyzer->ProcessBlock(tone.data(), 2048);

    // A tone of amplitude A on one bin has magnitude A/2 after the 1/1024 scaling;
    // its band level is that times the bin's weight over the band's width.
    float const amplitude = 0.5f * 32767.0f;
    for (int b = 0; b < SpectrumAnalyzer::BandCount; ++b)
    {
        SpectrumBand const& band = SpectrumAnalyzer::GetBand(b);
        float const level = analyzer->GetBandLevel(b);
        if (b == c.m_RaisedBand)
        {
            float const expected = amplitude / 2.0f * analyzer->GetWindow(c.m_Bin) /
                                   static_cast<float>(band.m_End - band.m_Start);
            EXPECT_NEAR(level, expected, expected * 0.01f) << "band " << b;
        }
        else
        {
            // Only the rounding of the fixed-point stages is left.
            EXPECT_LT(level, 0.5f) << "band " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bins, SpectrumAnalyzerTone,
                         testing::Values(ToneCase{1, 300, 2}, ToneCase{2, 300, 2}, ToneCase{1, 2, -1},
                                         ToneCase{2, 2, -1}, ToneCase{1, 511, -1}, ToneCase{2, 511, -1},
                                         ToneCase{1, 10, 0}, ToneCase{2, 50, 1}, ToneCase{1, 510, 2}));

TEST(SpectrumAnalyzer, TimeIsTheSumOfBlockDurations)
{
    auto analyzer = MakeAnalyzer(22050, 1);
    std::vector<Velmora::I16> silence(1024, 0);
    float expected = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        analyzer->ProcessBlock(silence.data(), 2048);
        expected += 1024.0f / 22050.0f;
    }
    EXPECT_EQ(analyzer->GetTime(), expected);
}

TEST(SpectrumAnalyzer, InitAgainStartsOver)
{
    auto analyzer = MakeAnalyzer(44100, 2);
    std::vector<Velmora::I16> tone = ToneBlock(2, 300);
    analyzer->ProcessBlock(tone.data(), 2048);
    analyzer->Init(22050, 1);
    EXPECT_EQ(analyzer->GetTime(), 0.0f);
    EXPECT_EQ(analyzer->GetBandLevel(2), 0.0f);
    analyzer->ProcessBlock(tone.data(), 2048);
    EXPECT_GT(analyzer->GetBandLevel(2), 1.0f);
}

// The analysis takes the root of each bin's power without the C library: the
// integer root must be the single-precision sqrtf of the power made a float,
// bit for bit: around every power of two, where the float rounds, and across
// the whole range. (Checked once for all 2^31 powers; here a sample.)
TEST(SpectrumAnalyzer, RootOfPowerIsSqrtfOfThePowerBitForBit)
{
    auto bitsOf = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof(b));
        return b;
    };
    std::vector<std::uint32_t> powers;
    for (std::uint32_t p = 0; p < (1u << 16); ++p)
        powers.push_back(p);
    for (int bit = 16; bit < 31; ++bit)
        for (std::uint32_t d = 0; d < 8; ++d)
        {
            powers.push_back((1u << bit) + d);
            powers.push_back((1u << bit) - 1 - d);
            // Halfway between two floats: rounding ties go to even.
            if (bit > 24)
                powers.push_back((1u << bit) + (1u << (bit - 24)) * (2 * d + 1));
        }
    for (std::uint32_t root = 46000; root < 46341; ++root)
    {
        powers.push_back(root * root);
        powers.push_back(root * root - 1);
    }
    for (std::uint64_t p = 1u << 16; p < (1ull << 31); p += 9973)
        powers.push_back(static_cast<std::uint32_t>(p));
    powers.push_back(0x7fffffffu);
    int wrong = 0;
    for (std::uint32_t p : powers)
    {
        float const expected = std::sqrt(static_cast<float>(p));
        if (bitsOf(SpectrumAnalyzer::RootOfPower(p)) != bitsOf(expected) && ++wrong <= 5)
            ADD_FAILURE() << p << ": " << SpectrumAnalyzer::RootOfPower(p) << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0);
}
