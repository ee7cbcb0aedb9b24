#include "Velmora/Track/LaneGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "TrackTestSupport.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/System/Random.h"

using namespace Velmora;
using TestSupport::CaptureLog;
using TrackTest::P;
using TrackTest::Track;

namespace
{
// A prototype scene as the importer makes it: a transform above a geometry.
Ptr<Transform> MakePrototype(bool withGeometry = true)
{
    Ptr<Transform> root = Transform::Create();
    Ptr<Transform> inner = Transform::Create();
    inner->SetParent(root);
    if (withGeometry)
    {
        Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
        geometry->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        geometry->SetIndexArray({0, 1, 2});
        geometry->SetParent(inner);
    }
    return root;
}

Ptr<HighwayGeometry> MakeHighway(Track const& track)
{
    Ptr<HighwayGeometry> road = HighwayGeometry::Create();
    road->Construct(track.m_Points, track.m_Times);
    return road;
}

// A level that runs up from lo to hi over `half` points and back down.
float Triangle(int i, int half, float lo, float hi)
{
    int const phase = i % (2 * half);
    float const f = phase < half ? static_cast<float>(phase) / static_cast<float>(half)
                                 : static_cast<float>(2 * half - phase) / static_cast<float>(half);
    return lo + (hi - lo) * f;
}

struct Lanes
{
    Ptr<Transform> m_Good = MakePrototype();
    Ptr<Transform> m_Bad = MakePrototype();
    Ptr<Shader> m_Active = Shader::Create();
    Ptr<Shader> m_Inactive = Shader::Create();
    Ptr<HighwayGeometry> m_Road;
    Ptr<LaneGroup> m_Lanes = LaneGroup::Create();

    explicit Lanes(Track const& track) : m_Road(MakeHighway(track))
    {
        m_Lanes->SetGoodObstacle(m_Good);
        m_Lanes->SetBadObstacle(m_Bad);
        m_Lanes->SetActiveShader(m_Active);
        m_Lanes->SetInactiveShader(m_Inactive);
        m_Lanes->SetHighway(m_Road);
    }

    struct Placed
    {
        Fixed m_Time;
        int m_Lane;
        bool m_Good;
        LookTransform* m_Node;
    };

    // Every obstacle in time order with the lane read back from its place.
    std::vector<Placed> List() const
    {
        std::vector<Placed> out;
        auto const& buckets = m_Lanes->GetObstacles();
        for (std::size_t s = 0; s < buckets.size(); ++s)
            for (std::size_t k = 0; k < buckets[s].size(); ++k)
            {
                LookTransform* node = buckets[s][k];
                Fixed const t = m_Lanes->GetObstacleTimes()[s][k];
                out.push_back({t, LaneOf(node, t), ShaderOf(node) == m_Active.Get(), node});
            }
        std::stable_sort(out.begin(), out.end(),
                         [](Placed const& a, Placed const& b) { return a.m_Time < b.m_Time; });
        return out;
    }

    // Lane 0 lies 4 units along the side vector, lane 2 4 units against it.
    int LaneOf(LookTransform const* node, Fixed time) const
    {
        Vector3T<Fixed> c, s, u, v;
        EXPECT_TRUE(m_Road->Eval(time, c, s, u, v));
        float const across = (node->GetTranslation() - s).Dot(v).ToFloat();
        return 1 - static_cast<int>(std::lround(across / 4.0f));
    }

    static Shader* ShaderOf(LookTransform const* node)
    {
        if (node->GetNumChildren() == 0)
            return nullptr;
        return node->GetChild(0)->Cast<Drawable>()->GetShader();
    }
};

// Twenty seconds of points; levels given per point index.
template<class F>
Track MakeTrack(int n, F level)
{
    Track t;
    for (int i = 0; i < n; ++i)
        t.Add(level(i));
    return t;
}

// A straight, steady road for placement tests.
Track SteadyTrack(int n = 161)
{
    return MakeTrack(n, [](int) { return P(2, 3, 4); });
}

Vector3T<Fixed> Shr(Vector3T<Fixed> const& v, int bits)
{
    return Vector3T<Fixed>(Fixed::FromRaw(v.x.GetRaw() >> bits), Fixed::FromRaw(v.y.GetRaw() >> bits),
                           Fixed::FromRaw(v.z.GetRaw() >> bits));
}
} // namespace

