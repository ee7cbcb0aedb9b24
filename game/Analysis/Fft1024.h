#pragma once
// The song analysis's transform: a forward FFT of exactly 1024 points in 32-bit
// fixed point. It does KISS FFT's fixed-point computation (FIXED_POINT=32: five
// radix-4 stages, each quartering its inputs with rounding, twiddles in Q31,
// every product rounded to nearest) with the same products, roundings and
// scalings, so it gives the same integers as kiss_fft() for every input that
// KISS FFT computes without overflowing 32 bits (every block of 16-bit samples
// is such an input). Only the loop shape is its own: no recursion, twiddles laid
// out per stage, a quartering without a 64-bit product, and a vector path for
// PCs whose CPU has AVX2, chosen at run time.
#include <kiss_fft.h>

class Fft1024
{
public:
    static constexpr int Size = 1024;

    enum class Path
    {
        Portable, // plain C++, which the console's compiler turns into ARM multiply-accumulates
        Avx2      // x86 with AVX2
    };

    // Whether this machine can run 'path'.
    static bool IsAvailable(Path path);
    // The fastest path this machine can run.
    static Path GetBestPath();
    static char const* GetPathName(Path path);

    // A path this machine cannot run falls back to the portable one.
    explicit Fft1024(Path path = GetBestPath());

    // Forward transform of 1024 values into 1024 values ('in' and 'out' must not
    // overlap): the discrete Fourier transform divided by 1024, as KISS FFT's
    // fixed-point build rounds it.
    void Transform(kiss_fft_cpx const* in, kiss_fft_cpx* out) const;

    Path GetPath() const { return m_Path; }

private:
    Path m_Path;
};
