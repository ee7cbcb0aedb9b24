// bench_FlowMemory: what the game holds in memory, from the engine's
// allocation counters (the typed blocks: every engine object, every image's
// pixels) and from the C++ heap (operator new, counted by this program: the
// engine's and the game's arrays and strings, and whatever else the process
// makes with new, the GL driver's C++ parts included). Measured on the PC,
// whose pointers are twice the console's, so the console holds less.
//
//   BM_RaceMemory     a 10-minute synthesised song named on the command line:
//                     analysed, loaded and raced to its end by the tests'
//                     autopilot, headless on the virtual clock, drawing
//                     nothing (VELMORA_GL_DRAW=0); peaks while the song is
//                     analysed and the race loads (load_*), and during the race
//   BM_BrowserMemory  the song browser on a folder of 5,000 songs and 100
//                     folders, listed and moved through 300 times
//
// Counters, in kilobytes and blocks: typed_peak_kb, typed_peak_blocks,
// cxx_peak_kb (the peaks), typed_kb, cxx_kb (held at the end of the race or
// with the browser shown), frames.
//
//   cd build/run && ./bench_FlowMemory
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Menus/FileBrowser.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/System/Logger.h"
#include "bench/Flow/GameRace.h"
#include "bench/Support/HeapCounter.h"

using namespace Velmora;

namespace
{
double Kilobytes(std::size_t bytes)
{
    return static_cast<double>(bytes) / 1024.0;
}

void BM_RaceMemory(benchmark::State& state)
{
    setenv("VELMORA_GL_DRAW", "0", 1);
    for (auto _ : state)
    {
        FlowBench::GameRace race;
        std::string error;
        ResetMemoryPeaks();
        HeapCounter::ResetPeak();
        if (!race.Start(600, error, true))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        MemoryCounters const load = GetMemoryCounters();
        state.counters["load_typed_peak_kb"] = Kilobytes(load.m_PeakBytes);
        state.counters["load_cxx_peak_kb"] = Kilobytes(HeapCounter::g_Peak);
        ResetMemoryPeaks();
        HeapCounter::ResetPeak();
        long frames = 0;
        while (race.IsRacing())
        {
            race.Frame();
            ++frames;
        }
        MemoryCounters const end = GetMemoryCounters();
        state.counters["typed_peak_kb"] = Kilobytes(end.m_PeakBytes);
        state.counters["typed_peak_blocks"] = static_cast<double>(end.m_PeakBlocks);
        state.counters["cxx_peak_kb"] = Kilobytes(HeapCounter::g_Peak);
        state.counters["typed_kb"] = Kilobytes(end.m_Bytes);
        state.counters["cxx_kb"] = Kilobytes(HeapCounter::g_Bytes);
        state.counters["frames"] = static_cast<double>(frames);
        race.Stop();
    }
    unsetenv("VELMORA_GL_DRAW");
}
BENCHMARK(BM_RaceMemory)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BrowserMemory(benchmark::State& state)
{
    Logger::Init(nullptr); // the browser logs every read; a benchmark keeps quiet
    std::string folder = (std::filesystem::temp_directory_path() / "sonavex-memory-music-XXXXXX").string();
    if (!mkdtemp(&folder[0]))
        return state.SkipWithError("cannot make a temporary folder");
    // Names in no order, mixed case, as a card filled by hand holds them.
    for (int i = 0; i < 5000; ++i)
    {
        unsigned const key = static_cast<unsigned>(i) * 2654435761u;
        char name[64];
        std::snprintf(name, sizeof(name), "%s%08x - Track %d.ogg", (key & 1) ? "Artist " : "artist ", key, i);
        if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
            std::fclose(file);
    }
    for (int i = 0; i < 100; ++i)
        std::filesystem::create_directory(folder + "/Album " + std::to_string(i * 7919 % 1000));

    for (auto _ : state)
    {
        ResetMemoryPeaks();
        HeapCounter::ResetPeak();
        MemoryCounters const before = GetMemoryCounters();
        std::size_t const cxxBefore = HeapCounter::g_Bytes;
        Ptr<FontTexture2D> font = FontTexture2D::Create();
        font->SetFontSize(Vector2T<Fixed>(Fixed(8), Fixed(8)));
        Ptr<Shader> shader = Shader::Create();
        shader->SetTexture(0, font);
        Ptr<FileBrowser> browser = FileBrowser::Create();
        browser->SetFontShader(shader);
        browser->AddExtension(".ogg");
        browser->SetPath(folder);
        for (int i = 0; i < 300; ++i)
            browser->SelectNext();
        MemoryCounters const shown = GetMemoryCounters();
        state.counters["typed_peak_kb"] = Kilobytes(shown.m_PeakBytes - before.m_Bytes);
        state.counters["typed_peak_blocks"] = static_cast<double>(shown.m_PeakBlocks - before.m_Blocks);
        state.counters["cxx_peak_kb"] = Kilobytes(HeapCounter::g_Peak - cxxBefore);
        state.counters["typed_kb"] = Kilobytes(shown.m_Bytes - before.m_Bytes);
        state.counters["cxx_kb"] = Kilobytes(HeapCounter::g_Bytes - cxxBefore);
        state.counters["entries"] = static_cast<double>(browser->GetEntries().size());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Logger::Exit();
}
BENCHMARK(BM_BrowserMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