TEST(LaneGroup, CreateGivesTheDefaults)
{
    Ptr<LaneGroup> lanes = LaneGroup::Create();
    EXPECT_EQ(lanes->GetObstacleDistance(), Fixed(40));
    EXPECT_EQ(lanes->GetCurrentSecond(), -1);
    EXPECT_EQ(lanes->GetGoodCount(), 0);
    EXPECT_EQ(lanes->GetBadCount(), 0);
    EXPECT_TRUE(lanes->Is(Group::ID));
    lanes->SetObstacleDistance(Fixed(12.5f));
    EXPECT_EQ(lanes->GetObstacleDistance(), Fixed(12.5f));
}

TEST(LaneGroup, SettersHoldReferences)
{
    Ptr<LaneGroup> lanes = LaneGroup::Create();
    Shader* shader = Shader::Create();
    lanes->SetActiveShader(shader);
    EXPECT_EQ(GetRefCount(shader), 1);
    lanes->SetActiveShader(shader);
    EXPECT_EQ(GetRefCount(shader), 1);
    EXPECT_EQ(lanes->GetActiveShader(), shader);
    Ptr<Shader> keep = shader;
    lanes->SetActiveShader(nullptr);
    EXPECT_EQ(GetRefCount(shader), 1);
}

TEST(LaneGroup, ConstructWithMissingPiecesPlacesNothing)
{
    Track const track = SteadyTrack();
    for (int missing = 0; missing < 4; ++missing)
    {
        Lanes l(track);
        if (missing == 0)
            l.m_Lanes->SetGoodObstacle(nullptr);
        else if (missing == 1)
            l.m_Lanes->SetBadObstacle(nullptr);
        else if (missing == 2)
            l.m_Lanes->SetHighway(nullptr);
        else
            l.m_Lanes->SetHighway(HighwayGeometry::Create()); // no duration
        std::string const log = CaptureLog([&] { l.m_Lanes->Construct(); });
        EXPECT_NE(log.find("[I] LaneGroup::Construct.\n"), std::string::npos);
        EXPECT_NE(log.find("[E] LaneGroup::ConstructLane: invalid data, cannot create Lane\n"),
                  std::string::npos)
            << missing;
        EXPECT_EQ(log.find("Construct done"), std::string::npos);
        EXPECT_EQ(l.m_Lanes->GetNumChildren(), 0);
        EXPECT_TRUE(l.m_Lanes->GetObstacles().empty());
    }
}

// The treble rises and falls every 2 s: each turn puts an obstacle on lane 0,
// a mine at each peak (the raw level lies above its smoothed curve) and a
// capsule at each trough. The other bands stay silent: a steady level above
// its threshold would place obstacles wherever the fixed-point smoothing
// wobbles by a raw unit.
TEST(LaneGroup, TrebleTurnsPlaceObstaclesOnLaneZero)
{
    Track const track =
        MakeTrack(161, [](int i) { return i == 0 ? P(0, 0, 0) : P(0, 0, Triangle(i, 8, 4, 10)); });
    Lanes l(track);
    std::string const log = CaptureLog([&] { l.m_Lanes->Construct(); });
    std::vector<Lanes::Placed> const placed = l.List();

    // Raw turns of the wave at 1 s, 2 s, 3 s, ...: peaks at odd seconds.
    // Between 2 s and 18 s (the last 2 s excluded) that is 2 s ... 17 s.
    ASSERT_EQ(placed.size(), 16u);
    int good = 0;
    for (std::size_t k = 0; k < placed.size(); ++k)
    {
        Lanes::Placed const& p = placed[k];
        float const turn = static_cast<float>(k + 2);
        EXPECT_NEAR(p.m_Time.ToFloat(), turn, 0.375f) << k;
        EXPECT_EQ(p.m_Lane, 0) << k;
        bool const peak = (k + 2) % 2 == 1;
        EXPECT_EQ(p.m_Good, !peak) << k;
        EXPECT_EQ(p.m_Node->m_Enabled, 0) << k;
        EXPECT_EQ(p.m_Node->GetParent(), l.m_Lanes.Get());
        good += p.m_Good ? 1 : 0;
    }
    EXPECT_EQ(l.m_Lanes->GetGoodCount(), good);
    EXPECT_EQ(l.m_Lanes->GetBadCount(), 16 - good);
    EXPECT_EQ(l.m_Lanes->GetNumChildren(), 16);
    EXPECT_NE(log.find("[I] LaneGroup::Construct done, Good #8 Bad #8\n"), std::string::npos) << log;
}

