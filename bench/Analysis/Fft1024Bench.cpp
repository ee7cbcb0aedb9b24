// The analysis's 1024-point transform, each path, against KISS FFT's on the
// same block of a synthesised song.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "Analysis/Fft1024.h"
#include "SongSynth.h"

namespace
{
// The first Fft1024::Size samples of a 512-frame render become the real parts, with zero imaginary
// parts, so every path transforms the same block.
std::vector<kiss_fft_cpx> SongBlock()
{
    SongSynth::SongSpec spec;
    spec.m_Content = SongSynth::Content::Piece;
    spec.m_Frames = 512;
    std::vector<std::int16_t> const samples = SongSynth::Render16(spec);
    std::vector<kiss_fft_cpx> in(Fft1024::Size);
    for (int i = 0; i < Fft1024::Size; ++i)
        in[static_cast<std::size_t>(i)] = kiss_fft_cpx{samples[static_cast<std::size_t>(i)], 0};
    return in;
}

void BM_Fft1024(benchmark::State& state, Fft1024::Path path)
{
    // A path this CPU lacks is reported as an error instead of being measured.
    if (!Fft1024::IsAvailable(path))
    {
        state.SkipWithError("this CPU cannot run the path");
        return;
    }
    std::vector<kiss_fft_cpx> const in = SongBlock();
    std::vector<kiss_fft_cpx> out(Fft1024::Size);
    Fft1024 const fft(path);
    for (auto _ : state)
    {
        fft.Transform(in.data(), out.data());
        // Keeps the output writes from being dropped as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_Fft1024, Portable, Fft1024::Path::Portable);
BENCHMARK_CAPTURE(BM_Fft1024, Avx2, Fft1024::Path::Avx2);
} // namespace
