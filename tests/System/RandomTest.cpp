/*
 * Checks the engine's Mersenne Twister functions and the Random wrapper draw for draw against
 * std::mt19937 and fixed expected outputs. Each test seeds the generator under test first, then
 * advances the reference in the same order as the calls under test, so one extra or missing draw
 * shifts every later comparison. The Random checks cover the 31-bit integer draw, 16.16
 * fixed-point values built from the closed [0, 1] real, and float draws quantised to 16.16.
 */
#include "Velmora/System/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace Velmora;

namespace
{
// std::mt19937 seeded with s is the reference's init_genrand(s) sequence.
I32 ReferenceRaw(std::mt19937& ref)
{
    // The closed-interval real word / (2^32 - 1) is scaled by 65536 and truncated, giving a raw
    // 16.16 value in 0..0x10000; only the all-ones word reaches 0x10000, which is why the upper
    // checks below are inclusive.
    double real1 = static_cast<double>(ref()) * (1.0 / 4294967295.0);
    return static_cast<I32>(real1 * 65536.0);
}

TEST(RandomTest, InitByArrayMatchesPublishedOutput)
{
    unsigned long key[4] = {0x123, 0x234, 0x345, 0x456};
    init_by_array(key, 4);
    const unsigned long first[10] = {1067595299ul, 955945823ul,  477289528ul, 4107218783ul, 4228976476ul,
                                     3344332714ul, 3355579695ul, 227628506ul, 810200273ul,  2591290167ul};
    for (unsigned long expected : first)
        EXPECT_EQ(genrand_int32(), expected);
    // Draws 10 to 999 are skipped so the three reals compared next are draws 1000 to 1002.
    for (int i = 10; i < 1000; ++i)
        genrand_int32();
    const double real2[3] = {0.76275443, 0.99000644, 0.98670464};
    for (double expected : real2)
        EXPECT_NEAR(genrand_real2(), expected, 0.5e-8);
}

TEST(RandomTest, InitGenrandMatchesStandardEngine)
{
    // Both extreme seeds, 0 and 0xFFFFFFFF, are included along with the standard engine's default
    // 5489.
    for (unsigned long seed : {0ul, 1ul, 5489ul, 19650218ul, 0xFFFFFFFFul})
    {
        SCOPED_TRACE(seed);
        init_genrand(seed);
        std::mt19937 ref(static_cast<std::mt19937::result_type>(seed));
        // Several state refills.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(genrand_int32(), ref()) << i;
    }
}

TEST(RandomTest, RealsMapTheSameWords)
{
    init_genrand(777);
    std::mt19937 ref(777);
    for (int i = 0; i < 1000; ++i)
    {
        // real1 divides by 2^32 - 1 and can reach 1.0, real2 divides by 2^32 and stays below 1,
        // and real3 adds 0.5 first so it never reaches 0 or 1.
        double w = static_cast<double>(ref());
        EXPECT_EQ(genrand_real1(), w / 4294967295.0);
        w = static_cast<double>(ref());
        double r2 = genrand_real2();
        EXPECT_EQ(r2, w / 4294967296.0);
        EXPECT_LT(r2, 1.0);
        w = static_cast<double>(ref());
        double r3 = genrand_real3();
        EXPECT_EQ(r3, (w + 0.5) / 4294967296.0);
        EXPECT_GT(r3, 0.0);
        EXPECT_LT(r3, 1.0);
        // res53 uses two words: the top 27 bits (>> 5) times 2^26 plus the top 26 bits (>> 6),
        // over 2^53.
        double a = static_cast<double>(ref() >> 5);
        double b = static_cast<double>(ref() >> 6);
        EXPECT_EQ(genrand_res53(), (a * 67108864.0 + b) / 9007199254740992.0);
        EXPECT_EQ(genrand_int31(), static_cast<long>(ref() >> 1));
    }
}

TEST(RandomTest, UnseededDrawsSeedWith5489)
{
    // A fresh process: nothing has drawn or seeded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death-test child starts with an untouched generator, so its draws show what an unseeded
    // Random gives; std::_Exit reports the result without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            std::mt19937 ref(5489);
            for (int i = 0; i < 1000; ++i)
                if (Random::GetI32() != static_cast<I32>(ref() >> 1))
                    std::_Exit(1);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Back in the parent, an explicit Seed(5489) must give the same stream, each value being the
    // word shifted right once.
    Random::Seed(5489);
    std::mt19937 ref(5489);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Random::GetI32(), static_cast<I32>(ref() >> 1));
}