TEST(LaneGroup, LargestTurnDecidesTheLaneAndXWinsTies)
{
    struct Case
    {
        char const* m_Name;
        float m_X, m_Y, m_Z; // amplitudes of the same wave per band
        int m_Lane;
    } const cases[] = {
        {"bass largest", 6, 2, 3, 2},     {"middle largest", 2, 6, 3, 1},     {"treble largest", 2, 3, 6, 0},
        {"bass ties middle", 5, 5, 2, 2}, {"middle ties treble", 1, 5, 5, 1}, {"all tie", 4, 4, 4, 2},
    };
    for (Case const& c : cases)
    {
        Track const track = MakeTrack(161,
                                      [&](int i)
                                      {
                                          if (i == 0)
                                              return P(0, 0, 0);
                                          float const w = Triangle(i, 8, 0, 1);
                                          return P(4 + c.m_X * w, 4 + c.m_Y * w, 4 + c.m_Z * w);
                                      });
        Lanes l(track);
        l.m_Lanes->Construct();
        std::vector<Lanes::Placed> const placed = l.List();
        EXPECT_EQ(placed.size(), 16u) << c.m_Name;
        for (Lanes::Placed const& p : placed)
            EXPECT_EQ(p.m_Lane, c.m_Lane) << c.m_Name << " at " << p.m_Time.ToFloat();
    }
}

TEST(LaneGroup, BandBelowOneFifthOfItsRangeNeverPlaces)
{
    // The middle band waves between 0.5 and 1.5. With its maximum at 1.5 the
    // peaks pass the threshold; a single loud moment (10) at 0.25 s raises the
    // threshold to 2.8 and silences the band for the whole song.
    for (bool spike : {false, true})
    {
        Track const track = MakeTrack(161,
                                      [&](int i)
                                      {
                                          if (i == 0)
                                              return P(0, 0, 0);
                                          if (spike && i == 2)
                                              return P(0, 10, 0);
                                          return P(0, Triangle(i, 8, 0.5f, 1.5f), 0);
                                      });
        Lanes l(track);
        l.m_Lanes->Construct();
        std::vector<Lanes::Placed> const placed = l.List();
        if (spike)
            EXPECT_TRUE(placed.empty());
        else
        {
            // Only the peaks: the troughs lie below the threshold.
            EXPECT_EQ(placed.size(), 8u);
            for (Lanes::Placed const& p : placed)
            {
                EXPECT_EQ(p.m_Lane, 1);
                EXPECT_FALSE(p.m_Good);
            }
        }
    }
}

TEST(LaneGroup, NothingInTheFirstAndLastTwoSeconds)
{
    // A turn every 0.25 s all through a 10 s song.
    Track const track =
        MakeTrack(81, [](int i) { return i == 0 ? P(0, 0, 0) : P(Triangle(i, 2, 2, 8), 1, 1); });
    Lanes l(track);
    l.m_Lanes->Construct();
    std::vector<Lanes::Placed> const placed = l.List();
    ASSERT_FALSE(placed.empty());
    EXPECT_GE(placed.front().m_Time, Fixed(2));
    EXPECT_LE(placed.front().m_Time, Fixed(2.25f));
    EXPECT_LT(placed.back().m_Time, Fixed(8));
    EXPECT_GE(placed.back().m_Time, Fixed(7.5f));
    for (Lanes::Placed const& p : placed)
        EXPECT_EQ(p.m_Lane, 2);
}

TEST(LaneGroup, SpinRatesAreSeededByTheTrack)
{
    Track const track =
        MakeTrack(161, [](int i) { return i == 0 ? P(0, 0, 0) : P(5, 5, Triangle(i, 3, 4, 10)); });
    Lanes a(track);
    a.m_Lanes->Construct();
    Random::Seed(12345); // whatever ran before does not matter
    Lanes b(track);
    b.m_Lanes->Construct();
    ASSERT_FALSE(a.m_Lanes->GetSpinRates().empty());
    EXPECT_EQ(a.m_Lanes->GetSpinRates(), b.m_Lanes->GetSpinRates());
    // The first draw after seeding with the number of points (161).
    Random::Seed(161);
    Fixed const first = Random::GetFlt(Fixed(60), Fixed(120));
    bool seenFirst = false;
    for (auto const& bucket : a.m_Lanes->GetSpinRates())
        for (Fixed r : bucket)
        {
            EXPECT_GE(r, Fixed(60));
            EXPECT_LE(r, Fixed(120));
            if (!seenFirst)
            {
                EXPECT_EQ(r, first);
            }
            seenFirst = true;
        }
}

