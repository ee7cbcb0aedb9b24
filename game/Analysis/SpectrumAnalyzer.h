#pragma once
// Measures one block of 1024 decoded values: a 1024-point fixed-point FFT and
// the window-weighted mean magnitude of three frequency bands (low, middle,
// high). The transform runs in 32-bit integers because the console has no FPU;
// only the bin magnitudes, the band sums and the time keeping use floats.
#include "Analysis/Fft1024.h"
#include "Velmora/Types.h"

// A half-open range [m_Start, m_End) of FFT bins.
struct SpectrumBand
{
    Velmora::I32 m_Start;
    Velmora::I32 m_End;
};

class SpectrumAnalyzer
{
public:
    static constexpr int FftSize = 1024;
    static constexpr int BandCount = 3;

    // The band table, computed once at program start: [4, 22), [22, 106), [106, 511).
    static SpectrumBand const& GetBand(int band);
    // sqrtf(static_cast<float>(power)) for a power below 2^31, bit for bit, in
    // integer arithmetic: the console has no floating-point unit, and the C
    // library's square root was the analysis's costliest single function.
    static float RootOfPower(Velmora::U32 power);

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(SpectrumAnalyzer const&) = delete;
    SpectrumAnalyzer& operator=(SpectrumAnalyzer const&) = delete;

    // Prepares for a song; the channel count only scales the song time of a block.
    void Init(Velmora::I32 sampleRate, Velmora::I32 channelCount);
    // Forgets the song: blocks are ignored until Init is called again.
    void Exit();

    // Transforms and measures one block of 1024 signed 16-bit values (interleaved
    // channels as they come) and advances the song time by one block. Blocks of
    // any other size than 2048 bytes are ignored.
    void ProcessBlock(Velmora::I16 const* samples, Velmora::I32 byteCount);
    // Band levels of the last transform.
    void MeasureBands();

    float GetBandLevel(int band) const { return m_BandLevel[band]; }
    float GetTime() const { return m_Time; }
    float GetBlockDuration() const { return m_BlockDuration; }
    Velmora::I32 GetSampleRate() const { return m_SampleRate; }
    float GetWindow(int bin) const { return m_Window[bin]; }
    kiss_fft_cpx const* GetFftOut() const { return m_FftOut; }

private:
    Velmora::I32 m_SampleRate;
    Velmora::I32 m_FftSize;
    float m_BlockDuration;
    Fft1024 m_Fft;
    kiss_fft_cpx m_FftIn[FftSize];
    kiss_fft_cpx m_FftOut[FftSize];
    float m_BandLevel[BandCount];
    float m_Time;
    float m_Window[FftSize / 2];
    bool m_IsReady;
};
