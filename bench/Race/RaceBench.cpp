// A race on a 10-minute course, frame by frame: the race step (lanes, motion,
// placement, course time, collisions, read-outs, star field, effects, end
// check) and the draw traversal on a recording renderer that also rebuilds the
// drawables as the real renderer does before drawing them, so the GL driver is
// the only thing left out. Run from the build's run folder (the data set).
//
// Allocation check: this program interposes malloc, calloc and realloc and
// counts calls while a counter is armed; "allocs/iter" is the count per frame
// once warm (the goal is none).
//
// Instructions per frame: every measured frame goes through
// MeasuredRaceFrame, so
//   valgrind --tool=callgrind --toggle-collect=MeasuredRaceFrame ./bench_Race --benchmark_min_time=0.05
// counts exactly the measured frames (divide by the function's calls); the
// callgrind output's Race::Step and DrawTree::Draw give the split. The race
// runs without a best run (ghost:0) and against one (ghost:1: a run that
// changes lanes three times a second and scores twice a second); add
// --benchmark_filter=ghost:0 or ghost:1 to count one of them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Flow/Interface.h"
#include "Race/Race.h"
#include "Race/RunFile.h"
#include "Velmora/App/Input.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/System.h"
#include "bench/Support/AllocationCounter.h"
#include "tests/Scene/RecordingRender.h"

using AllocationCounter::g_Allocations;
using AllocationCounter::g_Counting;

using namespace Velmora;

namespace
{
constexpr int SongSeconds = 600;

// A track file of 10 minutes, a control point every 0.125 s, with band levels
// in the ranges a real analysis gives (beats, phrases and noise), written once.
std::string WriteTrack()
{
    std::string const song =
        (std::filesystem::temp_directory_path() / ("sonavex-race-bench-" + std::to_string(getpid()) + ".ogg"))
            .string();
    FILE* file = std::fopen((song + ".trk").c_str(), "wb");
    if (!file)
        return std::string();
    int const version = 1;
    int const count = SongSeconds * 8;
    std::fwrite(&version, 4, 1, file);
    std::fwrite(&count, 4, 1, file);
    unsigned seed = 12345;
    for (int i = 1; i <= count; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        float const noise = static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
        float const t = static_cast<float>(i) * 0.125f;
        float const phrase = 0.6f + 0.4f * std::sin(t * 0.21f);
        float const beat = std::fabs(std::sin(t * 3.14159f));
        float const record[4] = {phrase * (60.0f + 140.0f * beat) + 20.0f * noise,
                                 phrase * (30.0f + 40.0f * std::sin(t * 0.7f + 1.0f)) + 10.0f * noise,
                                 10.0f + 15.0f * phrase * std::fabs(std::sin(t * 6.1f)) + 5.0f * noise, t};
        std::fwrite(record, 4, 4, file);
    }
    std::fclose(file);
    return song;
}

// The best run the ghost variant races against, beside the track file: every
// lane in turn three times a second, 100 points twice a second.
bool WriteRun(std::string const& song)
{
    BestRun run;
    if (!RunFile::StampTrack(song + ".trk", run.m_Track))
        return false;
    for (int i = 1; i < SongSeconds * 3; ++i)
        run.m_Lanes.push_back(LaneMark{Fixed::FromRaw(i * 65536 / 3), i % 5 - 2});
    for (int i = 1; i < SongSeconds * 2; ++i)
        run.m_Scores.push_back(ScoreMark{Fixed::FromRaw(i * 32768), i * 100});
    run.m_Score = run.m_Scores.back().m_Score;
    return RunFile::Write(song + ".run", run);
}

// Records the calls and rebuilds each drawable right before it is "drawn",
// as the GL ES renderer does.
class BenchRender : public SceneTest::RecordingRender
{
public:
    static BenchRender* Create() { return NewObject<BenchRender>(); }
    void Draw(Drawable* drawable, Matrix4T<Fixed> const& world) override
    {
        drawable->UpdateDrawable();
        SceneTest::RecordingRender::Draw(drawable, world);
    }
};

// The game's scene with a race in it, driven at exactly 60 frames a second by
// a button pattern that visits every lane.
struct RaceBench
{
    std::string m_Song;
    Ptr<Transform> m_Root;
    Ptr<Transform> m_SceneTransform;
    Ptr<Interface> m_Interface;
    Ptr<Shader> m_Gui;
    Ptr<BenchRender> m_Render;
    Ptr<DrawTree> m_Tree;
    Ptr<Race> m_Race;
    long long m_Frame = 0;
    Fixed m_Time;
    U32 m_PrevButtons = 0;
    long m_Races = 0;
    long m_Frames = 0;

    RaceBench()
    {
        Logger::Init(nullptr); // quiet: the log would dominate the timings
        Fixed::InitLookupTables();
        System::Init();
        m_Song = WriteTrack();
        m_Root = Transform::Create();
        m_SceneTransform = Transform::Create();
        m_SceneTransform->SetParent(m_Root);
        m_Interface = Interface::Create();
        m_Interface->Build(m_Root, nullptr);
        m_Gui = CreateTexturedShader("./Data/Sonavex/gui01.png", false, Shader::BlendAlpha);
        if (m_Gui)
            m_Gui->SetLayer(1);
        m_Render = BenchRender::Create();
        m_Render->Init();
        m_Tree = DrawTree::Create();
        m_Tree->SetRenderer(m_Render);
        m_Tree->SetSceneRoot(m_Root);
        m_Race = Race::Create();
    }
    ~RaceBench()
    {
        if (m_Race)
            m_Race->Leave();
        std::remove((m_Song + ".trk").c_str());
        std::remove((m_Song + ".run").c_str());
    }