TEST(LaneGroup, AddObstaclePlacesItOnItsLane)
{
    Lanes l(SteadyTrack());
    Fixed const time(5.5f);
    Vector3T<Fixed> c, s, u, v, ahead, unused;
    ASSERT_TRUE(l.m_Road->Eval(time, c, s, u, v));
    ASSERT_TRUE(l.m_Road->Eval(time + Fixed(0.125f), ahead, unused, unused, unused));

    struct Case
    {
        int m_Lane;
        bool m_Bad;
        float m_Across;
        float m_Up;
    } const cases[] = {{0, false, 4, 0.5f},
                       {1, false, 0, 0.5f},
                       {2, false, -4, 0.5f},
                       {0, true, 4, 0.75f},
                       {2, true, -4, 0.75f}};
    for (Case const& k : cases)
    {
        Transform* prototype = k.m_Bad ? l.m_Bad.Get() : l.m_Good.Get();
        Shader* shader = k.m_Bad ? l.m_Inactive.Get() : l.m_Active.Get();
        l.m_Lanes->AddObstacle(time, k.m_Lane, prototype, shader);
        LookTransform* node = l.m_Lanes->GetObstacles()[5].back();
        Vector3T<Fixed> const d = node->GetTranslation() - s;
        EXPECT_NEAR(d.Dot(v).ToFloat(), k.m_Across, 0.002f) << k.m_Lane;
        EXPECT_NEAR(d.Dot(u).ToFloat(), k.m_Up, 0.002f) << k.m_Lane;
        // The look-at point sits on the same lane one eighth of a second ahead.
        Vector3T<Fixed> const t = node->GetLookAt() - ahead;
        EXPECT_NEAR(t.Dot(v).ToFloat(), k.m_Across, 0.002f);
        EXPECT_EQ(node->GetLookAt() - node->GetTranslation(), ahead - s);
        EXPECT_EQ(node->GetUp(), u);
        EXPECT_EQ(node->m_Enabled, 0);
        // One child sharing the prototype's data, with the given shader.
        ASSERT_EQ(node->GetNumChildren(), 1);
        PolygonGeometry* g = node->GetChild(0)->Cast<PolygonGeometry>();
        ASSERT_NE(g, nullptr);
        Array<Ptr<PolygonGeometry>> found;
        SearchTreeType<PolygonGeometry>(prototype, found);
        EXPECT_EQ(g->m_Data.Get(), found[0]->m_Data.Get());
        EXPECT_TRUE(g->IsStatic(0x3F));
        EXPECT_EQ(g->GetShader(), shader);
    }
    EXPECT_EQ(l.m_Lanes->GetObstacles().size(), 6u);
    EXPECT_EQ(l.m_Lanes->GetObstacles()[5].size(), 5u);
    EXPECT_EQ(l.m_Lanes->GetObstacleTimes()[5], Array<Fixed>(5, time));
    EXPECT_EQ(l.m_Lanes->GetSpinRates()[5].size(), 5u);
    for (int second = 0; second < 5; ++second)
        EXPECT_TRUE(l.m_Lanes->GetObstacles()[static_cast<std::size_t>(second)].empty());

    // The spacing is 0.45 of the road width, less the half-unit lane offset.
    l.m_Road->SetWidth(Fixed(20));
    l.m_Lanes->AddObstacle(time, 0, l.m_Good, l.m_Active);
    Vector3T<Fixed> const wide = l.m_Lanes->GetObstacles()[5].back()->GetTranslation() - s;
    EXPECT_NEAR(wide.Dot(v).ToFloat(), 8.5f, 0.002f);
}

