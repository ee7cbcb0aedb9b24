/*
 * Checks the 16.16 fixed-point type Fixed, whose raw 32-bit value is the number times 65536, along
 * with its free divide fpdiv and the Fixed constants that MathT exposes. The checks cover
 * conversions, wrapping arithmetic, multiply and divide rounding, square root, the trigonometric
 * lookup tables, ArcTan2, and Exp, Log and Power. Division is tested against a 64-bit integer
 * reference over chosen extremes and random pairs. The tables are shared global state:
 * InitLookupTables must run before Sin, Cos, Tan, ArcSin or ArcCos, so those tests use the
 * FixedTables fixture, which builds the tables before each test and frees them after.
 */
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/MathT.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using Velmora::Fixed;
using Velmora::fpdiv;
using Velmora::I32;
using Velmora::I64;
using Velmora::U32;
using Velmora::U64;

namespace
{
// Wraps a raw bit pattern unscaled, so R(0x10000) is 1.0 and R(1) is the smallest step.
Fixed R(I32 raw)
{
    return Fixed::FromRaw(raw);
}

// Exact reference: (|a| << 16) / |b| in 64 bits, low 32 bits, sign by a XOR b.
I32 ReferenceDiv(I32 a, I32 b)
{
    // A zero divisor gives 0, the same result fpdiv gives, so the random sweeps can include it.
    if (b == 0)
        return 0;
    // Magnitudes are taken in 64-bit unsigned arithmetic so that INT_MIN's magnitude, 2^31, is
    // representable.
    U64 const ua = a < 0 ? U64(0) - U64(I64(a)) : U64(a);
    U64 const ub = b < 0 ? U64(0) - U64(I64(b)) : U64(b);
    // At most 2^31 << 16 = 2^47, so the shift cannot overflow; the cast then keeps only the low 32
    // bits, the same wrap fpdiv shows.
    U32 const q = static_cast<U32>((ua << 16) / ub);
    // (a ^ b) < 0 exactly when the signs differ; negating in unsigned avoids signed overflow. For
    // example, a = 0x10000 and b = INT_MIN give q = 2^32 / 2^31 = 2, which is returned as -2.
    return (a ^ b) < 0 ? static_cast<I32>(0u - q) : static_cast<I32>(q);
}

class FixedTables : public ::testing::Test
{
protected:
    void SetUp() override { Fixed::InitLookupTables(); }
    void TearDown() override { Fixed::ExitLookupTables(); }
};
} // namespace

TEST(Fixed, Conversions)
{
    struct Case
    {
        Fixed value;
        I32 raw;
    };
    // Integers are shifted left 16 bits and wrap, so 32768 lands on INT_MIN. Floats are scaled by
    // 65536 and truncated toward zero, for example 1/3 * 65536 = 21845.33 gives 0x5555.
    // Out-of-range floats saturate, and NaN gives 0.
    Case const cases[] = {
        {Fixed(3), 0x30000},
        {Fixed(-1), -0x10000},
        {Fixed(32767), 0x7FFF0000},
        {Fixed(32768), INT_MIN}, // wraps
        {Fixed(0.5f), 0x8000},
        {Fixed(-0.5f), -0x8000},
        {Fixed(1.0f / 3.0f), 0x5555},   // truncated, not rounded
        {Fixed(-1.0f / 3.0f), -0x5555}, // toward zero
        {Fixed(0.00001f), 0},           // below one raw unit
        {Fixed(-0.00001f), 0},          // toward zero, not -1
        {Fixed(1e10f), 0x7FFFFFFF},     // saturates
        {Fixed(-1e10f), INT_MIN},       // saturates
        {Fixed(std::nanf("")), 0},      // no value
        {Fixed(2.25), 0x24000},         // double goes through float
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.value.GetRaw(), c.raw);

    EXPECT_FLOAT_EQ(R(0x18000).ToFloat(), 1.5f);
    EXPECT_EQ(R(1).ToFloat(), 1.0f / 65536.0f);
    EXPECT_EQ(static_cast<float>(R(-0x8000)), -0.5f);
    // To int rounds toward minus infinity.
    EXPECT_EQ(R(0x18000).ToInt(), 1);
    EXPECT_EQ(R(-0x18000).ToInt(), -2);
    EXPECT_EQ(R(-1).ToInt(), -1);
    EXPECT_EQ(static_cast<int>(R(0xFFFF)), 0);

    Fixed f;
    EXPECT_EQ(f.GetRaw(), 0);
    f.SetRaw(1234);
    EXPECT_EQ(f.GetRaw(), 1234);
}

