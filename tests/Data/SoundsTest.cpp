// The sound effects of ./Data/Sounds/: WAV files the mixer takes as they are
// (16-bit stereo at the output's 44100 Hz), short, quieter than the songs, and
// the pickup's notes climbing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/Support/TestSupport.h"

namespace
{
std::string const SoundsDir = "./Data/Sounds/";

struct Wav
{
    int m_Format = 0, m_Channels = 0, m_Rate = 0, m_Bits = 0;
    std::vector<std::int16_t> m_Left; // the first channel
};

std::uint32_t Read32(std::vector<unsigned char> const& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool ReadWav(std::string const& path, Wav& wav)
{
    std::vector<unsigned char> const b = TestSupport::ReadBytes(path);
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
        return false;
    wav.m_Format = b[20] | (b[21] << 8);
    wav.m_Channels = b[22] | (b[23] << 8);
    wav.m_Rate = static_cast<int>(Read32(b, 24));
    wav.m_Bits = b[34] | (b[35] << 8);
    if (std::string(b.begin() + 36, b.begin() + 40) != "data" || Read32(b, 40) != b.size() - 44 ||
        wav.m_Channels <= 0)
        return false;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2 * static_cast<std::size_t>(wav.m_Channels))
        wav.m_Left.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)));
    return true;
}

// The pitch of a tone's first 60 ms, from its upward zero crossings.
double Pitch(Wav const& wav)
{
    int crossings = 0;
    std::size_t const span = static_cast<std::size_t>(wav.m_Rate * 0.06);
    for (std::size_t i = 1; i < span && i < wav.m_Left.size(); ++i)
        crossings += wav.m_Left[i - 1] < 0 && wav.m_Left[i] >= 0;
    return crossings / 0.06;
}

TEST(SoundsTest, EveryEffectIsAShortQuietStereoWavAtTheOutputRate)
{
    char const* const names[] = {"mine.wav",    "shield.wav",  "perfect.wav", "move.wav",    "confirm.wav",
                                 "back.wav",    "pickup0.wav", "pickup1.wav", "pickup2.wav", "pickup3.wav",
                                 "pickup4.wav", "pickup5.wav", "pickup6.wav", "pickup7.wav"};
    for (char const* name : names)
    {
        SCOPED_TRACE(name);
        Wav wav;
        ASSERT_TRUE(ReadWav(SoundsDir + name, wav));
        EXPECT_EQ(wav.m_Format, 1);
        EXPECT_EQ(wav.m_Channels, 2);
        EXPECT_EQ(wav.m_Rate, 44100);
        EXPECT_EQ(wav.m_Bits, 16);
        EXPECT_GT(wav.m_Left.size(), 0u);
        EXPECT_LT(wav.m_Left.size(), 44100u / 2) << "half a second or more";
        int peak = 0;
        for (std::int16_t v : wav.m_Left)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Heard, and at most -13 dBFS: the synthesised songs peak near -3 dBFS.
        EXPECT_GT(peak, 1000);
        EXPECT_LE(peak, 7340);
        // No click at the end.
        EXPECT_LT(std::abs(static_cast<int>(wav.m_Left.back())), 100);
    }
}

TEST(SoundsTest, ThePickupsClimbTheMajorScaleFromC6)
{
    // C6 D6 E6 F6 G6 A6 B6 C7.
    double const notes[] = {1046.5, 1174.7, 1318.5, 1396.9, 1568.0, 1760.0, 1975.5, 2093.0};
    for (int step = 0; step < 8; ++step)
    {
        Wav wav;
        ASSERT_TRUE(ReadWav(SoundsDir + "pickup" + std::to_string(step) + ".wav", wav));
        // Within half a semitone (3 %), counting whole periods in 60 ms.
        EXPECT_NEAR(Pitch(wav), notes[step], notes[step] * 0.03) << "step " << step;
    }
}
} // namespace
