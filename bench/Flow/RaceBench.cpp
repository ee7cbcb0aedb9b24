// bench_FlowRace: frames per second of a race, headless at 320 x 240 on the
// host GL ES driver (no window, no frame pacing), the real game against a plain
// GL ES 1.1 program drawing the same frames, in one run.
//
// The game (GameRace: MainApp, its race state, the draw traversal and the GL
// ES renderer) races a synthesised 4-minute song on the real clock, steered by
// the tests' autopilot, warmed up by 600 frames. Now and then a frame is drawn
// through a recorder (FrameRecorder) that keeps what the engine handed its
// renderer; the plain program (PlainRace) loads the same driver library by
// name, makes its own context and window surface on the same display, uploads
// the recorded textures and static arrays once and draws the recorded frames with
// direct GL calls. Then blocks of 125 game frames and 125 plain frames
// alternate, 24 of each (3000 frames each), the order swapped every round so
// that a change in the machine's load falls on both. Five frames of each game
// block are recorded (outside the timing); the next plain block draws these
// five in turn, so both draw the same stretch of the race, and each recorded
// picture is compared with the plain program's, pixel by pixel.
//
// Each frame is timed on the real clock from its first call to the end of its
// swap (the autopilot's choice of buttons lies outside). Every block, and the
// game after each recorded frame, begins with one frame that is not timed.
// Counters:
//   ratio, ratio_median, ratio_min, ratio_max
//                                game fps / plain fps: over all frames, and the
//                                median, lowest and highest of the 24 rounds
//   game_fps, plain_fps          frames per second
//   game_step_ms, game_draw_ms, game_present_ms, plain_draw_ms, plain_present_ms
//                                the parts of a frame: the game's step (input,
//                                race, camera), the drawing calls, the swap
//                                (glFlush, eglWaitGL, eglSwapBuffers). The swap
//                                does not wait for llvmpipe's threads to finish
//                                the frame; the next frame's drawing does, so
//                                "draw" holds the rasterisation of the frame before
//   game_cpu_ms, plain_cpu_ms    CPU time per frame of the main thread
//   game_proc_ms, plain_proc_ms  CPU time per frame of the whole process
//                                (with llvmpipe's threads and the audio thread)
//   differing_pixels             the most pixels in which a recorded game picture
//                                and the plain program's differ (0: the same)
//   recorded, draws              frames recorded, draw calls per frame
//   load_start, load_end         the machine's 1-minute load average
// The Time column is the game's frame. A summary follows on standard error.
//
//   cd build/run && ./bench_FlowRace
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Flow/GameRace.h"
#include "bench/Flow/PlainRace.h"
#include "bench/Support/Clocks.h"

using namespace FlowBench;

namespace
{
using BenchSupport::LoadAverage;
using BenchSupport::Seconds;

constexpr int SongSeconds = 240;
constexpr int WarmFrames = 600;
constexpr int PlainWarmFrames = 100;
constexpr int Rounds = 24;
constexpr int BlockFrames = 125;
constexpr int Recordings = 5; // per game block

// Frames of one kind: wall time in parts, and CPU time.
struct Totals
{
    long m_Frames = 0;
    double m_Parts[3] = {0, 0, 0};
    double m_Thread = 0;
    double m_Process = 0;

    double Wall() const { return m_Parts[0] + m_Parts[1] + m_Parts[2]; }
    double Fps() const { return static_cast<double>(m_Frames) / Wall(); }
    double PerFrameMs(double seconds) const { return 1000.0 * seconds / static_cast<double>(m_Frames); }
    void Add(Totals const& b)
    {
        m_Frames += b.m_Frames;
        for (int p = 0; p < 3; ++p)
            m_Parts[p] += b.m_Parts[p];
        m_Thread += b.m_Thread;
        m_Process += b.m_Process;
    }
};

// Times `frames` frames, each given as its parts (up to three calls).
template<class Part0, class Part1, class Part2>
void TimeFrames(Totals& totals, int frames, Part0 part0, Part1 part1, Part2 part2)
{
    for (int i = 0; i < frames; ++i)
    {
        double const thread = Seconds(CLOCK_THREAD_CPUTIME_ID);
        double const process = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        double const t0 = Seconds(CLOCK_MONOTONIC);
        part0(i);
        double const t1 = Seconds(CLOCK_MONOTONIC);
        part1();
        double const t2 = Seconds(CLOCK_MONOTONIC);
        part2();
        double const t3 = Seconds(CLOCK_MONOTONIC);
        totals.m_Thread += Seconds(CLOCK_THREAD_CPUTIME_ID) - thread;
        totals.m_Process += Seconds(CLOCK_PROCESS_CPUTIME_ID) - process;
        totals.m_Parts[0] += t1 - t0;
        totals.m_Parts[1] += t2 - t1;
        totals.m_Parts[2] += t3 - t2;
        ++totals.m_Frames;
    }
}

// Frames of the game, with a few more drawn through the recorder between them
// (not timed): each recorded picture is checked against the plain program's.
class Comparison
{
public:
    Comparison(GameRace& game, PlainRace& plain) : m_Game(game), m_Plain(plain) {}