TEST(Fixed, Constants)
{
    struct Case
    {
        Fixed value;
        I32 raw;
    };
    // Each entry is the exact raw value that Fixed holds.
    Case const cases[] = {
        {Fixed::One, 65536},
        {Fixed::Zero, 0},
        {Fixed::Pi, 205887},
        {Fixed::TwoPi, 411774},
        {Fixed::Eps, 1},
        {Fixed::NormalMinLength, 0xFFC0},
        {Fixed::NormalMaxLength, 65600},
        {Fixed::RadToDeg, 3754936},
        {Fixed::DegToRad, 1143},
        {Fixed::LogE, 178145},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.value.GetRaw(), c.raw);
    // Each is the exact value times 65536, truncated.
    EXPECT_EQ(Fixed::Pi.GetRaw(), static_cast<I32>(M_PI * 65536.0));
    EXPECT_EQ(Fixed::DegToRad.GetRaw(), static_cast<I32>(M_PI / 180.0 * 65536.0));
    EXPECT_EQ(Fixed::RadToDeg.GetRaw(), static_cast<I32>(180.0 / M_PI * 65536.0));
    EXPECT_EQ(Fixed::LogE.GetRaw(), static_cast<I32>(M_E * 65536.0));
    // Max and Min are the whole-number range of the 16 integer bits, not Fixed values.
    EXPECT_EQ(Fixed::Max, 32767);
    EXPECT_EQ(Fixed::Min, -32768);
}

TEST(Fixed, MathTConstants)
{
    using Velmora::MathT;
    // MathT<Fixed> must forward Fixed's own constants unchanged.
    EXPECT_EQ(MathT<Fixed>::Pi, Fixed::Pi);
    EXPECT_EQ(MathT<Fixed>::Eps, Fixed::Eps);
    EXPECT_EQ(MathT<Fixed>::RadToDeg, Fixed::RadToDeg);
    EXPECT_EQ(MathT<Fixed>::NormalMinLength, Fixed::NormalMinLength);
    EXPECT_EQ(MathT<Fixed>::NormalMaxLength, Fixed::NormalMaxLength);

    struct Case
    {
        float value;
        U32 bits;
    };
    Case const cases[] = {
        {MathT<float>::Eps, 0x34000000u},
        {MathT<float>::NormalMinLength, 0x3F7FFFFCu},
        {MathT<float>::NormalMaxLength, 0x3F800002u},
        {MathT<float>::Pi, 0x40490FDBu},
        {MathT<float>::RadToDeg, 0x42652EE1u},
    };
    for (Case const& c : cases)
    {
        U32 bits;
        // The float constants are compared bit for bit through memcpy, so even a one-ulp
        // difference fails.
        std::memcpy(&bits, &c.value, sizeof bits);
        EXPECT_EQ(bits, c.bits) << c.value;
    }
}

TEST(Fixed, AdditionAndNegationWrap)
{
    // Raw addition and subtraction wrap in 32 bits, and negating INT_MIN leaves INT_MIN.
    EXPECT_EQ((R(INT_MAX) + R(1)).GetRaw(), INT_MIN);
    EXPECT_EQ((R(INT_MIN) - R(1)).GetRaw(), INT_MAX);
    EXPECT_EQ((-R(INT_MIN)).GetRaw(), INT_MIN);
    EXPECT_EQ((Fixed(2) - Fixed(5)).GetRaw(), -0x30000);

    Fixed a(1);
    a += Fixed(2);
    EXPECT_EQ(a, Fixed(3));
    a -= Fixed(0.5f);
    EXPECT_EQ(a.GetRaw(), 0x28000);
    // 2.5 * 2 = 5 exactly, and dividing by 2 returns raw 0x28000, which is 2.5.
    a *= Fixed(2);
    EXPECT_EQ(a, Fixed(5));
    a /= Fixed(2);
    EXPECT_EQ(a.GetRaw(), 0x28000);

    EXPECT_TRUE(Fixed(-1) < Fixed(0));
    EXPECT_TRUE(Fixed(1) >= Fixed(1));
    EXPECT_TRUE(R(1) > Fixed::Zero);
    EXPECT_TRUE(R(1) != Fixed::Zero);
    EXPECT_TRUE(Fixed(2) <= Fixed(2));
}

