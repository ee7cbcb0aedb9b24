#include "Velmora/Math/Smooth.h"

#include <gtest/gtest.h>

using namespace Velmora;

namespace
{
Fixed R(I32 raw)
{
    return Fixed::FromRaw(raw);
}
// The filter's arithmetic written out on raw words.
I32 Ninth(I32 sumRaw)
{
    return Fixed::MulRaw(sumRaw, 7281);
}
} // namespace

TEST(Smooth, StraightLineStaysStraight)
{
    Array<Vector3> line;
    Array<Vector3f> linef;
    for (int i = 0; i < 20; ++i)
    {
        line.push_back(Vector3(Fixed(i), Fixed(2 * i), Fixed(-i)));
        linef.push_back(Vector3f(float(i), float(2 * i), float(-i)));
    }
    Array<Vector3> const before = line;
    Smooth(line, 3);
    Smooth(linef, 3);
    for (size_t i = 0; i < line.size(); ++i)
    {
        // 1/9 is rounded down to raw 7281, so each pass loses about 1e-4 relative.
        float const tolerance = 0.0005f * float(i) * 3.0f + 0.0001f;
        EXPECT_NEAR(line[i].x.ToFloat(), before[i].x.ToFloat(), tolerance) << i;
        EXPECT_NEAR(line[i].y.ToFloat(), before[i].y.ToFloat(), 2 * tolerance) << i;
        EXPECT_NEAR(linef[i].x, float(i), 1e-4f) << i;
        EXPECT_NEAR(linef[i].z, -float(i), 1e-4f) << i;
    }
    // The end points are never touched.
    EXPECT_EQ(line[0], before[0]);
    EXPECT_EQ(line[1], before[1]);
    EXPECT_EQ(line[18], before[18]);
    EXPECT_EQ(line[19], before[19]);
}

TEST(Smooth, ShortArraysAndNoPasses)
{
    for (size_t count = 0; count <= 4; ++count)
    {
        Array<Vector3> pts;
        for (size_t i = 0; i < count; ++i)
            pts.push_back(Vector3(Fixed(int(i * i)), Fixed(7), Fixed(int(i) * -3)));
        Array<Vector3> const before = pts;
        Smooth(pts, 5);
        EXPECT_EQ(pts, before) << count;
        Array<Vector3f> ptsf(count, Vector3f(1, 2, 3));
        if (count > 0)
            ptsf[0] = Vector3f(9, 9, 9);
        Array<Vector3f> const beforef = ptsf;
        Smooth(ptsf, 5);
        EXPECT_EQ(ptsf, beforef) << count;
    }
    Array<Vector3> pts(8, Vector3(1, 1, 1));
    pts[4] = Vector3(9, 9, 9);
    Array<Vector3> const before = pts;
    Smooth(pts, 0);
    EXPECT_EQ(pts, before);
    Smooth(pts, -2);
    EXPECT_EQ(pts, before);
}

TEST(Smooth, FivePointsChangeOnlyTheMiddle)
{
    Array<Vector3> pts = {Vector3(0, 1, 0), Vector3(0, 2, 0), Vector3(9, 3, 0), Vector3(0, 4, 0),
                          Vector3(0, 5, 0)};
    Array<Vector3> const before = pts;
    Smooth(pts, 1);
    EXPECT_EQ(pts[0], before[0]);
    EXPECT_EQ(pts[1], before[1]);
    EXPECT_EQ(pts[3], before[3]);
    EXPECT_EQ(pts[4], before[4]);
    // x: 3 * 9.0 = 27.0, times raw 7281. y: 1 + 4 + 9 + 8 + 5 = 27.0 too.
    EXPECT_EQ(pts[2].x.GetRaw(), Ninth(27 << 16));
    EXPECT_EQ(pts[2].x.GetRaw(), 196587);
    EXPECT_EQ(pts[2].y.GetRaw(), 196587);
    EXPECT_EQ(pts[2].z.GetRaw(), 0);
}

TEST(Smooth, WorksInPlace)
{
    // Point 3 sees point 2 as already smoothed in this pass.
    Array<Vector3> pts(6, Vector3(0, 0, 0));
    pts[2].x = Fixed(9);
    Smooth(pts, 1);
    I32 const p2 = Ninth(27 << 16);
    EXPECT_EQ(pts[2].x.GetRaw(), p2);
    EXPECT_EQ(pts[3].x.GetRaw(), Ninth(Fixed::MulRaw(p2, 2 << 16)));
    EXPECT_EQ(pts[3].x.GetRaw(), 43681);
    EXPECT_EQ(pts[5].x, Fixed(0));

    Array<Vector3f> ptsf(6, Vector3f(0, 0, 0));
    ptsf[2].x = 9.0f;
    Smooth(ptsf, 1);
    float const f2 = 27.0f * 0.11111111f;
    EXPECT_EQ(ptsf[2].x, f2);
    EXPECT_EQ(ptsf[3].x, (2.0f * f2) * 0.11111111f);

    // Two passes differ from one.
    Array<Vector3> twice(6, Vector3(0, 0, 0));
    twice[2].x = Fixed(9);
    Smooth(twice, 2);
    EXPECT_NE(twice[2].x, pts[2].x);
}

TEST(Smooth, FloatSumOrder)
{
    // ((2 p1 + p0) + 3 p2) + 2 p3 + p4: the large terms cancel first, so the
    // small middle value survives. Summing 3 p2 into a large term first would
    // lose it.
    Array<Vector3f> pts = {Vector3f(1e8f, 0, 0), Vector3f(-0.5e8f, 0, 0), Vector3f(1.0f, 0, 0),
                           Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    Smooth(pts, 1);
    EXPECT_EQ(pts[2].x, 3.0f * 0.11111111f);
    EXPECT_NE(pts[2].x, 0.0f);
}

TEST(Smooth, FixedWeightsUseFixedMultiplies)
{
    // Raw values where 2 and 3 as fixed multiplies are exact but 1/9 rounds down.
    Array<Vector3> pts = {Vector3(R(1), R(0), R(0)), Vector3(R(-1), R(0), R(0)), Vector3(R(5), R(0), R(0)),
                          Vector3(R(-1), R(0), R(0)), Vector3(R(1), R(0), R(0))};
    Smooth(pts, 1);
    // Sum = 1 - 2 + 15 - 2 + 1 = 13 raw; 13 * 7281 >> 16 = 1 raw.
    EXPECT_EQ(pts[2].x.GetRaw(), 1);
    Array<Vector3> neg = {Vector3(R(0), R(0), R(0)), Vector3(R(0), R(0), R(0)), Vector3(R(-1), R(0), R(0)),
                          Vector3(R(0), R(0), R(0)), Vector3(R(0), R(0), R(0))};
    Smooth(neg, 1);
    EXPECT_EQ(neg[2].x.GetRaw(), -1); // -3 raw * 1/9 rounds toward minus infinity
}

TEST(Smooth, SmoothNNormalises)
{
    Array<Vector3f> normals;
    for (int i = 0; i < 10; ++i)
        normals.push_back(Vector3f(0.1f * float(i), 1.0f, 0.0f).Normalized());
    SmoothN(normals, 2);
    for (Vector3f const& n : normals)
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    // Unit vectors at the ends stay as they were.
    EXPECT_EQ(normals[0], Vector3f(0, 1, 0));

    Array<Vector3> fixedNormals(7, Vector3(Fixed(3), Fixed(0), Fixed(4)));
    SmoothN(fixedNormals, 1);
    for (Vector3 const& n : fixedNormals)
        EXPECT_NEAR(n.LengthSquared().ToFloat(), 1.0f, 0.002f);
}
