#include "Analysis/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Velmora/Math/MathT.h"

using namespace Velmora;

namespace
{
struct BandTable
{
    SpectrumBand m_Bands[SpectrumAnalyzer::BandCount];
};

// The band edges follow a geometric series with ratio 110.25^(1/3) from bin 4.
// Everything is single precision, rounded left to right, as the console computes
// it; that rounding puts the last edge at 511.9999, so bin 511 is in no band.
// 1/sqrt(v) for v = (i + 64.5) / 64, the middle of [i + 64, i + 65) / 64, as
// 2.30 fixed point: RootOfPower's first guess, good to about 8 bits.
struct ReciprocalRoots
{
    U32 m_Values[192];
    ReciprocalRoots()
    {
        for (int i = 0; i < 192; ++i)
            m_Values[i] = static_cast<U32>(1073741824.0 / std::sqrt((i + 64.5) / 64.0));
    }
};

BandTable ComputeBandTable()
{
    float const c = logf(110.25f) / logf(2.0f);
    float const r = static_cast<float>(std::pow(2.0, static_cast<double>(c / 3)));
    float const k = static_cast<float>(1.0 / 22050.0);
    BandTable table;
    table.m_Bands[0].m_Start = 4;
    table.m_Bands[0].m_End = static_cast<I32>(r * 102400.0f * k);
    table.m_Bands[1].m_Start = table.m_Bands[0].m_End;
    table.m_Bands[1].m_End = static_cast<I32>(r * r * 102400.0f * k);
    table.m_Bands[2].m_Start = table.m_Bands[1].m_End;
    table.m_Bands[2].m_End = static_cast<I32>(powf(r, 3.0f) * 102400.0f * k);
    return table;
}

BandTable const s_BandTable = ComputeBandTable();
} // namespace

SpectrumBand const& SpectrumAnalyzer::GetBand(int band)
{
    return s_BandTable.m_Bands[band];
}

SpectrumAnalyzer::SpectrumAnalyzer()
    : m_SampleRate(0), m_FftSize(FftSize), m_BlockDuration(0.0f), m_Time(0.0f), m_IsReady(false)
{
    std::memset(m_FftIn, 0, sizeof(m_FftIn));
    std::memset(m_FftOut, 0, sizeof(m_FftOut));
    std::fill(m_BandLevel, m_BandLevel + BandCount, 0.0f);
    std::fill(m_Window, m_Window + FftSize / 2, 0.0f);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    Exit();
}

void SpectrumAnalyzer::Init(I32 sampleRate, I32 channelCount)
{
    std::fill(m_BandLevel, m_BandLevel + BandCount, 0.0f);
    m_SampleRate = sampleRate;
    m_FftSize = FftSize;
    m_BlockDuration = 1024.0f / (static_cast<float>(sampleRate) * static_cast<float>(channelCount));
    m_Time = 0.0f;
    m_IsReady = true;

    // A 512-point Hamming curve over the spectrum bins (not over the samples).
    float const twoPi = MathT<float>::Pi + MathT<float>::Pi;
    for (int k = 0; k < FftSize / 2; ++k)
        m_Window[k] = 0.54f - 0.46f * cosf(twoPi * static_cast<float>(k) / 511.0f);
}

void SpectrumAnalyzer::Exit()
{
    m_IsReady = false;
}

void SpectrumAnalyzer::ProcessBlock(I16 const* samples, I32 byteCount)
{
    if (byteCount != 2 * m_FftSize || !m_IsReady)
        return;
    // A stereo block goes in as it comes, left and right interleaved: the block
    // duration counts all 1024 values as song time.
    for (int i = 0; i < FftSize; ++i)
    {
        m_FftIn[i].r = samples[i];
        m_FftIn[i].i = 0;
    }
    // Each of the five radix-4 stages divides by 4 with rounding: the output is
    // the discrete Fourier transform divided by 1024.
    m_Fft.Transform(m_FftIn, m_FftOut);
    MeasureBands();
    m_Time += m_BlockDuration;
}

float SpectrumAnalyzer::RootOfPower(U32 power)
{
    if (power == 0)
        return 0.0f;
    // The float the power becomes: m * 2^e with m below 2^24, rounded to
    // nearest, ties to even.
    int const top = 31 - __builtin_clz(power);
    U32 m = power;
    int e = 0;
    if (top > 23)
    {
        int const shift = top - 23;
        U32 const rest = power & ((1u << shift) - 1);
        U32 const half = 1u << (shift - 1);
        m = power >> shift;
        if (rest > half || (rest == half && (m & 1)))
            ++m;
        e = shift;
        if (m == 1u << 24)
        {
            m >>= 1;
            ++e;
        }
    }
    // n = m * 2^t in [2^48, 2^50) with e - t even: the root is sqrt(n) * 2^((e - t) / 2),
    // and floor(sqrt(n)) has 25 bits, one more than the result keeps.
    int t = 49 - (32 - __builtin_clz(m));
    if ((e - t) & 1)
        ++t;
    U64 const n = static_cast<U64>(m) << t;
    // a = n / 2^48 in [1, 4) and y ~ 1/sqrt(a), both 2.30; two Newton steps
    // y (3 - a y^2) / 2 make y good to some 28 bits.
    U32 const a = static_cast<U32>(n >> 18);
    static ReciprocalRoots const roots;
    U32 y = roots.m_Values[(a >> 24) - 64];
    for (int step = 0; step < 2; ++step)
    {
        U32 const yy = static_cast<U32>((static_cast<U64>(y) * y) >> 30);
        U32 const ayy = static_cast<U32>((static_cast<U64>(a) * yy) >> 30);
        y = static_cast<U32>((static_cast<U64>(y) * ((3u << 30) - ayy)) >> 31);
    }
    // sqrt(n) = a y 2^24; whatever the guess, floor(sqrt(n)) is made exact here.
    U64 s = (static_cast<U64>(a) * y) >> 36;
    while (s * s > n)
        --s;
    while ((s + 1) * (s + 1) <= n)
        ++s;
    // Rounded to 24 bits: n is even, so an odd s is never an exact root and
    // there are no ties.
    U32 r = static_cast<U32>((s + 1) >> 1);
    int p = (e - t) / 2 + 1;
    if (r == 1u << 24)
    {
        r >>= 1;
        ++p;
    }
    U32 const bits = static_cast<U32>(127 + 23 + p) << 23 | (r - (1u << 23));
    float root;
    std::memcpy(&root, &bits, sizeof(root));
    return root;
}

void SpectrumAnalyzer::MeasureBands()
{
    for (int b = 0; b < BandCount; ++b)
    {
        SpectrumBand const& band = GetBand(b);
        int const s = std::max(band.m_Start, 0);
        int const e = std::min(band.m_End, FftSize / 2);
        float sum = 0.0f;
        for (int k = s; k < e; ++k)
        {
            // The 1/1024 scaling keeps re^2 + im^2 below 2^31; it is formed in 64
            // bits only so that a value that broke this could not overflow.
            I64 const re = m_FftOut[k].r;
            I64 const im = m_FftOut[k].i;
            I64 const power = re * re + im * im;
            float const m = power < (I64(1) << 31) ? RootOfPower(static_cast<U32>(power))
                                                   : sqrtf(static_cast<float>(power));
            sum += m * m_Window[k];
        }
        m_BandLevel[b] = sum / static_cast<float>(e - s);
    }
}