TEST(Fixed, MultiplyRoundsTowardMinusInfinity)
{
    struct Case
    {
        I32 a, b, expected;
    };
    // The 64-bit product is shifted right 16 bits arithmetically and then truncated to 32 bits.
    // For example -3 * 3 = -9, and -9 >> 16 = -1. Likewise 2^24 * 2^24 = 2^48, and 2^48 >> 16 =
    // 2^32, whose low 32 bits are 0.
    Case const cases[] = {
        {-1, 0x10000, -1},           // -1 raw * 1.0
        {-1, 0x8000, -1},            // -1 raw * 0.5 rounds down, not to 0
        {1, 0x8000, 0},              // 1 raw * 0.5
        {0x30000, 0x20000, 0x60000}, // 3 * 2
        {-0x30000, 0x8000, -0x18000},
        {0x1000000, 0x1000000, 0},      // 256 * 256: bits 16..47 of 2^48
        {0x1000000, 0x800000, INT_MIN}, // 256 * 128 = 32768 wraps
        {INT_MIN, INT_MIN, 0},          // 2^62 >> 16 = 2^46, low 32 bits 0
        {0x7FFFFFFF, 0x10000, 0x7FFFFFFF},
        {3, 3, 0},
        {-3, 3, -1},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ((R(c.a) * R(c.b)).GetRaw(), c.expected) << c.a << " * " << c.b;
        // The operator and the static MulRaw must agree for every case.
        EXPECT_EQ(Fixed::MulRaw(c.a, c.b), c.expected);
    }
}