    bool Record(std::string& error)
    {
        std::vector<unsigned char> gamePicture, plainPicture;
        if (!m_Game.RecordFrame(m_Recording, m_Plain.GetGL().ReadPixels, gamePicture, error))
            return false;
        if (!m_Plain.Update(m_Recording))
        {
            error = "the plain program could not upload the recorded frame";
            return false;
        }
        int const last = static_cast<int>(m_Recording.m_Frames.size()) - 1;
        m_Plain.Draw(last);
        m_Plain.ReadPicture(plainPicture);
        m_Plain.Present();
        int const differing = CountDifferences(gamePicture, plainPicture);
        if (differing < 0)
        {
            error = "the pictures could not be read";
            return false;
        }
        m_MostDiffering = std::max(m_MostDiffering, differing);
        m_Draws += m_Recording.m_Frames.back().CountDraws();
        return true;
    }

    // Each block, and the game after each recorded frame, begins with a frame
    // that is not timed: it takes the switch between the two contexts, and the
    // frame before a timed one (whose rasterisation the timed one waits for)
    // is always of the same kind.
    bool GameBlock(Totals& totals, int frames, int recordings, std::string& error)
    {
        m_Game.Frame();
        for (int i = 0; i < frames; ++i)
        {
            if (i > 0 && i % (frames / recordings) == 0)
            {
                if (!Record(error))
                    return false;
                m_Game.Frame();
            }
            m_Game.Steer();
            TimeFrames(
                totals, 1, [&](int) { m_Game.Step(); }, [&] { m_Game.Draw(); }, [&] { m_Game.Present(); });
        }
        return Record(error);
    }

    // The frames recorded last, in turn.
    void PlainBlock(Totals& totals, int frames, int recordings)
    {
        int const count = static_cast<int>(m_Recording.m_Frames.size());
        int const first = std::max(0, count - recordings);
        m_Plain.MakeCurrent();
        m_Plain.Draw(first);
        m_Plain.Present();
        TimeFrames(
            totals, frames, [&](int i) { m_Index = first + i % (count - first); },
            [&] { m_Plain.Draw(m_Index); }, [&] { m_Plain.Present(); });
    }

    int RecordedFrames() const { return static_cast<int>(m_Recording.m_Frames.size()); }
    int MostDiffering() const { return m_MostDiffering; }
    double DrawsPerFrame() const { return static_cast<double>(m_Draws) / RecordedFrames(); }

private:
    static int CountDifferences(std::vector<unsigned char> const& a, std::vector<unsigned char> const& b)
    {
        if (a.size() != b.size() || a.empty())
            return -1;
        int differing = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
                ++differing;
        return differing;
    }

