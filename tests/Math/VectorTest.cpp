#include "Velmora/Math/Vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace Velmora;

namespace
{
Fixed R(I32 raw)
{
    return Fixed::FromRaw(raw);
}
Vector3 RV(I32 x, I32 y, I32 z)
{
    return Vector3(R(x), R(y), R(z));
}
} // namespace

TEST(Vector, DirectionConstants)
{
    struct Case
    {
        Vector3 value;
        int x, y, z;
    };
    Case const fixedCases[] = {
        {Vector3::Zero, 0, 0, 0},     {Vector3::One, 1, 1, 1},   {Vector3::Up, 0, 1, 0},
        {Vector3::Right, 1, 0, 0},    {Vector3::Left, -1, 0, 0}, {Vector3::Forward, 0, 0, -1},
        {Vector3::Backward, 0, 0, 1},
    };
    for (Case const& c : fixedCases)
        EXPECT_EQ(c.value, Vector3(Fixed(c.x), Fixed(c.y), Fixed(c.z)));
    EXPECT_EQ(Vector3f::Zero, Vector3f(0, 0, 0));
    EXPECT_EQ(Vector3f::Up, Vector3f(0, 1, 0));
    EXPECT_EQ(Vector3f::Right, Vector3f(1, 0, 0));
    EXPECT_EQ(Vector3f::Forward, Vector3f(0, 0, -1));
    // Right-handed: x cross y is z (towards the viewer, against the view direction).
    EXPECT_EQ(Vector3::Right.Cross(Vector3::Up), Vector3::Backward);
    EXPECT_EQ(Vector3f::Right.Cross(Vector3f::Up), Vector3f(0, 0, 1));
}