TEST(Fixed, DivisionOperatorZeroDivisor)
{
    // The / operator maps any zero divisor to the largest positive raw value, whatever the
    // dividend's sign. fpdiv gives 0 instead, as the cases below show.
    EXPECT_EQ((Fixed(1) / Fixed(0)).GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ((Fixed(-1) / Fixed(0)).GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ((Fixed(0) / Fixed(0)).GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ((Fixed(1) / Fixed(3)).GetRaw(), 0x5555);
    EXPECT_EQ((Fixed(-3) / Fixed(2)).GetRaw(), -0x18000);
}

TEST(Fixed, FpdivExamples)
{
    struct Case
    {
        I32 a, b, expected;
    };
    // The dividend is scaled by 65536 before the integer divide. For example, 100 * 65536 / 7 =
    // 936228.57 truncates to 0xE4924.
    Case const cases[] = {
        {0x30000, 0x20000, 0x18000},
        {-0x30000, 0x20000, -0x18000},
        {0x10000, 0x30000, 0x5555},
        {100, 7, 0xE4924},
        {0x10000, 0, 0}, // fpdiv itself gives 0 for a zero divisor
        {-0x10000, 0, 0},
        {INT_MIN, 0, 0},
        {-3, 1, -0x30000},          // by raw 1: shifted left, sign kept
        {-0x12345, 1, -0x23450000}, // ... wrapping in 32 bits
        {INT_MIN, 1, 0},            // 2^31 << 16 keeps no low bits
        {INT_MIN, -1, 0},
        {5, 5 << 16, 1}, // small dividend, equal divisor: raw 1
        {-5, 5 << 16, -1},
        {5, (5 << 16) + 1, 0}, // larger divisor: 0
        {0, 12345, 0},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x10000},
        {INT_MIN, INT_MIN, 0x10000},
        {0x10000, INT_MIN, -2}, // 2^32 / 2^31, negated
        {1, 3, 0x5555},
        {-1, -3, 0x5555},
    };
    for (Case const& c : cases)
        EXPECT_EQ(fpdiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(Fixed, FpdivMatchesExactIntegerDivision)
{
    // A fixed seed makes every run draw the same pairs.
    std::mt19937 rng(20261213u);
    // Counting the powers of two and their neighbours for shifts 0 to 30, the list holds 143
    // values, and every ordered pair, 20449 in all, is checked.
    std::vector<I32> extremes = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0,       1, -1,  2,     -2,    3,
                                 -3,      0xFFFF,      0x10000, -0x10000,    0x10001, 7, 100, 65535, -65535};
    for (int s = 0; s < 31; ++s)
    {
        extremes.push_back(I32(1) << s);
        extremes.push_back(-(I32(1) << s));
        extremes.push_back((I32(1) << s) + 1);
        extremes.push_back((I32(1) << s) - 1);
    }
    auto check = [](I32 a, I32 b)
    { ASSERT_EQ(fpdiv(a, b), ReferenceDiv(a, b)) << "fpdiv(" << a << ", " << b << ")"; };
    for (I32 a : extremes)
    {
        for (I32 b : extremes)
            check(a, b);
    }

    auto randomBits = [&rng]()
    {
        // Values of every magnitude: a random word shifted right by 0..31.
        I32 v = static_cast<I32>(rng() >> (rng() % 32));
        return (rng() & 1) ? v : static_cast<I32>(0u - static_cast<U32>(v));
    };
    for (int i = 0; i < 200000; ++i)
    {
        check(static_cast<I32>(rng()), static_cast<I32>(rng())); // full range
        check(randomBits(), randomBits());                       // every size pairing
        // Small dividends against large divisors (the quotient 0 / 1 shortcut).
        I32 const small = static_cast<I32>(rng() % 0x10000) * ((rng() & 1) ? 1 : -1);
        // Setting bit 30 makes positive divisors at least 2^30, so a dividend under 2^16 in
        // magnitude gives a quotient of only a few raw units.
        I32 const large = static_cast<I32>(rng() | 0x40000000u);
        check(small, large);
        // Divisors at and next to |a| << 16, where the quotient is 1 raw or 0.
        I32 const half = static_cast<I32>(rng() % 0x8000);
        // With half = 5, edge is 327679, 327680 or 327681 against 5 << 16 = 327680, giving
        // quotients 1, 1 and 0.
        I32 const edge = half * 0x10000 + static_cast<I32>(rng() % 3) - 1;
        check((rng() & 1) ? half : -half, (rng() & 1) ? edge : -edge);
        // Powers of two as divisors.
        I32 const pow2 = I32(1) << (rng() % 31);
        check(static_cast<I32>(rng()), (rng() & 1) ? pow2 : -pow2);
        // INT_MIN is the one divisor whose magnitude, 2^31, does not fit in a positive I32.
        check(static_cast<I32>(rng()), INT_MIN);
    }
}

TEST(Fixed, AbsoluteAndClamp)
{
    EXPECT_EQ(Fixed::Absolute(Fixed(-5)), Fixed(5));
    EXPECT_EQ(Fixed::Absolute(Fixed(5)), Fixed(5));
    // Negating INT_MIN wraps back to itself, so its absolute value stays negative.
    EXPECT_EQ(Fixed::Absolute(R(INT_MIN)).GetRaw(), INT_MIN);

    struct Case
    {
        int x, lo, hi, expected;
    };
    // Clamp tests x < lo before x > hi. With lo = 3 and hi = 1, an x of 3 passes the first test
    // and fails the second, giving 1.
    Case const cases[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {10, 0, 10, 10}, {11, 0, 10, 10}, {0, 0, 10, 0}, // lo itself is inside
        {-5, 3, 1, 3},               // lo > hi: x < lo gives lo
        {2, 3, 1, 3},  {3, 3, 1, 1}, // ... otherwise hi
        {7, 3, 1, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Fixed::Clamp(Fixed(c.x), Fixed(c.lo), Fixed(c.hi)), Fixed(c.expected))
            << c.x << " in " << c.lo << ".." << c.hi;
}

TEST(Fixed, Sqrt)
{
    struct Case
    {
        I32 raw, expected;
    };
    // The result is the floor of sqrt(raw * 65536). For 2.0 that is sqrt(2^33) = 92681.9, giving
    // 92681. For raw 1 it is sqrt(65536) = 256.
    Case const cases[] = {
        {0x40000, 0x20000}, // 4.0 -> 2.0 exactly
        {0x20000, 92681},   // 2.0
        {-0x10000, 0},      // negative -> 0
        {INT_MIN, 0},       {0, 0},
        {1, 256},                                   // sqrt(2^16)
        {0x10000, 0x10000}, {0x7FFFFFFF, 11863283}, // floor(sqrt((2^31 - 1) * 2^16))
    };
    for (Case const& c : cases)
        EXPECT_EQ(Fixed::Sqrt(R(c.raw)).GetRaw(), c.expected) << c.raw;

    // Always the floor of the exact root of raw * 65536.
    std::mt19937 rng(7u);
    for (int i = 0; i < 100000; ++i)
    {
        // Shifting right by at least 1 keeps raw non-negative, so raw << 16 fits in 64 bits. The
        // two bounds r^2 <= radicand < (r + 1)^2 prove r is the floor.
        I32 const raw = static_cast<I32>(rng() >> (1 + rng() % 31));
        U64 const radicand = static_cast<U64>(raw) << 16;
        U64 const r = static_cast<U64>(Fixed::Sqrt(R(raw)).GetRaw());
        ASSERT_LE(r * r, radicand) << raw;
        ASSERT_GT((r + 1) * (r + 1), radicand) << raw;
    }
}

TEST_F(FixedTables, SinCosTableValues)
{
    struct Case
    {
        Fixed degrees;
        I32 sin, cos;
    };
    // Only whole degrees, wrapped into 0..359, index the 4096-entry table. 30 degrees picks entry
    // 341, which is why 30.99 and -330 give the same values.
    Case const cases[] = {
        {Fixed(0), 0, 65536},          {Fixed(30), 32738, 56772}, // table angle 29.97 degrees
        {Fixed(1), 1105, 65526},       {Fixed(90), 65536, 0},     {Fixed(180), 0, -65536},
        {Fixed(270), -65536, 0},       {Fixed(-90), -65536, 0}, // same as 270
        {Fixed(720.5f), 0, 65536},                              // same as 0
        {Fixed(30.99f), 32738, 56772},                          // the fraction is dropped
        {Fixed(-330), 32738, 56772},   {Fixed(360), 0, 65536},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(Fixed::Sin(c.degrees).GetRaw(), c.sin) << c.degrees.ToFloat();
        EXPECT_EQ(Fixed::Cos(c.degrees).GetRaw(), c.cos) << c.degrees.ToFloat();
    }
    // Extreme raw angles still land in the table.
    EXPECT_EQ(Fixed::Sin(R(INT_MIN)), Fixed::Sin(Fixed::FromRaw(INT_MIN % 0x1680000 + 0x1680000)));
    EXPECT_EQ(Fixed::Sin(R(INT_MAX)), Fixed::Sin(Fixed::FromRaw(INT_MAX % 0x1680000)));

    // Every sine entry is within a unit of the exact sine of its table angle.
    I32 const* table = Fixed::GetSinTable();
    for (int i = 0; i < Fixed::LookupTableSize; ++i)
        ASSERT_NEAR(table[i], std::sin(i * 2.0 * M_PI / 4096.0) * 65536.0, 2.0) << i;
    // The quarter and half entries of the cosine table must be exactly 0 and -1.0.
    EXPECT_EQ(Fixed::GetCosTable()[1024], 0);
    EXPECT_EQ(Fixed::GetCosTable()[2048], -65536);
}

TEST_F(FixedTables, Tan)
{
    EXPECT_EQ(Fixed::Tan(Fixed(0)).GetRaw(), 0);
    EXPECT_EQ(Fixed::Tan(Fixed(45)).GetRaw(), 0x10000);
    // At 90 and 270 degrees the cosine entry is 0, and Tan returns the largest positive raw value
    // for both signs of the sine.
    EXPECT_EQ(Fixed::Tan(Fixed(90)).GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ(Fixed::Tan(Fixed(270)).GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ(Fixed::Tan(Fixed(-90)).GetRaw(), 0x7FFFFFFF);
    // 60 degrees reads entry 682, and 682 * 360 / 4096 = 59.94140625 degrees.
    EXPECT_NEAR(Fixed::Tan(Fixed(60)).ToFloat(), std::tan(59.94140625 * M_PI / 180.0), 1e-3);
}

TEST(Fixed, LookupTableLifecycle)
{
    // The tables persist between tests, so this test first clears them to start from no tables.
    Fixed::ExitLookupTables();
    EXPECT_EQ(Fixed::GetSinTable(), nullptr);

    Fixed::InitLookupTables();
    I32 const* sinTable = Fixed::GetSinTable();
    ASSERT_NE(sinTable, nullptr);
    ASSERT_NE(Fixed::GetCosTable(), nullptr);
    ASSERT_NE(Fixed::GetArcSinTable(), nullptr);
    ASSERT_NE(Fixed::GetArcCosTable(), nullptr);
    EXPECT_EQ(Fixed::Sin(Fixed(90)).GetRaw(), 65536);

    // A second call refills the same tables.
    Fixed::InitLookupTables();
    // Calling InitLookupTables again fills the same storage rather than allocating new tables.
    EXPECT_EQ(Fixed::GetSinTable(), sinTable);
    EXPECT_EQ(Fixed::Sin(Fixed(30)).GetRaw(), 32738);

    Fixed::ExitLookupTables();
    EXPECT_EQ(Fixed::GetSinTable(), nullptr);
    EXPECT_EQ(Fixed::GetCosTable(), nullptr);
    EXPECT_EQ(Fixed::GetArcSinTable(), nullptr);
    EXPECT_EQ(Fixed::GetArcCosTable(), nullptr);
    Fixed::ExitLookupTables(); // harmless without tables
    EXPECT_EQ(Fixed::GetSinTable(), nullptr);
}

TEST(FixedDeathTest, SinWithoutTablesAsserts)
{
    Fixed::ExitLookupTables();
    // Run in a child process by gtest, Sin without tables must stop on an assertion whose message
    // names InitLookupTables.
    EXPECT_DEATH(Fixed::Sin(Fixed(30)), "InitLookupTables");
}

TEST(Fixed, ArcTan2)
{
    struct Case
    {
        float y, x, degrees;
    };
    // Results are in degrees within (-180, 180]. For example (0, -1) gives +180, and the third
    // quadrant gives negative angles.
    Case const cases[] = {
        {1, 0, 90.0f},
        {3, 4, 36.8699f},
        {0, -1, 180.0f},
        {-1, -1, -135.0f},
        {0, 1, 0.0f},
        {-1, 0, -90.0f},
        {1, 1, 45.0f},
        {1, -1, 135.0f},
        {-1, 1, -45.0f},
        {-3, -4, -143.1301f},
        {0.001f, 1000, 0.0000573f},
        {30000, 30000, 45.0f}, // large inputs do not wrap
        {-20000, 1, -89.9971f},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(Fixed::ArcTan2(Fixed(c.y), Fixed(c.x)).ToFloat(), c.degrees, 0.002f)
            << "(" << c.y << ", " << c.x << ")";
    // Straight up comes out a hair above 90, so the tight bound pins that exact table result.
    EXPECT_NEAR(Fixed::ArcTan2(Fixed(1), Fixed(0)).ToFloat(), 90.0002f, 0.00005f);
    EXPECT_EQ(Fixed::ArcTan2(Fixed(0), Fixed(0)), Fixed::Zero);
    // Extreme raw inputs neither wrap nor lose their quadrant.
    EXPECT_NEAR(Fixed::ArcTan2(R(INT_MIN), R(INT_MIN)).ToFloat(), -135.0f, 0.002f);
    EXPECT_NEAR(Fixed::ArcTan2(R(INT_MAX), R(INT_MIN)).ToFloat(), 135.0f, 0.002f);
    EXPECT_NEAR(Fixed::ArcTan2(R(0), R(INT_MIN)).ToFloat(), 180.0f, 0.002f);
    EXPECT_NEAR(Fixed::ArcTan2(R(INT_MIN), R(1)).ToFloat(), -90.0f, 0.002f);

    std::mt19937 rng(3u);
    std::uniform_real_distribution<float> range(-1000.0f, 1000.0f);
    for (int i = 0; i < 20000; ++i)
    {
        Fixed const y(range(rng));
        Fixed const x(range(rng));
        // Points too near the origin are skipped, because their angle rests on only a few raw
        // units.
        if (std::fabs(x.ToFloat()) + std::fabs(y.ToFloat()) < 0.01f)
            continue;
        double const expected = std::atan2(double(y.ToFloat()), double(x.ToFloat())) * 180.0 / M_PI;
        double diff = Fixed::ArcTan2(y, x).ToFloat() - expected;
        // Differences are folded into [-180, 180], so 180 against -180 counts as a match.
        if (diff > 180.0)
            diff -= 360.0;
        if (diff < -180.0)
            diff += 360.0;
        ASSERT_NEAR(diff, 0.0, 0.002) << "(" << y.ToFloat() << ", " << x.ToFloat() << ")";
    }
}

TEST(Fixed, ExpLogPower)
{
    EXPECT_EQ(Fixed::Exp(Fixed(0)), Fixed::One);
    EXPECT_NEAR(Fixed::Exp(Fixed(1)).ToFloat(), 2.7182818f, 0.001f);
    EXPECT_NEAR(Fixed::Exp(Fixed(-1)).ToFloat(), 0.3678794f, 0.001f);
    EXPECT_NEAR(Fixed::Exp(Fixed(2)).ToFloat(), 7.389056f, 0.01f);
    EXPECT_NEAR(Fixed::Exp(Fixed(0.5f)).ToFloat(), 1.6487213f, 0.001f);

    EXPECT_EQ(Fixed::Log(Fixed::One), Fixed::Zero);
    EXPECT_NEAR(Fixed::Log(Fixed::LogE).ToFloat(), 1.0f, 0.001f);
    float const inputs[] = {0.001f, 0.1f, 0.5f, 0.9f, 1.5f, 1.99f, 2.0f, 10.0f, 100.0f, 30000.0f};
    for (float x : inputs)
        EXPECT_NEAR(Fixed::Log(Fixed(x)).ToFloat(), std::log(Fixed(x).ToFloat()), 0.01f) << x;
    // No logarithm of zero or of a negative number: the most negative value.
    EXPECT_EQ(Fixed::Log(Fixed(0)).GetRaw(), INT_MIN);
    EXPECT_EQ(Fixed::Log(Fixed(-2)).GetRaw(), INT_MIN);
    // Exp undoes Log.
    for (float x : {0.25f, 1.0f, 3.0f, 7.0f})
        EXPECT_NEAR(Fixed::Exp(Fixed::Log(Fixed(x))).ToFloat(), x, x * 0.01f) << x;

    // A negative base works only with a whole exponent, whose parity sets the sign. A fractional
    // exponent of a negative base gives 0, 0^0 gives 1, and 0 to a negative power gives the
    // largest positive raw value.
    EXPECT_NEAR(Fixed::Power(Fixed(2), Fixed(10)).ToFloat(), 1024.0f, 2.0f);
    EXPECT_NEAR(Fixed::Power(Fixed(9), Fixed(0.5f)).ToFloat(), 3.0f, 0.01f);
    EXPECT_NEAR(Fixed::Power(Fixed(-2), Fixed(3)).ToFloat(), -8.0f, 0.02f);
    EXPECT_NEAR(Fixed::Power(Fixed(-2), Fixed(2)).ToFloat(), 4.0f, 0.02f);
    EXPECT_EQ(Fixed::Power(Fixed(-2), Fixed(0.5f)), Fixed::Zero);
    EXPECT_EQ(Fixed::Power(Fixed(0), Fixed(2)), Fixed::Zero);
    EXPECT_EQ(Fixed::Power(Fixed(0), Fixed(0)), Fixed::One);
    EXPECT_EQ(Fixed::Power(Fixed(0), Fixed(-1)).GetRaw(), 0x7FFFFFFF);
}

TEST_F(FixedTables, ArcSinArcCos)
{
    struct Case
    {
        float x, asinDeg, acosDeg;
    };
    // Inputs outside [-1, 1] are clamped, so 2 and -7 behave like 1 and -1.
    Case const cases[] = {
        {0.0f, 0.0f, 90.0f},     {1.0f, 90.0f, 0.0f},     {-1.0f, -90.0f, 180.0f},
        {0.5f, 30.0f, 60.0f},    {-0.5f, -30.0f, 120.0f}, {2.0f, 90.0f, 0.0f}, // clamped
        {-7.0f, -90.0f, 180.0f},
    };
    for (Case const& c : cases)
    {
        EXPECT_NEAR(Fixed::ArcSin(Fixed(c.x)).ToFloat(), c.asinDeg, 0.01f) << c.x;
        EXPECT_NEAR(Fixed::ArcCos(Fixed(c.x)).ToFloat(), c.acosDeg, 0.01f) << c.x;
    }
    EXPECT_EQ(Fixed::ArcSin(Fixed(0)).GetRaw(), 0);
    // Accurate to a small fraction of a degree except right next to +-1.
    for (int raw = -0x10000; raw <= 0x10000; raw += 97)
    {
        double const x = raw / 65536.0;
        // Near ±1 the arcsine is steep, so one raw unit of input moves the result much further,
        // and the tolerance widens to 0.6 degrees.
        double const tolerance = std::fabs(x) > 0.999 ? 0.6 : 0.02;
        ASSERT_NEAR(Fixed::ArcSin(R(raw)).ToFloat(), std::asin(x) * 180.0 / M_PI, tolerance) << x;
        ASSERT_NEAR(Fixed::ArcCos(R(raw)).ToFloat(), std::acos(x) * 180.0 / M_PI, tolerance) << x;
    }
}