    GameRace& m_Game;
    PlainRace& m_Plain;
    Recording m_Recording;
    int m_Index = 0;
    int m_MostDiffering = 0;
    long m_Draws = 0;
};

void Summary(Totals const& game, Totals const& plain, std::vector<double> ratios,
             Comparison const& comparison, double loadStart, double loadEnd)
{
    std::sort(ratios.begin(), ratios.end());
    std::fprintf(stderr,
                 "\nRace frames, headless 240 x 320: %ld of the game, %ld of the plain program (%d recorded "
                 "frames in turn); load average %.2f at the start, %.2f at the end\n"
                 "        fps    ms/frame  step    draw    present  main-thread CPU ms  process CPU ms\n",
                 game.m_Frames, plain.m_Frames, comparison.RecordedFrames(), loadStart, loadEnd);
    std::fprintf(stderr, "game   %6.1f  %7.3f  %6.3f  %6.3f  %7.3f   %7.3f             %7.3f\n", game.Fps(),
                 game.PerFrameMs(game.Wall()), game.PerFrameMs(game.m_Parts[0]),
                 game.PerFrameMs(game.m_Parts[1]), game.PerFrameMs(game.m_Parts[2]),
                 game.PerFrameMs(game.m_Thread), game.PerFrameMs(game.m_Process));
    std::fprintf(stderr, "plain  %6.1f  %7.3f      -   %6.3f  %7.3f   %7.3f             %7.3f\n", plain.Fps(),
                 plain.PerFrameMs(plain.Wall()), plain.PerFrameMs(plain.m_Parts[0] + plain.m_Parts[1]),
                 plain.PerFrameMs(plain.m_Parts[2]), plain.PerFrameMs(plain.m_Thread),
                 plain.PerFrameMs(plain.m_Process));
    std::fprintf(
        stderr,
        "game fps / plain fps = %.3f (rounds: median %.3f, %.3f to %.3f); %.1f draws per frame; at most "
        "%d pixels differ between a recorded game picture and the plain program's\n\n",
        game.Fps() / plain.Fps(), ratios[ratios.size() / 2], ratios.front(), ratios.back(),
        comparison.DrawsPerFrame(), comparison.MostDiffering());
}

void BM_RaceFrames(benchmark::State& state)
{
    double const loadStart = LoadAverage();
    GameRace game;
    std::string error;
    if (!game.Start(SongSeconds, error))
        return state.SkipWithError(error.c_str());
    for (int i = 0; i < WarmFrames && game.IsRacing(); ++i)
        game.Frame();

    PlainRace plain;
    if (!plain.Start())
        return state.SkipWithError("the plain program could not set up GL ES");
    Comparison comparison(game, plain);
    // The plain program's first frames make llvmpipe build its shaders.
    Totals ignored;
    for (int i = 0; i < Recordings; ++i)
        if (!comparison.Record(error))
            return state.SkipWithError(("a frame could not be recorded: " + error).c_str());
    comparison.PlainBlock(ignored, PlainWarmFrames, Recordings);

    Totals gameTotals, plainTotals;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        Totals gameRound, plainRound;
        bool const gameFirst = ratios.size() % 2 == 0;
        if (!gameFirst)
            comparison.PlainBlock(plainRound, BlockFrames, Recordings);
        if (!comparison.GameBlock(gameRound, BlockFrames, Recordings, error))
            return state.SkipWithError(("a frame could not be recorded: " + error).c_str());
        if (gameFirst)
            comparison.PlainBlock(plainRound, BlockFrames, Recordings);
        if (!game.IsRacing())
            return state.SkipWithError("the song ended during the measurement");
        state.SetIterationTime(gameRound.Wall() / static_cast<double>(gameRound.m_Frames));
        ratios.push_back(gameRound.Fps() / plainRound.Fps());
        gameTotals.Add(gameRound);
        plainTotals.Add(plainRound);
    }
    double const loadEnd = LoadAverage();
    plain.Stop();

    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    state.counters["ratio"] = gameTotals.Fps() / plainTotals.Fps();
    state.counters["ratio_median"] = sorted[sorted.size() / 2];
    state.counters["ratio_min"] = sorted.front();
    state.counters["ratio_max"] = sorted.back();
    state.counters["game_fps"] = gameTotals.Fps();
    state.counters["plain_fps"] = plainTotals.Fps();
    state.counters["game_step_ms"] = gameTotals.PerFrameMs(gameTotals.m_Parts[0]);
    state.counters["game_draw_ms"] = gameTotals.PerFrameMs(gameTotals.m_Parts[1]);
    state.counters["game_present_ms"] = gameTotals.PerFrameMs(gameTotals.m_Parts[2]);
    state.counters["plain_draw_ms"] = plainTotals.PerFrameMs(plainTotals.m_Parts[0] + plainTotals.m_Parts[1]);
    state.counters["plain_present_ms"] = plainTotals.PerFrameMs(plainTotals.m_Parts[2]);
    state.counters["game_cpu_ms"] = gameTotals.PerFrameMs(gameTotals.m_Thread);
    state.counters["plain_cpu_ms"] = plainTotals.PerFrameMs(plainTotals.m_Thread);
    state.counters["game_proc_ms"] = gameTotals.PerFrameMs(gameTotals.m_Process);
    state.counters["plain_proc_ms"] = plainTotals.PerFrameMs(plainTotals.m_Process);
    state.counters["differing_pixels"] = comparison.MostDiffering();
    state.counters["recorded"] = comparison.RecordedFrames();
    state.counters["draws"] = comparison.DrawsPerFrame();
    state.counters["load_start"] = loadStart;
    state.counters["load_end"] = loadEnd;
    Summary(gameTotals, plainTotals, ratios, comparison, loadStart, loadEnd);
}
BENCHMARK(BM_RaceFrames)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
