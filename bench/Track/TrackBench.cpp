// Track geometry timings: building the course of a 10-minute song once, and
// the per-frame work of a race (window, road sample, obstacle visibility and
// animation).
#include <benchmark/benchmark.h>

#include <cmath>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/System/Logger.h"
#include "Velmora/Track/HighwayGeometry.h"
#include "Velmora/Track/LaneGroup.h"

using namespace Velmora;

namespace
{
// A control point every 0.1277 s (11 blocks of 512 stereo frames at 44.1 kHz),
// as the analysis emits them: 600 s give 4698 points plus the origin.
constexpr int SongSeconds = 600;
constexpr float PointSpacing = 11.0f * 512.0f / 44100.0f;

struct Song
{
    Array<Vector3T<Fixed>> m_Points;
    Array<Fixed> m_Times;

    Song()
    {
        Logger::Init(nullptr); // quiet: the log would dominate the timings
        Fixed::InitLookupTables();
        // Deterministic band levels with beats, phrases and noise, in the
        // ranges a real analysis gives (tens to a few hundred).
        unsigned seed = 12345;
        auto noise = [&seed]()
        {
            seed = seed * 1103515245u + 12345u;
            return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
        };
        int const count = static_cast<int>(SongSeconds / PointSpacing) + 1;
        for (int i = 0; i < count; ++i)
        {
            float const t = static_cast<float>(i) * PointSpacing;
            float const phrase = 0.6f + 0.4f * std::sin(t * 0.21f);
            float const beat = std::fabs(std::sin(t * 3.14159f));
            Vector3T<float> const level(
                phrase * (60.0f + 140.0f * beat) + 20.0f * noise(),
                phrase * (30.0f + 40.0f * std::sin(t * 0.7f + 1.0f)) + 10.0f * noise(),
                10.0f + 15.0f * phrase * std::fabs(std::sin(t * 6.1f)) + 5.0f * noise());
            m_Points.push_back(Vector3T<Fixed>(Fixed(level.x), Fixed(level.y), Fixed(level.z)));
            m_Times.push_back(Fixed(i == 0 ? 0.0f : t));
        }
        m_Points[0] = m_Points[1];
    }
};

Song const& GetSong()
{
    static Song const song;
    return song;
}

Ptr<Transform> MakePrototype()
{
    Ptr<Transform> root = Transform::Create();
    Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
    geometry->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    geometry->SetIndexArray({0, 1, 2});
    geometry->SetParent(root);
    return root;
}

struct Course
{
    Ptr<HighwayGeometry> m_Road = HighwayGeometry::Create();
    Ptr<LaneGroup> m_Lanes = LaneGroup::Create();
    Ptr<Shader> m_Active = Shader::Create();
    Ptr<Shader> m_Inactive = Shader::Create();