TEST(Vector, ComponentOperators)
{
    Vector3 a(1, 2, 3);
    Vector3 const b(Fixed(0.5f), Fixed(-1), Fixed(4));
    EXPECT_EQ(a + b, Vector3(Fixed(1.5f), Fixed(1), Fixed(7)));
    EXPECT_EQ(a - b, Vector3(Fixed(0.5f), Fixed(3), Fixed(-1)));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_EQ(a * Fixed(2), Vector3(2, 4, 6));
    EXPECT_EQ(Fixed(2) * a, Vector3(2, 4, 6));
    EXPECT_EQ(a / Fixed(2), Vector3(Fixed(0.5f), Fixed(1), Fixed(1.5f)));
    EXPECT_EQ(a / Fixed(0), RV(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF));
    a += b;
    a -= b;
    EXPECT_EQ(a, Vector3(1, 2, 3));
    a *= Fixed(3);
    a /= Fixed(3);
    EXPECT_EQ(a, Vector3(1, 2, 3));
    EXPECT_NE(a, b);
    // Components sit in order in memory.
    EXPECT_EQ(a.v()[2], Fixed(3));

    Vector2f p(1.0f, 2.0f);
    p += Vector2f(2.0f, 2.0f);
    EXPECT_EQ(p * 2.0f, Vector2f(6.0f, 8.0f));
    EXPECT_EQ(p.Dot(Vector2f(1.0f, -1.0f)), -1.0f);

    Vector4f colour(1.0f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(colour * 0.5f, Vector4f(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(colour.GetVector3(), Vector3f(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), Fixed(1)).Dot(Vector4(1, 1, 1, 1)), Fixed(7));
}

TEST(Vector, FixedProductsRoundEachTermSeparately)
{
    // Each product rounds toward minus infinity before the sum: three -1 raw
    // products add to -3 raw, where a rounded sum would give -1.
    EXPECT_EQ(RV(-1, -1, -1).Dot(Vector3(Fixed(0.5f), Fixed(0.5f), Fixed(0.5f))).GetRaw(), -3);
    EXPECT_EQ(RV(1, 1, 1).Dot(Vector3(Fixed(0.5f), Fixed(0.5f), Fixed(0.5f))).GetRaw(), 0);
    EXPECT_EQ(Vector3(1, 2, 3).Dot(Vector3(4, -5, 6)), Fixed(12));
    // Sums wrap in 32 bits.
    EXPECT_EQ(Vector3(32767, 1, 0).Dot(Vector3(1, 1, 0)).GetRaw(), INT_MIN);

    EXPECT_EQ(Vector3(1, 2, 3).Cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3));
    EXPECT_EQ(Vector3(1, 2, 3).DistanceSquared(Vector3(4, 6, 3)), Fixed(25));
    EXPECT_EQ(Vector3(1, 2, 3).Distance(Vector3(4, 6, 3)), Fixed(5));
    // Each square is its own fixed multiply: 3 * (1.5 raw)^2 -> 3 * 0 raw.
    EXPECT_EQ(RV(0, 0, 0).DistanceSquared(RV(1, 1, 1)).GetRaw(), 0);
}

TEST(Vector, FixedNormalize)
{
    struct Case
    {
        Vector3 in;
        Vector3 out;
    };
    Case const cases[] = {
        // 3-4-5: r = 5.0, k = fpdiv(1.0, 5.0) = raw 13107, components 3k and 4k.
        {Vector3(3, 4, 0), RV(39321, 52428, 0)},
        {Vector3(0, 0, -2), RV(0, 0, -65536)},
        // Squared length within 0.99902..1.00098: left exactly as it is.
        {RV(65520, 0, 0), RV(65520, 0, 0)},
        {RV(65560, 0, 0), RV(65560, 0, 0)},
        {RV(0, -65500, 1000), RV(0, -65500, 1000)},
        // A zero vector stays zero.
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
    };
    for (Case const& c : cases)
    {
        Vector3 v = c.in;
        v.Normalize();
        EXPECT_EQ(v, c.out) << c.in.x.GetRaw() << " " << c.in.y.GetRaw() << " " << c.in.z.GetRaw();
        EXPECT_EQ(c.in.Normalized(), c.out);
    }
    // Just outside the band it is rescaled.
    Vector3 v = RV(65700, 0, 0);
    v.Normalize();
    EXPECT_NE(v.x.GetRaw(), 65700);
    EXPECT_NEAR(v.x.GetRaw(), 65536, 2);

    Vector3 w(Fixed(1.5f), Fixed(-2.25f), Fixed(7));
    w.Normalize();
    EXPECT_NEAR(w.LengthSquared().ToFloat(), 1.0f, 0.001f);
}

TEST(Vector, FloatNormalizeAndDistance)
{
    Vector3f v(3.0f, 4.0f, 0.0f);
    Vector3f const n = v.Normalized();
    EXPECT_EQ(v, Vector3f(3.0f, 4.0f, 0.0f)); // the copy leaves the original alone
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    v.Normalize();
    EXPECT_EQ(v, n);

    // Within the band: unchanged bit for bit.
    Vector3f almost(1.0000001f, 0.0f, 0.0f);
    almost.Normalize();
    EXPECT_EQ(almost.x, 1.0000001f);

    // A zero vector stays zero rather than turning into NaN.
    Vector3f zero(0.0f, 0.0f, 0.0f);
    zero.Normalize();
    EXPECT_EQ(zero, Vector3f(0.0f, 0.0f, 0.0f));

    EXPECT_FLOAT_EQ(Vector3f(0, 0, 0).Distance(Vector3f(3, 4, 12)), 13.0f);
    EXPECT_FLOAT_EQ(Vector3f(1, 1, 1).DistanceSquared(Vector3f(2, 3, 4)), 14.0f);
    EXPECT_FLOAT_EQ(Vector3f(1, 2, 3).Dot(Vector3f(4, 5, 6)), 32.0f);
    EXPECT_EQ(Vector3f(1, 2, 3).Cross(Vector3f(4, 5, 6)), Vector3f(-3, 6, -3));
}