TEST(LaneGroup, AddObstacleRefusesTimesOffTheRoad)
{
    Lanes l(SteadyTrack());
    Fixed const duration = l.m_Road->GetDuration();
    std::string log = CaptureLog(
        [&]
        {
            l.m_Lanes->AddObstacle(duration - Fixed(0.1f), 1, l.m_Good, l.m_Active);
            l.m_Lanes->AddObstacle(duration, 1, l.m_Good, l.m_Active);
        });
    EXPECT_EQ(log, "[W] LaneGroup::AddObstacle: Eval failed.\n[W] LaneGroup::AddObstacle: Eval failed.\n");
    log = CaptureLog(
        [&]
        {
            l.m_Lanes->AddObstacle(Fixed(-0.5f), 1, l.m_Good, l.m_Active);
            l.m_Lanes->AddObstacle(Fixed(-3), 1, l.m_Good, l.m_Active);
        });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(l.m_Lanes->GetObstacles().empty());
    EXPECT_EQ(l.m_Lanes->GetNumChildren(), 0);
    // Just before the end still fits.
    l.m_Lanes->AddObstacle(duration - Fixed(0.2f), 1, l.m_Good, l.m_Active);
    EXPECT_EQ(l.m_Lanes->GetObstacles().size(), 20u);
}

TEST(LaneGroup, ObstacleFromAPrototypeWithoutGeometryHasNoChild)
{
    Lanes l(SteadyTrack());
    Ptr<Transform> empty = MakePrototype(false);
    l.m_Lanes->AddObstacle(Fixed(5.5f), 1, empty, l.m_Active);
    l.m_Lanes->AddObstacle(Fixed(5.25f), 1, l.m_Good, l.m_Active);
    LookTransform* bare = l.m_Lanes->GetObstacles()[5][0];
    EXPECT_EQ(bare->GetNumChildren(), 0);
    // The animation and the missed-obstacle query pass over it.
    l.m_Lanes->SetCurrentTime(Fixed(5.0f));
    EXPECT_EQ(bare->m_Enabled, 1);
    EXPECT_EQ(bare->GetRotation(), Vector3T<Fixed>::Zero);
    EXPECT_EQ(bare->GetOffset(), Vector3T<Fixed>::Zero);
    EXPECT_EQ(l.m_Lanes->GetMissedObstacleTime(Fixed(5.9f)), Fixed(5.25f));
    l.m_Lanes->RemoveObstacle(l.m_Lanes->GetObstacles()[5][1]);
    EXPECT_EQ(l.m_Lanes->GetMissedObstacleTime(Fixed(5.9f)), Fixed(0));
}

// 6 obstacles in each of seconds 5, 6 and 7 and 2 in second 8.
struct Crowd : Lanes
{
    Crowd() : Lanes(SteadyTrack())
    {
        for (int second = 5; second <= 8; ++second)
            for (int k = 0; k < (second == 8 ? 2 : 6); ++k)
                m_Lanes->AddObstacle(Fixed(static_cast<float>(second) + 0.125f * static_cast<float>(k)),
                                     k % 3, k == 4 ? m_Bad : m_Good, k == 4 ? m_Inactive : m_Active);
    }
    std::vector<int> Enabled(int second) const
    {
        std::vector<int> out;
        for (Ptr<LookTransform> const& o : m_Lanes->GetObstacles()[static_cast<std::size_t>(second)])
            out.push_back(o->m_Enabled);
        return out;
    }
};