    Course()
    {
        m_Road->Construct(GetSong().m_Points, GetSong().m_Times);
        m_Lanes->SetGoodObstacle(MakePrototype());
        m_Lanes->SetBadObstacle(MakePrototype());
        m_Lanes->SetActiveShader(m_Active);
        m_Lanes->SetInactiveShader(m_Inactive);
        m_Lanes->SetHighway(m_Road);
        m_Lanes->Construct();
    }
};

void BM_HighwayConstruct(benchmark::State& state)
{
    Song const& song = GetSong();
    for (auto _ : state)
    {
        Ptr<HighwayGeometry> road = HighwayGeometry::Create();
        road->Construct(song.m_Points, song.m_Times);
        benchmark::DoNotOptimize(road->GetNumVertices());
    }
    state.counters["points"] = static_cast<double>(song.m_Points.size());
}
BENCHMARK(BM_HighwayConstruct)->Unit(benchmark::kMillisecond);

void BM_LaneGroupConstruct(benchmark::State& state)
{
    Song const& song = GetSong();
    Ptr<HighwayGeometry> road = HighwayGeometry::Create();
    road->Construct(song.m_Points, song.m_Times);
    Ptr<Transform> good = MakePrototype(), bad = MakePrototype();
    Ptr<Shader> active = Shader::Create(), inactive = Shader::Create();
    int obstacles = 0;
    for (auto _ : state)
    {
        Ptr<LaneGroup> lanes = LaneGroup::Create();
        lanes->SetGoodObstacle(good);
        lanes->SetBadObstacle(bad);
        lanes->SetActiveShader(active);
        lanes->SetInactiveShader(inactive);
        lanes->SetHighway(road);
        lanes->Construct();
        obstacles = lanes->GetGoodCount() + lanes->GetBadCount();
    }
    state.counters["obstacles"] = obstacles;
}
BENCHMARK(BM_LaneGroupConstruct)->Unit(benchmark::kMillisecond);

// The highway's per-frame pair: SetCurrentTime and Eval, 60 frames a second
// through the whole song (the window moves once a second).
void BM_HighwayFrame(benchmark::State& state)
{
    static Course course;
    HighwayGeometry* road = course.m_Road;
    Fixed const duration = road->GetDuration();
    Fixed const frame = Fixed::FromRaw(65536 / 60);
    Fixed t;
    Vector3T<Fixed> c, s, u, v;
    for (auto _ : state)
    {
        road->Recentre(t);
        road->SetCurrentTime(t);
        benchmark::DoNotOptimize(road->Eval(t, c, s, u, v));
        benchmark::DoNotOptimize(c);
        t += frame;
        if (t >= duration)
            t = Fixed(0);
    }
}
BENCHMARK(BM_HighwayFrame);

// The whole per-frame course step: the highway's pair plus the lanes'
// SetCurrentTime (visibility on a new second, spin and bob of the shown
// capsules) and the two collision queries.
void BM_CourseFrame(benchmark::State& state)
{
    static Course course;
    HighwayGeometry* road = course.m_Road;
    LaneGroup* lanes = course.m_Lanes;
    Ptr<Transform> ship = Transform::Create();
    Fixed const duration = road->GetDuration();
    Fixed const frame = Fixed::FromRaw(65536 / 60);
    Fixed t;
    Vector3T<Fixed> c, s, u, v;
    for (auto _ : state)
    {
        road->Recentre(t);
        road->SetCurrentTime(t);
        road->Eval(t, c, s, u, v);
        lanes->SetCurrentTime(t);
        Fixed d;
        benchmark::DoNotOptimize(lanes->FindNearestObstacle(ship, d));
        benchmark::DoNotOptimize(lanes->GetMissedObstacleTime(t));
        t += frame;
        if (t >= duration)
            t = Fixed(0);
    }
}
BENCHMARK(BM_CourseFrame);

// Moving the world's origin on the longest road the track format holds
// (32,768 points, loud all the way: some 300,000 units): the ribbon's 65,536
// vertices are given anew relative to it. A race does this once every 16,384
// units or more, a few dozen times at most in a whole race.
void BM_HighwayRecentre(benchmark::State& state)
{
    GetSong(); // quiets the log and makes the tables
    static Ptr<HighwayGeometry> const road = []
    {
        Array<Vector3T<Fixed>> points;
        Array<Fixed> times;
        for (int i = 0; i < 32768; ++i)
        {
            float const t = static_cast<float>(i) * 0.125f;
            points.push_back(Vector3T<Fixed>(Fixed(190.0f + 10.0f * std::sin(t * 3.4f)),
                                             Fixed(70.0f + 50.0f * std::sin(t * 5.0f + 1.0f)),
                                             Fixed(40.0f + 30.0f * std::sin(t * 8.2f + 2.0f))));
            times.push_back(Fixed(t));
        }
        Ptr<HighwayGeometry> r = HighwayGeometry::Create();
        r->Construct(points, times);
        return r;
    }();
    Fixed const near = road->GetDuration() * Fixed(0.5f);
    Fixed const far = road->GetDuration() * Fixed(0.75f);
    bool at = false;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(road->Recentre(at ? near : far));
        at = !at;
    }
    state.counters["beyond_range"] = road->IsBeyondRange() ? 1 : 0;
}
BENCHMARK(BM_HighwayRecentre)->Unit(benchmark::kMicrosecond);
} // namespace