    // A race of the song, against the ghost of a best run or without one.
    bool Enter(bool ghost)
    {
        std::remove((m_Song + ".run").c_str());
        if (ghost && !WriteRun(m_Song))
            return false;
        Race::Scene const scene{m_Root, m_SceneTransform, m_Interface->m_HudGroup,
                                m_Interface->m_BigFontShader, m_Gui};
        if (m_Song.empty() || !m_Race->Enter(scene, m_Song, nullptr) || m_Race->GetGhost().HasRun() != ghost)
            return false;
        m_Tree->SetCamera(m_Race->GetCamera());
        // What a race shows only now and then (the energy bars, the flash, the
        // burst, the fade) is drawn once: the rectangles are built on their
        // first draw and the draw lists grow to hold them, once per run in the
        // game, so part of warming up here.
        Node* occasional[] = {m_Race->GetFade(), m_Race->GetPickupEffect(), m_Race->GetPerfectEffect()};
        for (int e = 0; e < Race::EnergyLevels; ++e)
            m_Race->GetEnergyBar(e)->m_Enabled = 1;
        for (Node* node : occasional)
            node->m_Enabled = 1;
        m_Render->Reset();
        m_Tree->Draw();
        for (Node* node : occasional)
            node->m_Enabled = 0;
        m_Race->ApplyPickup(nullptr); // only the bar of the energy shows again
        m_Frame = 0;
        m_Time = Fixed(0);
        m_Race->Start(0);
        ++m_Races;
        return true;
    }

    U32 Ticks() const { return static_cast<U32>(m_Frame * 1000000LL / 60); }

    // One frame: the step, then the draw. True when the race is over.
    bool Frame()
    {
        static U32 const pattern[] = {Input::ButtonRight, Input::ButtonRight, Input::ButtonLeft,
                                      Input::ButtonLeft,  Input::ButtonLeft,  Input::ButtonLeft,
                                      Input::ButtonRight, Input::ButtonRight};
        ++m_Frame;
        ++m_Frames;
        Fixed const previous = m_Time;
        m_Time = Fixed::FromRaw(static_cast<I32>(static_cast<U64>(Ticks()) * 65536u / 1000000u));
        U32 const buttons = m_Frame % 20 == 0 ? pattern[(m_Frame / 20) % 8] : 0;
        bool const over = m_Race->Step(buttons, m_PrevButtons, m_Time - previous, Ticks());
        m_PrevButtons = buttons;
        m_Render->Reset();
        m_Tree->Draw();
        return over;
    }
};

RaceBench& GetBench()
{
    static RaceBench bench;
    return bench;
}

// Proves the interposed functions see both kinds of allocation.
bool AllocationCounterWorks()
{
    g_Allocations = 0;
    g_Counting = true;
    std::string* text = new std::string(100, 'x');
    Ptr<Transform> t = Transform::Create();
    g_Counting = false;
    delete text;
    return g_Allocations >= 3;
}
} // namespace

// Kept out of line so that callgrind can count exactly the measured frames.
extern "C" __attribute__((noinline)) bool MeasuredRaceFrame(RaceBench* bench)
{
    return bench->Frame();
}

namespace
{
void BM_RaceFrame(benchmark::State& state)
{
    if (!AllocationCounterWorks())
    {
        state.SkipWithError("allocation counter does not see allocations");
        return;
    }
    RaceBench& bench = GetBench();
    bool const ghost = state.range(0) != 0;
    if (!bench.Enter(ghost))
    {
        state.SkipWithError("the race could not be entered (run from the build's run folder)");
        return;
    }
    // Warm: every list has grown to its size, the read-outs were laid out.
    for (int i = 0; i < 600; ++i)
        bench.Frame();

    g_Allocations = 0;
    g_Counting = true;
    std::chrono::steady_clock::duration longest{};
    // A road beyond the 16.16 range moves the world's origin with the ship now and then.
    int moves = 0;
    Vector3T<I32> origin = bench.m_Race->GetTrack()->GetHighway()->GetOrigin();
    for (auto _ : state)
    {
        auto const start = std::chrono::steady_clock::now();
        bool const over = MeasuredRaceFrame(&bench);
        auto const took = std::chrono::steady_clock::now() - start;
        if (took > longest)
            longest = took;
        Vector3T<I32> const now = bench.m_Race->GetTrack()->GetHighway()->GetOrigin();
        moves += now != origin;
        origin = now;
        if (over)
        {
            // A new race of the same song, outside the measurement.
            state.PauseTiming();
            g_Counting = false;
            bench.m_Race->Leave();
            bench.Enter(ghost);
            for (int i = 0; i < 600; ++i)
                bench.Frame();
            origin = bench.m_Race->GetTrack()->GetHighway()->GetOrigin();
            g_Counting = true;
            state.ResumeTiming();
        }
    }
    g_Counting = false;
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(g_Allocations), benchmark::Counter::kAvgIterations);
    state.counters["longest_us"] = std::chrono::duration<double, std::micro>(longest).count();
    state.counters["song_s"] = bench.m_Race->GetSongTime().ToFloat();
    state.counters["calls/frame"] = static_cast<double>(bench.m_Render->GetCalls().size());
    state.counters["origin_moves"] = moves;
    bench.m_Race->Leave();
}
BENCHMARK(BM_RaceFrame)->ArgName("ghost")->Arg(0)->Arg(1);

} // namespace