TEST(LaneGroup, AtMostFifteenShownPerSecondFarthestFirst)
{
    Crowd c;
    c.m_Lanes->SetCurrentTime(Fixed(4.9f));
    // From second 4: seconds 7 and 6 take 12 of the 15, second 5 its last
    // three; 8 lies beyond s + 3.
    EXPECT_EQ(c.Enabled(7), std::vector<int>(6, 1));
    EXPECT_EQ(c.Enabled(6), std::vector<int>(6, 1));
    EXPECT_EQ(c.Enabled(5), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(c.Enabled(8), std::vector<int>(2, 0));

    Crowd d;
    d.m_Lanes->SetCurrentTime(Fixed(5.0f));
    EXPECT_EQ(d.Enabled(8), std::vector<int>(2, 1));
    EXPECT_EQ(d.Enabled(7), std::vector<int>(6, 1));
    EXPECT_EQ(d.Enabled(6), std::vector<int>(6, 1));
    // One left for second 5: its last obstacle.
    EXPECT_EQ(d.Enabled(5), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    // Within the same second nothing changes.
    d.m_Lanes->SetCurrentTime(Fixed(5.5f));
    EXPECT_EQ(d.Enabled(5), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    // The next second hides the one left behind.
    d.m_Lanes->SetCurrentTime(Fixed(6.0f));
    EXPECT_EQ(d.Enabled(5), std::vector<int>(6, 0));
    EXPECT_EQ(d.Enabled(6), std::vector<int>(6, 1));
    EXPECT_EQ(d.Enabled(8), std::vector<int>(2, 1));
}

TEST(LaneGroup, ShowSecondCountsAgainstTheBudget)
{
    Crowd c;
    int budget = 4;
    c.m_Lanes->ShowSecond(5, 1, budget);
    EXPECT_EQ(c.Enabled(5), (std::vector<int>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(budget, -1);
    budget = 0;
    c.m_Lanes->ShowSecond(6, 1, budget);
    EXPECT_EQ(c.Enabled(6), std::vector<int>(6, 0));
    // Hiding ignores the budget; out-of-range seconds are ignored.
    c.m_Lanes->ShowSecond(5, 0, budget);
    EXPECT_EQ(c.Enabled(5), std::vector<int>(6, 0));
    budget = 5;
    c.m_Lanes->ShowSecond(-1, 1, budget);
    c.m_Lanes->ShowSecond(9, 1, budget);
    EXPECT_EQ(budget, 5);
}

TEST(LaneGroup, GoodShownObstaclesSpinAndBob)
{
    Crowd c;
    Fixed const time(5.3f);
    c.m_Lanes->SetCurrentTime(time);
    auto const& list = c.m_Lanes->GetObstacles()[6];
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        LookTransform* o = list[k];
        if (k == 4)
        {
            // Inactive shader: left still.
            EXPECT_EQ(o->GetRotation(), Vector3T<Fixed>::Zero);
            EXPECT_EQ(o->GetOffset(), Vector3T<Fixed>::Zero);
            continue;
        }
        Fixed const angle = c.m_Lanes->GetSpinRates()[6][k] * time;
        Fixed const h = Fixed::Absolute(Fixed::Sin(angle));
        Vector3T<Fixed> const up = o->GetUp();
        EXPECT_EQ(o->GetOffset(), (up * h) * Fixed(0.5f) + Shr(up, 2)) << k;
        EXPECT_EQ(o->GetRotation(),
                  Vector3T<Fixed>(Fixed::FromRaw(angle.GetRaw() >> 1), angle, angle * Fixed::FromRaw(0xC000)))
            << k;
        // Between a quarter and three quarters of a unit along the road's up.
        float const lift = o->GetOffset().Length().ToFloat();
        EXPECT_GE(lift, 0.249f);
        EXPECT_LE(lift, 0.751f);
    }
    // Hidden obstacles (second 5 but the last) and seconds beyond s + 3 stay still.
    EXPECT_EQ(c.m_Lanes->GetObstacles()[5][0]->GetRotation(), Vector3T<Fixed>::Zero);
    // A good obstacle switched to the inactive shader stops.
    LookTransform* first = list[0];
    Vector3T<Fixed> const before = first->GetRotation();
    first->GetChild(0)->Cast<Drawable>()->SetShader(c.m_Inactive);
    c.m_Lanes->SetCurrentTime(Fixed(5.7f));
    EXPECT_EQ(first->GetRotation(), before);
    EXPECT_NE(list[1]->GetRotation(), Vector3T<Fixed>::Zero);
}

TEST(LaneGroup, FindNearestObstacle)
{
    Crowd c;
    Ptr<Transform> ship = Transform::Create();
    ship->AccessWorldMatrix()[12] = Fixed(1);
    ship->AccessWorldMatrix()[13] = Fixed(2);
    ship->AccessWorldMatrix()[14] = Fixed(3);
    Fixed distance(77);
    EXPECT_EQ(c.m_Lanes->FindNearestObstacle(ship, distance), nullptr);
    EXPECT_EQ(distance, Fixed(77));

    c.m_Lanes->SetCurrentTime(Fixed(6.0f));
    auto const& list = c.m_Lanes->GetObstacles()[6];
    // World places as the draw traversal would have left them.
    float const xs[6] = {9, 4, -2, 1.5f, 30, 1};
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        list[k]->AccessWorldMatrix()[12] = Fixed(xs[k]);
        list[k]->AccessWorldMatrix()[13] = Fixed(2);
        list[k]->AccessWorldMatrix()[14] = Fixed(3);
    }
    list[5]->m_Enabled = 0; // exactly at the ship, but hidden
    EXPECT_EQ(c.m_Lanes->FindNearestObstacle(ship, distance), list[3].Get());
    EXPECT_EQ(distance, Fixed(0.25f));
    // A second without obstacles: none, distance at its largest.
    c.m_Lanes->SetCurrentTime(Fixed(1.0f));
    EXPECT_EQ(c.m_Lanes->FindNearestObstacle(ship, distance), nullptr);
    EXPECT_EQ(distance, Fixed::FromRaw(0x7FFFFFFF));
    // Beyond the tables: untouched.
    c.m_Lanes->SetCurrentTime(Fixed(50.0f));
    distance = Fixed(5);
    EXPECT_EQ(c.m_Lanes->FindNearestObstacle(ship, distance), nullptr);
    EXPECT_EQ(distance, Fixed(5));
}

TEST(LaneGroup, MissedObstacleTime)
{
    Crowd c;
    c.m_Lanes->SetCurrentTime(Fixed(6.0f));
    // Second 6 holds 6.0, 6.125, ..., 6.625; 6.5 is a mine.
    struct Case
    {
        float m_Time;
        float m_Missed;
    } const cases[] = {
        {6.0f, 0},       // nothing strictly before
        {6.125f, 6.0f},  // an obstacle exactly at the time does not count
        {6.3f, 6.25f},   // the latest one before
        {6.6f, 6.375f},  // the mine at 6.5 is skipped
        {6.99f, 6.625f}, //
        {5.5f, 0},       // second 5 is hidden now
        {3.5f, 0},       // an empty second
        {9.0f, -1},      // beyond the tables
        {-1.5f, -1},     // negative second
    };
    for (Case const& k : cases)
        EXPECT_EQ(c.m_Lanes->GetMissedObstacleTime(Fixed(k.m_Time)), Fixed(k.m_Missed)) << k.m_Time;
    // A capsule the game has dealt with no longer counts.
    c.m_Lanes->GetObstacles()[6][5]->GetChild(0)->Cast<Drawable>()->SetShader(c.m_Inactive);
    EXPECT_EQ(c.m_Lanes->GetMissedObstacleTime(Fixed(6.99f)), Fixed(6.375f));
}

TEST(LaneGroup, RemoveObstacle)
{
    Crowd c;
    Ptr<LookTransform> other = c.m_Lanes->GetObstacles()[7][0];
    // Before the first SetCurrentTime nothing is removed.
    c.m_Lanes->RemoveObstacle(other);
    EXPECT_EQ(c.m_Lanes->GetObstacles()[7].size(), 6u);

    c.m_Lanes->SetCurrentTime(Fixed(6.0f));
    Ptr<LookTransform> victim = c.m_Lanes->GetObstacles()[6][2];
    Fixed const rate3 = c.m_Lanes->GetSpinRates()[6][3];
    int const children = c.m_Lanes->GetNumChildren();
    c.m_Lanes->RemoveObstacle(victim);
    EXPECT_EQ(c.m_Lanes->GetObstacles()[6].size(), 5u);
    EXPECT_EQ(c.m_Lanes->GetObstacleTimes()[6],
              (Array<Fixed>{Fixed(6.0f), Fixed(6.125f), Fixed(6.375f), Fixed(6.5f), Fixed(6.625f)}));
    EXPECT_EQ(c.m_Lanes->GetSpinRates()[6].size(), 5u);
    EXPECT_EQ(c.m_Lanes->GetSpinRates()[6][2], rate3);
    EXPECT_EQ(victim->GetParent(), nullptr);
    EXPECT_EQ(c.m_Lanes->GetNumChildren(), children - 1);
    EXPECT_EQ(GetRefCount(victim.Get()), 1);
    // Obstacles of another second, or removed already, are left alone.
    c.m_Lanes->RemoveObstacle(victim);
    c.m_Lanes->RemoveObstacle(other);
    c.m_Lanes->RemoveObstacle(nullptr);
    EXPECT_EQ(c.m_Lanes->GetObstacles()[6].size(), 5u);
    EXPECT_EQ(c.m_Lanes->GetObstacles()[7].size(), 6u);
    EXPECT_EQ(other->GetParent(), c.m_Lanes.Get());
}

// ---- a road beyond the 16.16 range ------------------------------------------

TEST(LaneGroup, ObstaclesNearTheTimeFollowTheRoadsOrigin)
{
    // Loud bass all the way (steps of 10) and turning middle and high bands:
    // some 60,000 units of road with obstacles all along.
    Track const track =
        MakeTrack(6000, [](int i) { return P(100, Triangle(i, 6, 10, 60), Triangle(i, 9, 5, 40)); });
    Lanes l(track);
    ASSERT_TRUE(l.m_Road->IsBeyondRange());
    l.m_Lanes->Construct();
    auto const& buckets = l.m_Lanes->GetObstacles();
    ASSERT_GT(l.m_Lanes->GetGoodCount() + l.m_Lanes->GetBadCount(), 500);
    ASSERT_EQ(l.m_Lanes->GetSecondOrigins().size(), buckets.size());

    // Each obstacle's place on the whole road (64-bit 16.16), as built: on its
    // lane, 4 units either side of the road's middle or on it, above the road.
    struct Place
    {
        I64 x, y, z;
        bool operator==(Place const& b) const { return x == b.x && y == b.y && z == b.z; }
    };
    auto const wide = [](Vector3T<Fixed> const& v, Vector3T<I32> const& o)
    {
        return Place{v.x.GetRaw() + static_cast<I64>(o.x) * 65536,
                     v.y.GetRaw() + static_cast<I64>(o.y) * 65536,
                     v.z.GetRaw() + static_cast<I64>(o.z) * 65536};
    };
    std::vector<std::vector<Place>> built(buckets.size());
    for (std::size_t s = 0; s < buckets.size(); ++s)
    {
        for (std::size_t k = 0; k < buckets[s].size(); ++k)
        {
            LookTransform const* o = buckets[s][k];
            built[s].push_back(wide(o->GetTranslation(), l.m_Lanes->GetSecondOrigins()[s]));
            Fixed const t = l.m_Lanes->GetObstacleTimes()[s][k];
            Vector3T<I32> const stretch = l.m_Road->GetStretchOriginAt(t);
            Vector3T<Fixed> c, sf, u, v;
            ASSERT_TRUE(l.m_Road->EvalFrom(stretch, t, c, sf, u, v));
            Place const road = wide(sf, stretch);
            Vector3T<float> const d(static_cast<float>(built[s][k].x - road.x) / 65536.0f,
                                    static_cast<float>(built[s][k].y - road.y) / 65536.0f,
                                    static_cast<float>(built[s][k].z - road.z) / 65536.0f);
            float const across = d.Dot(Vector3T<float>(v.x.ToFloat(), v.y.ToFloat(), v.z.ToFloat()));
            float const above = d.Dot(Vector3T<float>(u.x.ToFloat(), u.y.ToFloat(), u.z.ToFloat()));
            // (The smoothed side and up vectors are not quite square to each other.)
            ASSERT_NEAR(std::fabs(across), std::fabs(across) > 2.0f ? 4.0f : 0.0f, 0.1f) << s << "/" << k;
            ASSERT_TRUE(std::fabs(above - 0.5f) < 0.1f || std::fabs(above - 0.75f) < 0.1f) << above;
        }
    }

    // Moving the origin along the road: the obstacles of the time's second and
    // the three after it are given relative to it, exactly; the others wait.
    for (Fixed const t : {Fixed(10), Fixed(200), Fixed(370), Fixed(371), Fixed(600), Fixed(740)})
    {
        SCOPED_TRACE(t.ToFloat());
        l.m_Road->Recentre(t);
        l.m_Lanes->SetCurrentTime(t);
        Vector3T<I32> const origin = l.m_Road->GetOrigin();
        for (std::size_t s = 0; s < buckets.size(); ++s)
        {
            bool const near = static_cast<int>(s) >= t.ToInt() && static_cast<int>(s) <= t.ToInt() + 3;
            Vector3T<I32> const from = l.m_Lanes->GetSecondOrigins()[s];
            if (near)
            {
                EXPECT_EQ(from, origin) << s;
            }
            for (std::size_t k = 0; k < buckets[s].size(); ++k)
            {
                LookTransform const* o = buckets[s][k];
                ASSERT_TRUE(wide(o->GetTranslation(), from) == built[s][k]) << s << "/" << k;
                if (near)
                {
                    Vector3T<Fixed> const p = o->GetTranslation();
                    EXPECT_LT(std::fabs(p.x.ToFloat()) + std::fabs(p.y.ToFloat()) +
                                  std::fabs(p.z.ToFloat() - 8192.0f),
                              3.0f * 16384.0f);
                }
            }
        }
    }
    EXPECT_NE(l.m_Road->GetOrigin(), Vector3T<I32>());
}
