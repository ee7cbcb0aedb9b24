// Fixed-point arithmetic against the float equivalents. On the console float
// runs in software routines, so the PC figures only show the relative cost of
// the integer paths; the float column is the host's hardware FPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Velmora/Math/Fixed.h"

using Velmora::Fixed;

namespace
{
// Each benchmark steps its index with (i + 1) & (InputCount - 1), so after index 1023 it wraps to
// 0 and the 1024 inputs repeat in order; a size that is not a power of two would break this mask.
constexpr size_t InputCount = 1024; // a power of two: index wraps with a mask

// Holds the same random values twice, once as Fixed and once as float, so each Fixed benchmark and
// its float twin work on equal inputs at equal indices.
struct Inputs
{
    std::vector<Fixed> a, b, angle, positive;
    std::vector<float> af, bf, anglef, positivef;

    Inputs()
    {
        // A fixed seed gives the same inputs on every run, so timings stay comparable from run to
        // run.
        std::mt19937 rng(1234u);
        std::uniform_real_distribution<float> values(-200.0f, 200.0f);
        std::uniform_real_distribution<float> angles(-720.0f, 720.0f);
        // Square-root inputs are drawn from zero upwards only, so Sqrt and std::sqrt never see a
        // negative value.
        std::uniform_real_distribution<float> positives(0.0f, 30000.0f);
        for (size_t i = 0; i < InputCount; ++i)
        {
            float x = values(rng);
            float y = values(rng);
            // The replacement happens before either column is filled, so the Fixed and float
            // divisors get the same value.
            if (std::fabs(y) < 0.01f)
                y = 0.5f; // keep divisors away from zero in both columns
            float const t = angles(rng);
            float const p = positives(rng);
            a.push_back(Fixed(x));
            b.push_back(Fixed(y));
            angle.push_back(Fixed(t));
            positive.push_back(Fixed(p));
            af.push_back(x);
            bf.push_back(y);
            anglef.push_back(t);
            positivef.push_back(p);
        }
    }
};

// Each benchmark calls this before its timed loop, so the inputs are built once on the first call
// and never inside a measurement.
Inputs const& GetInputs()
{
    static Inputs const inputs;
    return inputs;
}

// Set-up and tear-down follow scope, so the lookup tables exist only while the benchmark that
// declares a guard is running.
struct TablesGuard
{
    TablesGuard() { Fixed::InitLookupTables(); }
    ~TablesGuard() { Fixed::ExitLookupTables(); }
};

void BM_FixedMul(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        // DoNotOptimize keeps the product from being dropped as unused, and the loop stays free of
        // any other work.
        benchmark::DoNotOptimize(in.a[i] * in.b[i]);
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FixedMul);

void BM_FloatMul(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in.af[i] * in.bf[i]);
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FloatMul);

void BM_FixedDiv(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in.a[i] / in.b[i]);
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FixedDiv);

void BM_FloatDiv(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(in.af[i] / in.bf[i]);
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FloatDiv);

// The exact 64-bit division that fpdiv's unrolled sequence replaces (the
// console's CPU has no divide instruction; the PC's does).
void BM_Int64Div(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        // Widening to 64 bits before the multiply keeps the raw value times 65536 from
        // overflowing, since the product can need up to 48 bits.
        long long const n = static_cast<long long>(in.a[i].GetRaw()) * 65536;
        benchmark::DoNotOptimize(static_cast<int>(n / in.b[i].GetRaw()));
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_Int64Div);

void BM_FixedSqrt(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Fixed::Sqrt(in.positive[i]));
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FixedSqrt);

void BM_FloatSqrt(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::sqrt(in.positivef[i]));
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FloatSqrt);

void BM_FixedSin(benchmark::State& state)
{
    // The guard is created before the timed loop, so building the lookup tables is not counted in
    // the sine timings.
    TablesGuard tables;
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Fixed::Sin(in.angle[i]));
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FixedSin);

void BM_FloatSin(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::sin(in.anglef[i] * 0.017453292f));
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FloatSin);

void BM_FixedArcTan2(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Fixed::ArcTan2(in.a[i], in.b[i]));
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FixedArcTan2);

void BM_FloatArcTan2(benchmark::State& state)
{
    Inputs const& in = GetInputs();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::atan2(in.af[i], in.bf[i]) * 57.29578f);
        i = (i + 1) & (InputCount - 1);
    }
}
BENCHMARK(BM_FloatArcTan2);
} // namespace
