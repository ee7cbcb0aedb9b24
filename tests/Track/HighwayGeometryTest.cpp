#include "Velmora/Track/HighwayGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "TrackTestSupport.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Render/Render.h"

using namespace Velmora;
using TestSupport::CaptureLog;
using TrackTest::P;
using TrackTest::Track;

namespace
{
struct D3
{
    double x, y, z;
    D3 operator+(D3 const& b) const { return {x + b.x, y + b.y, z + b.z}; }
    D3 operator-(D3 const& b) const { return {x - b.x, y - b.y, z - b.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    D3 Unit() const { return *this * (1.0 / Length()); }
    D3 Cross(D3 const& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
};

double Deg(double a)
{
    return a * 3.14159265358979323846 / 180.0;
}

// The road worked out in double precision for tracks of at most four points,
// which no smoothing changes. Fixed and float results must stay close to it.
struct ReferenceRoad
{
    std::vector<D3> m_Centre, m_Surface, m_Side, m_Up, m_Vertices;
    std::vector<double> m_V;

    ReferenceRoad(Track const& track, double width)
    {
        std::size_t const n = track.m_Points.size();
        std::vector<D3> c(n);
        std::vector<double> m(n);
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {0, 0, 0}, big = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            c[i] = {track.m_Points[i].x.ToFloat(), track.m_Points[i].y.ToFloat(),
                    track.m_Points[i].z.ToFloat()};
            m[i] = c[i].Length();
            double const v[3] = {c[i].x, c[i].y, c[i].z};
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
            big = std::max(big, m[i]);
        }
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = lo[k] <= 0 ? 1.0 : lo[k];
            hi[k] = hi[k] <= 0 ? 1.0 : hi[k];
        }
        big = big == 0 ? 1.0 : big;
        double pitch = 0, yaw = 0;
        D3 position{0, 0, 8192};
        double length = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            double const step = c[i].x / hi[0] * 7.5 + 2.5;
            double const lift = step * (m[i] / big - 0.5) * 0.5;
            double const range = hi[2] - lo[2];
            pitch = std::clamp(pitch * 0.875 + (0.5 - m[i] / big) * 20.0, -60.0, 60.0);
            yaw = std::clamp(yaw * 0.875 + (range == 0 ? 0.0 : ((c[i].z - lo[2]) / range - 0.5) * 15.0),
                             -60.0, 60.0);
            D3 const direction{-std::cos(Deg(pitch)) * std::sin(Deg(yaw)), std::sin(Deg(pitch)),
                               -std::cos(Deg(pitch)) * std::cos(Deg(yaw))};
            D3 const next = position + direction.Unit() * step;
            D3 const tangent = (next - position).Unit();
            position = next;
            D3 const side = tangent.Cross({0, 1, 0}).Unit();
            D3 const up = side.Cross(tangent).Unit();
            m_Centre.push_back(position);
            m_Surface.push_back(position + up * lift);
            m_Side.push_back(side);
            m_Up.push_back(up);
            m_Vertices.push_back(m_Surface.back() - side * (0.8 * width));
            m_Vertices.push_back(m_Surface.back() + side * (0.8 * width));
            m_V.push_back(length);
            m_V.push_back(length);
            if (i > 0)
                length += (m_Surface[i] - m_Surface[i - 1]).Length() * 0.075;
        }
        if (n > 2)
        {
            m_V[0] = -(m_V[4] - m_V[2]);
            m_V[1] = -(m_V[5] - m_V[3]);
        }
    }
};

::testing::AssertionResult Near(Vector3T<Fixed> const& a, D3 const& b, double tolerance)
{
    double const d = std::max(
        {std::fabs(a.x.ToFloat() - b.x), std::fabs(a.y.ToFloat() - b.y), std::fabs(a.z.ToFloat() - b.z)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x.ToFloat() << ", " << a.y.ToFloat() << ", " << a.z.ToFloat() << ") vs (" << b.x
           << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(Vector3T<float> const& a, D3 const& b, double tolerance)
{
    return Near(Vector3T<Fixed>(Fixed(a.x), Fixed(a.y), Fixed(a.z)), b, tolerance);
}

Ptr<HighwayGeometry> Build(Track const& track)
{
    Ptr<HighwayGeometry> road = HighwayGeometry::Create();
    road->Construct(track.m_Points, track.m_Times);
    return road;
}

// n points, one every `spacing` seconds, all at the same level.
Track Regular(int n, float spacing)
{
    Track t;
    for (int i = 0; i < n; ++i)
    {
        t.m_Points.push_back(P(2, 3, 4));
        t.m_Times.push_back(Fixed(static_cast<float>(i) * spacing));
    }
    return t;
}
} // namespace

TEST(HighwayGeometry, CreateGivesTheDefaults)
{
    Ptr<HighwayGeometry> road = HighwayGeometry::Create();
    EXPECT_EQ(road->GetWidth(), Fixed(10));
    EXPECT_EQ(road->GetCurrentSecond(), -1);
    EXPECT_EQ(road->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(road->GetDuration(), Fixed(0));
    EXPECT_EQ(road->GetNumVertices(), 0);
    // A highway is a polygon geometry to the type test.
    EXPECT_TRUE(road->Is(PolygonGeometry::ID));
    EXPECT_NE(road->Cast<PolygonGeometry>(), nullptr);
    Vector3T<Fixed> a, b, c, d;
    EXPECT_FALSE(road->Eval(Fixed(0), a, b, c, d));
}

TEST(HighwayGeometry, WidthBelowOrAtZeroIsStoredAsOne)
{
    Ptr<HighwayGeometry> road = HighwayGeometry::Create();
    struct Case
    {
        float m_In, m_Stored;
    } const cases[] = {{0.0f, 1.0f}, {-3.0f, 1.0f}, {2.5f, 2.5f}, {0.00002f, 0.00002f}};
    for (Case const& c : cases)
    {
        road->SetWidth(Fixed(c.m_In));
        EXPECT_EQ(road->GetWidth(), Fixed(c.m_Stored)) << c.m_In;
    }
}

// Small tracks (no smoothing applies to four points or fewer) against the
// double-precision reference: path, surface, frame vectors, vertices and v.
TEST(HighwayGeometry, SmallTracksFollowTheReferenceRoad)
{
    struct Case
    {
        char const* m_Name;
        std::vector<Vector3T<Fixed>> m_Points;
        std::vector<float> m_Times;
        float m_Width;
    } const cases[] = {
        {"silent pair", {P(0, 0, 0), P(0, 0, 0)}, {0, 0.125f}, 10},
        {"loud pair", {P(4, 0, 0), P(4, 0, 0)}, {0, 0.5f}, 10},
        {"falling treble", {P(0, 0, 4), P(0, 0, 2), P(3, 1, 0.5f)}, {0, 0.125f, 0.25f}, 6},
        {"four mixed", {P(1, 2, 3), P(4, 0, 1), P(0, 3, 2), P(2, 2, 2)}, {0, 0.5f, 1.25f, 2}, 10},
        {"four quiet",
         {P(0.01f, 0.02f, 0), P(0.03f, 0, 0.5f), P(0, 0, 0), P(0.02f, 0.01f, 0.25f)},
         {0, 0.25f, 0.5f, 0.75f},
         1},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Track track;
        track.m_Points = c.m_Points;
        for (float t : c.m_Times)
            track.m_Times.push_back(Fixed(t));
        Ptr<HighwayGeometry> road = HighwayGeometry::Create();
        road->SetWidth(Fixed(c.m_Width));
        road->Construct(track.m_Points, track.m_Times);
        ReferenceRoad const ref(track, c.m_Width);

        std::size_t const n = c.m_Points.size();
        ASSERT_EQ(road->GetCenterPoints().size(), n);
        EXPECT_EQ(road->GetDuration(), track.m_Times.back());
        Array<Vector3T<float>> vertices;
        Array<Vector2T<float>> uv;
        road->GetVertexArray(vertices);
        road->GetTexCoordArray(0, uv);
        ASSERT_EQ(vertices.size(), 2 * n);
        ASSERT_EQ(uv.size(), 2 * n);
        EXPECT_EQ(road->GetNumNormals(), 0);
        EXPECT_EQ(road->GetNumColors(), 0);
        EXPECT_EQ(road->GetNumIndices(), static_cast<int>(6 * (n - 1)));
        for (std::size_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            // Positions near z = 8192 carry about 0.001 of float resolution.
            EXPECT_TRUE(Near(road->GetCenterPoints()[i], ref.m_Centre[i], 0.004));
            EXPECT_TRUE(Near(road->GetSurfacePoints()[i], ref.m_Surface[i], 0.004));
            EXPECT_TRUE(Near(road->GetSideVectors()[i], ref.m_Side[i], 0.0005));
            EXPECT_TRUE(Near(road->GetUpVectors()[i], ref.m_Up[i], 0.0005));
            for (std::size_t e = 0; e < 2; ++e)
            {
                EXPECT_TRUE(Near(vertices[2 * i + e], ref.m_Vertices[2 * i + e], 0.004));
                EXPECT_FLOAT_EQ(uv[2 * i + e].x, static_cast<float>(e));
                EXPECT_NEAR(uv[2 * i + e].y, ref.m_V[2 * i + e], 0.0005);
            }
        }
    }
}

TEST(HighwayGeometry, StepAndPitchFollowTheLevels)
{
    // x = max x: a step of 10; full magnitude: pitch -10 degrees, downhill.
    Track loud;
    loud.m_Points = {P(4, 0, 0), P(4, 0, 0)};
    loud.m_Times = {Fixed(0), Fixed(1)};
    Vector3T<Fixed> const c0 = Build(loud)->GetCenterPoints()[0];
    EXPECT_EQ(c0.x, Fixed(0));
    EXPECT_NEAR(c0.y.ToFloat(), -10.0 * std::sin(Deg(10)), 0.0005);
    EXPECT_NEAR(c0.z.ToFloat(), 8192.0 - 10.0 * std::cos(Deg(10)), 0.002);

    // x = 0 and silence: a step of 2.5, pitch +10 degrees, uphill; the second
    // point keeps 7/8 of the first angle: 10 * 0.875 + 10 = 18.75 degrees.
    Track silent;
    silent.m_Points = {P(0, 0, 0), P(0, 0, 0)};
    silent.m_Times = {Fixed(0), Fixed(1)};
    Ptr<HighwayGeometry> road = Build(silent);
    Vector3T<Fixed> const s0 = road->GetCenterPoints()[0];
    Vector3T<Fixed> const s1 = road->GetCenterPoints()[1];
    EXPECT_NEAR(s0.y.ToFloat(), 2.5 * std::sin(Deg(10)), 0.0005);
    EXPECT_NEAR(s0.z.ToFloat(), 8192.0 - 2.5 * std::cos(Deg(10)), 0.002);
    EXPECT_NEAR((s1.y - s0.y).ToFloat(), 2.5 * std::sin(Deg(18.75)), 0.0005);
    // Lift: a quarter of the step below the centre line at silence.
    EXPECT_NEAR((s0 - road->GetSurfacePoints()[0]).Length().ToFloat(), 0.625, 0.002);
}

TEST(HighwayGeometry, HighTrebleTurnsLeftAndEqualTrebleGoesStraight)
{
    // z at its maximum: yaw increment +7.5 degrees, toward -X.
    Track left;
    left.m_Points = {P(0, 0, 4), P(0, 0, 2)};
    left.m_Times = {Fixed(0), Fixed(1)};
    Ptr<HighwayGeometry> road = Build(left);
    EXPECT_LT(road->GetCenterPoints()[0].x, Fixed(0));
    EXPECT_NEAR(road->GetCenterPoints()[0].x.ToFloat(), -2.5 * std::cos(Deg(10)) * std::sin(Deg(7.5)),
                0.0005);
    // The side vector points to the right of the direction of travel.
    EXPECT_GT(road->GetSideVectors()[0].x, Fixed(0.9f));

    // All z levels equal (range 0): no turn at all, many points long.
    Track straight;
    for (int i = 0; i < 40; ++i)
        straight.Add(P(static_cast<float>(i % 5), 1, 3));
    road = Build(straight);
    for (Vector3T<Fixed> const& c : road->GetCenterPoints())
        EXPECT_EQ(c.x, Fixed(0));
    // Smoothing leaves the unit side vector a float rounding short of 1.
    for (Vector3T<Fixed> const& s : road->GetSideVectors())
    {
        EXPECT_GE(s.x.GetRaw(), 65535);
        EXPECT_LE(s.x.GetRaw(), 65536);
        EXPECT_EQ(s.y, Fixed(0));
        EXPECT_EQ(s.z, Fixed(0));
    }
}

TEST(HighwayGeometry, AnglesAreClampedToSixtyDegrees)
{
    // Growing treble keeps the yaw increment near +7.5 but the decay holds it
    // below 60; steady silence settles the pitch at 80 without the clamp.
    Track track;
    for (int i = 0; i < 60; ++i)
        track.Add(P(0, 0, 0));
    Ptr<HighwayGeometry> road = Build(track);
    // The pitch converges to 10 / (1 - 0.875) = 80, clamped to 60: the last
    // steps climb at sin(60) of their 2.5 units.
    Array<Vector3T<Fixed>> const& c = road->GetCenterPoints();
    Fixed const rise = c[50].y - c[49].y;
    EXPECT_NEAR(rise.ToFloat(), 2.5 * std::sin(Deg(60)), 0.002);
}

TEST(HighwayGeometry, TwoPointsMakeOneQuadWithoutTextureFixUp)
{
    Track track;
    track.m_Points = {P(1, 1, 1), P(2, 2, 2)};
    track.m_Times = {Fixed(0), Fixed(0.5f)};
    Ptr<HighwayGeometry> road = Build(track);
    Array<unsigned short> indices;
    road->GetIndexArray(indices);
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 2, 1, 3, 2}));
    Array<Vector2T<float>> uv;
    road->GetTexCoordArray(0, uv);
    EXPECT_EQ(uv, (Array<Vector2T<float>>{{0, 0}, {1, 0}, {0, 0}, {1, 0}}));
    // Both points lie in second 0: a window of 0 triangles.
    EXPECT_EQ(road->GetSecondTable(), (Array<int>{0}));
    EXPECT_EQ(road->GetPrimitiveCount(), 0);
    track.m_Times[1] = Fixed(1.5f);
    road = Build(track);
    EXPECT_EQ(road->GetSecondTable(), (Array<int>{0}));
    EXPECT_EQ(road->GetPrimitiveCount(), 0);
    track.m_Times[0] = Fixed(1.0f);
    road = Build(track);
    EXPECT_EQ(road->GetSecondTable(), (Array<int>{0, 6}));
    EXPECT_EQ(road->GetPrimitiveCount(), 2);
}

TEST(HighwayGeometry, TextureRunsOnePointLateAndFirstSegmentContinuesBackwards)
{
    Track track;
    for (int i = 0; i < 8; ++i)
        track.Add(P(static_cast<float>(i), 1, static_cast<float>(8 - i)));
    Ptr<HighwayGeometry> road = Build(track);
    Array<Vector2T<float>> uv;
    road->GetTexCoordArray(0, uv);
    Array<Vector3T<Fixed>> const& s = road->GetSurfacePoints();
    // Points 0 and 1 would both start at 0; vertex 2 and 3 keep it.
    EXPECT_EQ(uv[2].y, 0.0f);
    EXPECT_EQ(uv[3].y, 0.0f);
    EXPECT_NEAR(uv[4].y, (s[1] - s[0]).Length().ToFloat() * 0.075, 0.0005);
    EXPECT_EQ(uv[0].y, -uv[4].y);
    EXPECT_EQ(uv[1].y, -uv[5].y);
    for (std::size_t i = 2; i + 2 < uv.size(); i += 2)
    {
        EXPECT_LT(uv[i].y, uv[i + 2].y);
        EXPECT_EQ(uv[i].y, uv[i + 1].y);
    }
}

TEST(HighwayGeometry, SecondTableAndWindow)
{
    // Eight points a second for 20 s: each whole second ends 48 indices later.
    Ptr<HighwayGeometry> road = Build(Regular(161, 0.125f));
    Array<int> expected;
    for (int s = 0; s < 20; ++s)
        expected.push_back(s == 0 ? 0 : 48 * (s + 1));
    EXPECT_EQ(road->GetSecondTable(), expected);
    EXPECT_EQ(road->GetNumIndices(), 960);
    // Entry 1 (96) read as triangles: 288 indices, less than the 320 triangles.
    EXPECT_EQ(road->GetPrimitiveCount(), 96);
    EXPECT_EQ(road->GetNumPrimitives(), 96);

    struct Case
    {
        float m_Time;
        int m_Start;
    } const cases[] = {
        {0.0f, 0},     // before the road: clamped to 0
        {-2.0f, 0},    // negative second: table entry 0
        {1.0f, 0},     // entry 0 - 12 < 0
        {2.5f, 84},    // entry 1 = 96, two segments back
        {5.3f, 228},   // entry 4 = 240
        {12.0f, 564},  // entry 11 = 576
        {19.9f, 672},  // window would pass the end: 960 - 288
        {500.0f, 672}, // beyond the table: last entry
    };
    for (Case const& c : cases)
    {
        road->SetCurrentTime(Fixed(c.m_Time));
        EXPECT_EQ(road->GetFirstVisibleIndex(), c.m_Start) << c.m_Time;
        EXPECT_EQ(road->GetCurrentSecond(), static_cast<int>(c.m_Time)) << c.m_Time;
        unsigned short const* base = road->PolygonGeometry::GetIndexPointer();
        EXPECT_EQ(road->GetIndexPointer(), base + c.m_Start) << c.m_Time;
    }
}

TEST(HighwayGeometry, WindowMovesOnlyWhenTheSecondChanges)
{
    Ptr<HighwayGeometry> road = Build(Regular(161, 0.125f));
    road->SetCurrentTime(Fixed(5.0f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), 228);
    road->SetCurrentTime(Fixed(5.99f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), 228);
    EXPECT_EQ(road->GetCurrentSecond(), 5);
    road->SetCurrentTime(Fixed(6.0f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), 276);
    // The first call after creation always moves it, even to second -1's
    // neighbour 0.
    Ptr<HighwayGeometry> fresh = Build(Regular(161, 0.125f));
    fresh->SetCurrentTime(Fixed(-0.5f));
    EXPECT_EQ(fresh->GetCurrentSecond(), 0);
}

TEST(HighwayGeometry, EmptySecondsStartTheWindowAtTheRoadsBeginning)
{
    // Points in seconds 0 and 1, none in 2 to 4, then 8 a second up to 30 s.
    Track track;
    for (float t : {0.0f, 0.5f, 1.0f, 1.5f})
    {
        track.m_Points.push_back(P(1, 1, 1));
        track.m_Times.push_back(Fixed(t));
    }
    for (int i = 0; i <= 200; ++i)
    {
        track.m_Points.push_back(P(1, 1, 1));
        track.m_Times.push_back(Fixed(5.0f + 0.125f * static_cast<float>(i)));
    }
    Ptr<HighwayGeometry> road = Build(track);
    Array<int> const& table = road->GetSecondTable();
    ASSERT_GE(table.size(), 6u);
    EXPECT_EQ(table[2], 0);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(table[4], 0);
    road->SetCurrentTime(Fixed(3.5f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), 0);
    road->SetCurrentTime(Fixed(7.5f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), table[6] - 12);
}

TEST(HighwayGeometry, ATrackWithinItsFirstSecondDrawsNothing)
{
    Ptr<HighwayGeometry> road = Build(Regular(8, 0.125f));
    EXPECT_EQ(road->GetSecondTable(), (Array<int>{0}));
    EXPECT_EQ(road->GetPrimitiveCount(), 0);
    road->SetCurrentTime(Fixed(0.5f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), 0);
}

TEST(HighwayGeometry, ShortRoadIsDrawnWhole)
{
    Ptr<HighwayGeometry> road = Build(Regular(41, 0.125f));
    EXPECT_EQ(road->GetPrimitiveCount(), 80);
    road->SetCurrentTime(Fixed(4.5f));
    EXPECT_EQ(road->GetFirstVisibleIndex(), 0);
}

TEST(HighwayGeometry, EvalInterpolatesLinearlyInTime)
{
    Track track;
    track.m_Points = {P(0, 0, 0), P(4, 1, 2), P(1, 3, 0), P(2, 0, 1)};
    track.m_Times = {Fixed(0), Fixed(0.125f), Fixed(0.3f), Fixed(2)};
    Ptr<HighwayGeometry> road = Build(track);
    Array<Vector3T<Fixed>> const& c = road->GetCenterPoints();
    Array<Vector3T<Fixed>> const& s = road->GetSurfacePoints();
    Array<Vector3T<Fixed>> const& u = road->GetUpVectors();
    Array<Vector3T<Fixed>> const& v = road->GetSideVectors();
    auto halfway = [](Vector3T<Fixed> const& a, Vector3T<Fixed> const& b)
    {
        // u = f = 0.5: each product is an arithmetic shift right by one.
        auto h = [](Fixed x) { return Fixed::FromRaw(x.GetRaw() >> 1); };
        return Vector3T<Fixed>(h(a.x) + h(b.x), h(a.y) + h(b.y), h(a.z) + h(b.z));
    };

    Vector3T<Fixed> centre, surface, up, side;
    // Time 0: point 0 exactly; negative times read as 0.
    ASSERT_TRUE(road->Eval(Fixed(0), centre, surface, up, side));
    EXPECT_EQ(centre, c[0]);
    EXPECT_EQ(surface, s[0]);
    EXPECT_EQ(up, u[0]);
    EXPECT_EQ(side, v[0]);
    Vector3T<Fixed> c2, s2, u2, v2;
    ASSERT_TRUE(road->Eval(Fixed(-1), c2, s2, u2, v2));
    EXPECT_EQ(c2, centre);
    EXPECT_EQ(s2, surface);
    EXPECT_EQ(u2, up);
    EXPECT_EQ(v2, side);

    // The control times are not consulted: 2 s over 4 samples, 0.25 s = index 0.5.
    ASSERT_TRUE(road->Eval(Fixed(0.25f), centre, surface, up, side));
    EXPECT_EQ(centre, halfway(c[0], c[1]));
    EXPECT_EQ(surface, halfway(s[0], s[1]));
    EXPECT_EQ(up, halfway(u[0], u[1]));
    EXPECT_EQ(side, halfway(v[0], v[1]));
    ASSERT_TRUE(road->Eval(Fixed(1.0f), centre, surface, up, side));
    EXPECT_EQ(centre, c[2]);
    // Past the last sample the next index is held at the last point.
    ASSERT_TRUE(road->Eval(Fixed(1.75f), centre, surface, up, side));
    EXPECT_EQ(centre, halfway(c[3], c[3]));

    // At and past the duration: false, outputs untouched.
    Vector3T<Fixed> const mark = P(7, 7, 7);
    Vector3T<Fixed> a = mark, b = mark, d = mark, e = mark;
    EXPECT_FALSE(road->Eval(Fixed(2), a, b, d, e));
    EXPECT_FALSE(road->Eval(Fixed(100), a, b, d, e));
    EXPECT_EQ(a, mark);
    EXPECT_EQ(b, mark);
    EXPECT_EQ(d, mark);
    EXPECT_EQ(e, mark);
    ASSERT_TRUE(road->Eval(Fixed::FromRaw(Fixed(2).GetRaw() - 1), a, b, d, e));
}

TEST(HighwayGeometry, BoundsReplaceNonPositiveExtremesByOne)
{
    Track track;
    track.m_Points = {P(0, -2, 0.5f), P(3, -1, 0.25f), P(0.5f, 0, 2)};
    track.m_Times = {Fixed(0), Fixed(1), Fixed(2)};
    Ptr<HighwayGeometry> road = Build(track);
    EXPECT_EQ(road->GetMinBounds(), P(1, 1, 0.25f));
    EXPECT_EQ(road->GetMaxBounds(), P(3, 1, 2));
    EXPECT_EQ(road->GetControlPoints(), track.m_Points);
    EXPECT_EQ(road->GetTimes(), track.m_Times);
}

TEST(HighwayGeometry, ConstructLogsItsSteps)
{
    std::string const log = CaptureLog([] { Build(Regular(5, 0.5f)); });
    for (char const* line :
         {"[D] HighwayGeometry::Construct\n", "[D] HighwayGeometry::ComputeGeometry: StripLength.\n",
          "[D] HighwayGeometry::ComputeGeometry: CenterLine.\n",
          "[D] HighwayGeometry::ComputeGeometry: Smooth.\n",
          "[D] HighwayGeometry::ComputeGeometry: CreateVertices.\n",
          "[D] HighwayGeometry::ComputeGeometry: CreateIndices.\n",
          "[D] HighwayGeometry::ComputeGeometry: Triangles=8\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

TEST(HighwayGeometry, UnusableInputBuildsNothing)
{
    struct Case
    {
        char const* m_Name;
        Track m_Track;
    } cases[] = {{"no point", Regular(0, 1)},
                 {"one point", Regular(1, 1)},
                 {"lengths differ", Regular(5, 1)},
                 {"beyond 16-bit indices", Regular(32769, 0.125f)}};
    cases[2].m_Track.m_Times.pop_back();
    for (Case const& c : cases)
    {
        Ptr<HighwayGeometry> road = HighwayGeometry::Create();
        std::string const log = CaptureLog([&] { road->Construct(c.m_Track.m_Points, c.m_Track.m_Times); });
        EXPECT_NE(log.find("[E] HighwayGeometry::Construct: "), std::string::npos) << c.m_Name;
        EXPECT_EQ(road->GetNumVertices(), 0) << c.m_Name;
        EXPECT_EQ(road->GetNumIndices(), 0) << c.m_Name;
        Vector3T<Fixed> a, b, d, e;
        EXPECT_FALSE(road->Eval(Fixed(0), a, b, d, e)) << c.m_Name;
        road->SetCurrentTime(Fixed(3));
        EXPECT_EQ(road->GetFirstVisibleIndex(), 0);
    }
    // The largest road 16-bit indices can reach is accepted, and Eval still
    // walks it from the first point to the last (a road this long is kept in
    // stretches: each sample is seen from its own stretch's origin).
    Ptr<HighwayGeometry> road = Build(Regular(32768, 0.125f));
    Array<unsigned short> indices;
    road->GetIndexArray(indices);
    EXPECT_EQ(indices.back(), 65534);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 65535);
    Vector3T<Fixed> c, s, u, v;
    Fixed const last = road->GetDuration() - Fixed::FromRaw(1);
    ASSERT_TRUE(road->EvalFrom(road->GetStretchOriginAt(last), last, c, s, u, v));
    EXPECT_EQ(c, road->GetCenterPoints().back());
    Fixed const middle = road->GetDuration() * Fixed(0.5f);
    ASSERT_TRUE(road->EvalFrom(road->GetStretchOriginAt(middle), middle, c, s, u, v));
    EXPECT_EQ(c, road->GetCenterPoints()[16384]);
}

// ---- roads beyond the 16.16 range ------------------------------------------

namespace
{
// A point in 16.16 units without a range limit.
struct Wide
{
    I64 x, y, z;
    bool operator==(Wide const& b) const { return x == b.x && y == b.y && z == b.z; }
};

Wide Widen(Vector3T<Fixed> const& v, Vector3T<I32> const& origin)
{
    return {v.x.GetRaw() + static_cast<I64>(origin.x) * 65536,
            v.y.GetRaw() + static_cast<I64>(origin.y) * 65536,
            v.z.GetRaw() + static_cast<I64>(origin.z) * 65536};
}

std::ostream& operator<<(std::ostream& out, Wide const& w)
{
    return out << "(" << static_cast<double>(w.x) / 65536.0 << ", " << static_cast<double>(w.y) / 65536.0
               << ", " << static_cast<double>(w.z) / 65536.0 << ")";
}

double Distance(Wide const& a, Wide const& b)
{
    double const dx = static_cast<double>(a.x - b.x) / 65536.0, dy = static_cast<double>(a.y - b.y) / 65536.0,
                 dz = static_cast<double>(a.z - b.z) / 65536.0;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The road's samples as whole-road points.
std::vector<Wide> WideCentre(HighwayGeometry const& road)
{
    std::vector<Wide> out;
    for (std::size_t i = 0; i < road.GetCenterPoints().size(); ++i)
    {
        Vector3T<I32> const origin = road.IsBeyondRange()
                                         ? road.GetStretchOrigins()[i >> HighwayGeometry::StretchShift]
                                         : Vector3T<I32>();
        out.push_back(Widen(road.GetCenterPoints()[i], origin));
    }
    return out;
}

// A song time halfway between sample i and the next (Eval maps time linearly
// onto the samples).
Fixed MidSampleTime(HighwayGeometry const& road, std::size_t i)
{
    return Fixed::FromRaw(
        static_cast<I32>(static_cast<I64>(road.GetDuration().GetRaw()) * static_cast<I64>(2 * i + 1) /
                         static_cast<I64>(2 * road.GetTimes().size())));
}

// Loud all the way: every step 10 units, downhill at 60 degrees.
Track LoudTrack(int n)
{
    return Regular(n, 0.125f);
}

// A render handle that only stands for the buffers a renderer made.
class FakeHandle : public RenderPolygonHandle
{
public:
    void Unload() override {}
};
} // namespace

TEST(HighwayGeometry, ARoadInsideTheRangeKeepsItsOriginAtZero)
{
    Ptr<HighwayGeometry> road = Build(LoudTrack(1200)); // about 10,400 units downhill
    EXPECT_FALSE(road->IsBeyondRange());
    EXPECT_TRUE(road->GetStretchOrigins().empty());
    Fixed const t(100);
    Vector3T<Fixed> c0, s0, u0, v0;
    ASSERT_TRUE(road->Eval(t, c0, s0, u0, v0));
    EXPECT_EQ(road->GetStretchOriginAt(t), Vector3T<I32>());
    EXPECT_FALSE(road->Recentre(t));
    road->SetOrigin(Vector3T<I32>(0, -10000, 0));
    EXPECT_EQ(road->GetOrigin(), Vector3T<I32>());
    Vector3T<Fixed> c1, s1, u1, v1;
    ASSERT_TRUE(road->Eval(t, c1, s1, u1, v1));
    EXPECT_EQ(c1, c0);
    EXPECT_EQ(s1, s0);
}

TEST(HighwayGeometry, ARoadBeyondTheRangeIsKeptInStretchesOfTheWholeRoad)
{
    int const n = 4000; // about 34,600 units down: beyond -32768
    Ptr<HighwayGeometry> road = Build(LoudTrack(n));
    ASSERT_TRUE(road->IsBeyondRange());
    EXPECT_EQ(road->GetStretchOrigins().size(), std::size_t((n - 1) / 1024 + 1));
    std::vector<Wide> const centre = WideCentre(*road);
    // One step of 10 units from sample to sample, across the stretches' seams
    // too, and straight downhill once the pitch has settled.
    for (std::size_t i = 1; i < centre.size(); ++i)
    {
        // While the pitch settles the smoothed path cuts its corners a little.
        double const step = Distance(centre[i], centre[i - 1]);
        ASSERT_TRUE(step > 9.5 && step < 10.02) << i << ": " << centre[i - 1] << " to " << centre[i];
        if (i > 100)
        {
            ASSERT_NEAR(step, 10.0, 0.02) << i;
            EXPECT_NEAR(static_cast<double>(centre[i].y - centre[i - 1].y) / 65536.0, -8.660254, 0.01) << i;
            EXPECT_NEAR(static_cast<double>(centre[i].z - centre[i - 1].z) / 65536.0, -5.0, 0.01) << i;
        }
    }
    EXPECT_LT(static_cast<double>(centre.back().y) / 65536.0, -34000.0);
    // The ribbon as built (origin 0) lies around the same points.
    auto const& vertices = road->m_Data->m_Vertices;
    std::vector<Wide> const surface = [&]
    {
        std::vector<Wide> out;
        for (std::size_t i = 0; i < road->GetSurfacePoints().size(); ++i)
            out.push_back(Widen(road->GetSurfacePoints()[i], road->GetStretchOrigins()[i >> 10]));
        return out;
    }();
    for (std::size_t i = 0; i < surface.size(); i += 97)
    {
        Vector3T<float> const middle = (vertices[2 * i] + vertices[2 * i + 1]) * 0.5f;
        Wide const m{static_cast<I64>(static_cast<double>(middle.x) * 65536.0),
                     static_cast<I64>(static_cast<double>(middle.y) * 65536.0),
                     static_cast<I64>(static_cast<double>(middle.z) * 65536.0)};
        EXPECT_LT(Distance(m, surface[i]), 0.02) << i;
    }
}

TEST(HighwayGeometry, EvalFromAnyNearOriginGivesTheWholeRoadMovedExactly)
{
    Ptr<HighwayGeometry> road = Build(LoudTrack(4000));
    ASSERT_TRUE(road->IsBeyondRange());
    // Samples inside stretches and either side of their seams.
    for (std::size_t sample : {std::size_t(0), std::size_t(500), std::size_t(1023), std::size_t(1024),
                               std::size_t(2047), std::size_t(3000), std::size_t(3998)})
    {
        SCOPED_TRACE(sample);
        Fixed const t = MidSampleTime(*road, sample);
        Vector3T<I32> const near = road->GetStretchOriginAt(t);
        Vector3T<Fixed> c0, s0, u0, v0;
        ASSERT_TRUE(road->EvalFrom(near, t, c0, s0, u0, v0));
        for (Vector3T<I32> const& d :
             {Vector3T<I32>(1, 2, 3), Vector3T<I32>(-5000, 3000, 12000), Vector3T<I32>(0, 0, -8192)})
        {
            Vector3T<Fixed> c1, s1, u1, v1;
            ASSERT_TRUE(road->EvalFrom(near + d, t, c1, s1, u1, v1));
            EXPECT_TRUE(Widen(c1, near + d) == Widen(c0, near));
            EXPECT_TRUE(Widen(s1, near + d) == Widen(s0, near));
            EXPECT_EQ(u1, u0);
            EXPECT_EQ(v1, v0);
        }
        // The point lies between the whole-road samples either side.
        std::vector<Wide> const centre = WideCentre(*road);
        Wide const w = Widen(c0, near);
        std::size_t const next = std::min(sample + 1, centre.size() - 1);
        EXPECT_LE(Distance(w, centre[sample]) + Distance(w, centre[next]),
                  Distance(centre[sample], centre[next]) + 0.01);
    }
}

TEST(HighwayGeometry, RecentringMovesTheOriginAndTheRibbonWithIt)
{
    Ptr<HighwayGeometry> road = Build(LoudTrack(4000));
    ASSERT_TRUE(road->IsBeyondRange());
    std::vector<Vector3T<float>> const built(road->m_Data->m_Vertices.begin(),
                                             road->m_Data->m_Vertices.end());
    std::vector<Wide> const centre = WideCentre(*road);
    Ptr<FakeHandle> handle = NewObject<FakeHandle>();

    // Near the start the origin stays; once the road is 16384 units away it
    // moves so that the road there lies at (0, 0, 8192).
    EXPECT_FALSE(road->Recentre(Fixed(10)));
    EXPECT_EQ(road->GetOrigin(), Vector3T<I32>());
    std::size_t far = 0;
    while (std::fabs(static_cast<double>(centre[far].y) / 65536.0) <= 16384.0)
        ++far;
    EXPECT_FALSE(road->Recentre(MidSampleTime(*road, far - 1)));
    road->SetRenderPolygonHandle(handle);
    road->m_Data->m_ChangedMask = 0;
    Fixed const t = MidSampleTime(*road, far);
    ASSERT_TRUE(road->Recentre(t));
    Vector3T<I32> const origin = road->GetOrigin();
    EXPECT_EQ(origin.x, static_cast<I32>(centre[far].x >> 16));
    EXPECT_EQ(origin.y, static_cast<I32>(centre[far].y >> 16));
    EXPECT_EQ(origin.z, static_cast<I32>(centre[far].z >> 16) - 8192);
    Vector3T<Fixed> c, s, u, v;
    ASSERT_TRUE(road->Eval(t, c, s, u, v));
    // Half a step of 10 units on from the sample that decided.
    EXPECT_LT(std::fabs(c.x.ToFloat()), 6.0f);
    EXPECT_LT(std::fabs(c.y.ToFloat()), 6.0f);
    EXPECT_NEAR(c.z.ToFloat(), 8192.0f, 6.0f);
    EXPECT_FALSE(road->Recentre(t));

    // The ribbon is given relative to the new origin and uploaded again.
    EXPECT_EQ(road->GetRenderPolygonHandle(), nullptr);
    EXPECT_NE(road->m_Data->m_ChangedMask & PolygonGeometryData::ChangedVertices, 0u);
    auto const& moved = road->m_Data->m_Vertices;
    ASSERT_EQ(moved.size(), built.size());
    for (std::size_t i = 0; i < moved.size(); i += 31)
    {
        double const dx = static_cast<double>(moved[i].x) + origin.x - built[i].x;
        double const dy = static_cast<double>(moved[i].y) + origin.y - built[i].y;
        double const dz = static_cast<double>(moved[i].z) + origin.z - built[i].z;
        ASSERT_LT(std::fabs(dx) + std::fabs(dy) + std::fabs(dz), 0.02) << i;
    }
    // Near the new origin the ribbon keeps the precision of a road near 0.
    std::size_t const at = 2 * far;
    EXPECT_LT(std::fabs(moved[at].y - (built[at].y - static_cast<float>(origin.y))), 0.0001f);
}