TEST(RandomTest, GetI32IsNonNegative)
{
    // GetI32 matches the word shifted right once, so its sign bit is always clear.
    Random::Seed(99);
    for (int i = 0; i < 10000; ++i)
        ASSERT_GE(Random::GetI32(), 0);
}

TEST(RandomTest, GetFltIsRawOfReal1)
{
    Random::Seed(42);
    std::mt19937 ref(42);
    for (int i = 0; i < 10000; ++i)
    {
        I32 raw = Random::GetFlt().GetRaw();
        ASSERT_EQ(raw, ReferenceRaw(ref));
        ASSERT_GE(raw, 0);
        ASSERT_LE(raw, 0x10000);
    }
}

TEST(RandomTest, GetFltRangeScalesIn16Dot16)
{
    struct Range
    {
        I32 m_Min;
        I32 m_Max;
    };
    const Range ranges[] = {
        {0, 0x10000},
        {-3 * 0x10000, 5 * 0x10000},
        {7 * 0x10000, 7 * 0x10000},
        {5 * 0x10000, -5 * 0x10000},
        {-0x8000, -0x4000},
        {0, 1},
    };
    for (Range const& range : ranges)
    {
        SCOPED_TRACE(::testing::Message() << range.m_Min << ".." << range.m_Max);
        Random::Seed(1234);
        std::mt19937 ref(1234);
        // The span can be negative, as in 5 to -5, so the bounds are ordered only for the range
        // checks.
        I32 lo = std::min(range.m_Min, range.m_Max);
        I32 hi = std::max(range.m_Min, range.m_Max);
        for (int i = 0; i < 5000; ++i)
        {
            I32 r = ReferenceRaw(ref);
            // Expected is min + floor(raw * span / 65536); for example raw 32768 in the 5..-5 case
            // gives 327680 + floor(-327680) = 0, and the 7..7 case always gives 7.
            double scaled = std::floor(static_cast<double>(r) * (range.m_Max - range.m_Min) / 65536.0);
            I32 expected = range.m_Min + static_cast<I32>(scaled);
            I32 got = Random::GetFlt(Fixed::FromRaw(range.m_Min), Fixed::FromRaw(range.m_Max)).GetRaw();
            ASSERT_EQ(got, expected) << i;
            ASSERT_GE(got, lo);
            ASSERT_LE(got, hi);
        }
    }
}

TEST(RandomTest, GetF32IsQuantisedTo16Dot16)
{
    Random::Seed(5);
    std::mt19937 ref(5);
    for (int i = 0; i < 5000; ++i)
    {
        I32 r = ReferenceRaw(ref);
        float got = Random::GetF32(-2.5f, 2.5f);
        // s = -2.5 * 65536, f = 5 * 65536: every result is an exact raw value.
        I32 expected = -163840 + static_cast<I32>((static_cast<I64>(r) * 327680) >> 16);
        // The expected raw value is formed in 64 bits because raw 65536 times the span 327680
        // overflows an I32.
        ASSERT_EQ(got, static_cast<float>(expected) / 65536.0f) << i;
        ASSERT_GE(got, -2.5f);
        ASSERT_LE(got, 2.5f);
    }
    // The bounds are truncated to 16.16 first.
    Random::Seed(5);
    // 1.00001 * 65536 is about 65536.66, which truncates to raw 65536, so both bounds are exactly
    // 1.0 and every draw returns it.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Random::GetF32(1.00001f, 1.00001f), 1.0f);
    // Out of range bounds saturate instead of overflowing.
    EXPECT_EQ(Random::GetF32(-1e9f, -1e9f), -32768.0f);
}
} // namespace
