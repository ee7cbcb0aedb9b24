#include "Analysis/Fft1024.h"

#include <cmath>
#include <cstdint>

#include "Velmora/Memory/Assert.h"
#include "Velmora/Types.h"

// The butterflies are small functions for reading's sake; they must be inlined
// into every stage for its offsets to become constants.
#define FFT1024_INLINE inline __attribute__((always_inline))

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FFT1024_HAS_AVX2 1
#define TARGET_AVX2 __attribute__((target("avx2")))
#else
#define FFT1024_HAS_AVX2 0
#endif

using namespace Velmora;

// The transform follows KISS FFT's recursion for 1024 = 4^5 points. Write an
// input index t in base 4 as t0 + 4 t1 + 16 t2 + 64 t3 + 256 t4. Stage 1 (m = 1)
// combines the four values that differ only in t4 into sub-transforms of
// length 4, stage 2 (m = 4) combines four of those that differ only in t3, and
// so on up to stage 5 (m = 256), which combines over t0. Every stage is one
// radix-4 butterfly per (group, k) with k < m: its four inputs are quartered,
// the last three multiplied by the twiddles of j * k * (256 / m), j = 1, 2, 3,
// and summed. Integer arithmetic is exact, so any order of the butterflies and
// any place to keep their results gives KISS FFT's numbers, as long as each
// butterfly does the same operations.

namespace
{
typedef kiss_fft_cpx Cpx;

constexpr int Size = Fft1024::Size;
constexpr int StageTwiddleCount = 4 + 16 + 64 + 256;

struct Tables
{
    // exp(-2 pi i k / 1024) in Q31, exactly as kiss_fft_alloc computes it.
    Cpx m_Twiddles[Size];
    // The four base-4 digits of 0 ... 255 reversed: the input order of stage 1.
    U8 m_Reverse[256];
    // Portable path: for the stages m = 4, 16, 64 and 256 one after the other,
    // the three twiddles of butterfly k.
    Cpx m_Stage[StageTwiddleCount][3];
#if FFT1024_HAS_AVX2
    // Vector path: the twiddles of stages 4 (m = 64) and 5 (m = 256), real and
    // imaginary parts apart, for j = 1, 2, 3 and butterfly k.
    alignas(32) I32 m_Stage4Re[3][64];
    alignas(32) I32 m_Stage4Im[3][64];
    alignas(32) I32 m_Stage5Re[3][256];
    alignas(32) I32 m_Stage5Im[3][256];
#endif
};

Tables MakeTables()
{
    Tables t;
    // KISS FFT's own expression, term for term, so that the same library
    // functions give the same doubles and the same rounding: floor(0.5 + x).
    for (int i = 0; i < Size; ++i)
    {
        double const pi = 3.141592653589793238462643383279502884197169399375105820974944;
        double const phase = -2 * pi * i / Size;
        t.m_Twiddles[i].r = static_cast<I32>(std::floor(.5 + INT32_MAX * std::cos(phase)));
        t.m_Twiddles[i].i = static_cast<I32>(std::floor(.5 + INT32_MAX * std::sin(phase)));
    }
    for (int g = 0; g < 256; ++g)
        t.m_Reverse[g] = static_cast<U8>((g & 3) << 6 | (g >> 2 & 3) << 4 | (g >> 4 & 3) << 2 | g >> 6);

    int row = 0;
    for (int m = 4; m < Size; m *= 4)
    {
        int const stride = 256 / m;
        for (int k = 0; k < m; ++k, ++row)
            for (int j = 1; j <= 3; ++j)
                t.m_Stage[row][j - 1] = t.m_Twiddles[j * k * stride];
    }
#if FFT1024_HAS_AVX2
    for (int j = 1; j <= 3; ++j)
    {
        for (int k = 0; k < 64; ++k)
        {
            t.m_Stage4Re[j - 1][k] = t.m_Twiddles[4 * j * k].r;
            t.m_Stage4Im[j - 1][k] = t.m_Twiddles[4 * j * k].i;
        }
        for (int k = 0; k < 256; ++k)
        {
            t.m_Stage5Re[j - 1][k] = t.m_Twiddles[j * k].r;
            t.m_Stage5Im[j - 1][k] = t.m_Twiddles[j * k].i;
        }
    }
#endif
    return t;
}

Tables const& GetTables()
{
    static Tables const tables = MakeTables();
    return tables;
}

// ---- portable path ----------------------------------------------------------

// KISS FFT quarters with a 64-bit product: (x * 536870911 + 2^30) >> 31, where
// 536870911 is (2^31 - 1) / 4 truncated; that is close to, but not always, x / 4
// rounded. (x - (x >> 29) + 1 + [x mod 2^29 == 0]) >> 2 gives the same for every
// 32-bit x (checked for all of them) without the product. Shifts are
// arithmetic; the sum is formed modulo 2^32, and its true value always fits.
FFT1024_INLINE I32 Quarter(I32 x)
{
    U32 const high = static_cast<U32>(x >> 29);
    U32 const exact = (static_cast<U32>(x) & 0x1FFFFFFFu) == 0 ? 1u : 0u;
    return static_cast<I32>(static_cast<U32>(x) - high + 1u + exact) >> 2;
}

FFT1024_INLINE Cpx Quarter(Cpx c)
{
    return Cpx{Quarter(c.r), Quarter(c.i)};
}

// A Q31 product sum rounded to nearest, halves up, as KISS FFT's sround(): the
// sum is exact in 64 bits; the result keeps bits 31 to 62.
FFT1024_INLINE I32 RoundQ31(I64 sum)
{
    return static_cast<I32>((sum + (I64(1) << 30)) >> 31);
}

// Both parts as sums of two products, so that the console's compiler makes
// each one multiply and one multiply-accumulate (smull, smlal). A twiddle's
// parts are at most 2^31 - 1 in size, so negating one cannot overflow.
FFT1024_INLINE Cpx Mul(Cpx a, Cpx w)
{
    I32 const minusWi = -w.i;
    return Cpx{RoundQ31(I64(a.r) * w.r + I64(a.i) * minusWi), RoundQ31(I64(a.r) * w.i + I64(a.i) * w.r)};
}

// The sums of one butterfly: 'a0' is its first value quartered, 's0' to 's2'
// the other three quartered and turned. The results go to p[0], p[m], p[2 m]
// and p[3 m], as KISS FFT forms them (exact integer sums, so the order in
// which they are formed does not matter; this one needs the fewest registers).
FFT1024_INLINE void Sum(Cpx* p, int m, Cpx a0, Cpx s0, Cpx s1, Cpx s2)
{
    Cpx const s3{s0.r + s2.r, s0.i + s2.i};
    Cpx const s4{s0.r - s2.r, s0.i - s2.i};
    Cpx const s5{a0.r - s1.r, a0.i - s1.i};
    a0.r += s1.r;
    a0.i += s1.i;
    p[2 * m] = Cpx{a0.r - s3.r, a0.i - s3.i};
    p[0] = Cpx{a0.r + s3.r, a0.i + s3.i};
    p[m] = Cpx{s5.r + s4.i, s5.i - s4.r};
    p[3 * m] = Cpx{s5.r - s4.i, s5.i + s4.r};
}

// Butterfly k = 0: its twiddles are all (2^31 - 1, 0), and a quartered value
// (below 2^29 in size) times that, rounded, is the value itself.
FFT1024_INLINE void ButterflyPlain(Cpx* p, int m, Cpx x0, Cpx x1, Cpx x2, Cpx x3)
{
    Sum(p, m, Quarter(x0), Quarter(x1), Quarter(x2), Quarter(x3));
}

// Butterfly k > 0 on p[0], p[m], p[2 m] and p[3 m], in place.
FFT1024_INLINE void ButterflyTurned(Cpx* p, int m, Cpx const* w)
{
    Cpx const s0 = Mul(Quarter(p[m]), w[0]);
    Cpx const s2 = Mul(Quarter(p[3 * m]), w[2]);
    Cpx const s1 = Mul(Quarter(p[2 * m]), w[1]);
    Sum(p, m, Quarter(p[0]), s0, s1, s2);
}

// One stage in KISS FFT's own layout: the sub-transforms lie one after the
// other, a butterfly's four values m apart. m is a constant so that the
// console's compiler can address them as offsets from one pointer.
template<int M>
void StagePortable(Cpx* out, Cpx const (*w)[3])
{
    for (Cpx* f = out; f != out + Size; f += 4 * M)
    {
        ButterflyPlain(f, M, f[0], f[M], f[2 * M], f[3 * M]);
        for (int k = 1; k < M; ++k)
            ButterflyTurned(f + k, M, w[k]);
    }
}

void TransformPortable(Tables const& t, Cpx const* in, Cpx* out)
{
    for (int g = 0; g < 256; ++g)
    {
        int const r = t.m_Reverse[g];
        ButterflyPlain(out + 4 * g, 1, in[r], in[r + 256], in[r + 512], in[r + 768]);
    }
    StagePortable<4>(out, t.m_Stage);
    StagePortable<16>(out, t.m_Stage + 4);
    StagePortable<64>(out, t.m_Stage + 4 + 16);
    StagePortable<256>(out, t.m_Stage + 4 + 16 + 64);
}

// ---- vector path (AVX2) -----------------------------------------------------

#if FFT1024_HAS_AVX2
// Eight complex values, real and imaginary parts apart.
struct Vec
{
    __m256i r;
    __m256i i;
};

TARGET_AVX2 inline __m256i Quarter8(__m256i x)
{
    __m256i const high = _mm256_srai_epi32(x, 29);
    // -1 where x mod 2^29 == 0, so subtracting it adds the 1 of those lanes.
    __m256i const exact =
        _mm256_cmpeq_epi32(_mm256_and_si256(x, _mm256_set1_epi32(0x1FFFFFFF)), _mm256_setzero_si256());
    __m256i const sum =
        _mm256_sub_epi32(_mm256_add_epi32(_mm256_sub_epi32(x, high), _mm256_set1_epi32(1)), exact);
    return _mm256_srai_epi32(sum, 2);
}

TARGET_AVX2 inline Vec Quarter8(Vec v)
{
    return Vec{Quarter8(v.r), Quarter8(v.i)};
}

// Rounds the 64-bit sums of the even lanes and of the odd lanes as RoundQ31()
// does and puts the eight results back in lane order. The low half of a sum
// shifted right by 31 is bits 31 to 62 whether the shift is logical or not.
TARGET_AVX2 inline __m256i RoundQ31x8(__m256i even, __m256i odd)
{
    __m256i const half = _mm256_set1_epi64x(I64(1) << 30);
    even = _mm256_srli_epi64(_mm256_add_epi64(even, half), 31);
    odd = _mm256_slli_epi64(_mm256_add_epi64(odd, half), 1);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// a * w, lane by lane, with exact 64-bit products (vpmuldq takes the even lanes).
TARGET_AVX2 inline Vec Mul8(Vec a, Vec w)
{
    __m256i const arOdd = _mm256_srli_epi64(a.r, 32);
    __m256i const aiOdd = _mm256_srli_epi64(a.i, 32);
    __m256i const wrOdd = _mm256_srli_epi64(w.r, 32);
    __m256i const wiOdd = _mm256_srli_epi64(w.i, 32);
    __m256i const reEven = _mm256_sub_epi64(_mm256_mul_epi32(a.r, w.r), _mm256_mul_epi32(a.i, w.i));
    __m256i const reOdd = _mm256_sub_epi64(_mm256_mul_epi32(arOdd, wrOdd), _mm256_mul_epi32(aiOdd, wiOdd));
    __m256i const imEven = _mm256_add_epi64(_mm256_mul_epi32(a.r, w.i), _mm256_mul_epi32(a.i, w.r));
    __m256i const imOdd = _mm256_add_epi64(_mm256_mul_epi32(arOdd, wiOdd), _mm256_mul_epi32(aiOdd, wrOdd));
    return Vec{RoundQ31x8(reEven, reOdd), RoundQ31x8(imEven, imOdd)};
}

// As Sum() above, eight butterflies at once.
TARGET_AVX2 inline void Sum8(Vec* y, Vec a0, Vec s0, Vec s1, Vec s2)
{
    Vec const s5{_mm256_sub_epi32(a0.r, s1.r), _mm256_sub_epi32(a0.i, s1.i)};
    a0 = Vec{_mm256_add_epi32(a0.r, s1.r), _mm256_add_epi32(a0.i, s1.i)};
    Vec const s3{_mm256_add_epi32(s0.r, s2.r), _mm256_add_epi32(s0.i, s2.i)};
    Vec const s4{_mm256_sub_epi32(s0.r, s2.r), _mm256_sub_epi32(s0.i, s2.i)};
    y[2] = Vec{_mm256_sub_epi32(a0.r, s3.r), _mm256_sub_epi32(a0.i, s3.i)};
    y[0] = Vec{_mm256_add_epi32(a0.r, s3.r), _mm256_add_epi32(a0.i, s3.i)};
    y[1] = Vec{_mm256_add_epi32(s5.r, s4.i), _mm256_sub_epi32(s5.i, s4.r)};
    y[3] = Vec{_mm256_sub_epi32(s5.r, s4.i), _mm256_add_epi32(s5.i, s4.r)};
}

// Real and imaginary parts of 1024 values, apart.
struct Planes
{
    alignas(32) I32 m_Re[Size];
    alignas(32) I32 m_Im[Size];
};

TARGET_AVX2 inline Vec Load8(Planes const& p, int index)
{
    return Vec{_mm256_load_si256(reinterpret_cast<__m256i const*>(p.m_Re + index)),
               _mm256_load_si256(reinterpret_cast<__m256i const*>(p.m_Im + index))};
}

TARGET_AVX2 inline void Store8(Planes& p, int index, Vec v)
{
    _mm256_store_si256(reinterpret_cast<__m256i*>(p.m_Re + index), v.r);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p.m_Im + index), v.i);
}

// Eight (r, i) pairs into real and imaginary parts.
TARGET_AVX2 inline Vec LoadPairs8(Cpx const* c)
{
    __m256i const order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    __m256i const a =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(c)), order);
    __m256i const b =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(c + 4)), order);
    return Vec{_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31)};
}

TARGET_AVX2 inline void StorePairs8(Cpx* c, Vec v)
{
    __m256i const low = _mm256_unpacklo_epi32(v.r, v.i);
    __m256i const high = _mm256_unpackhi_epi32(v.r, v.i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c + 4), _mm256_permute2x128_si256(low, high, 0x31));
}

TARGET_AVX2 inline Vec Broadcast8(Cpx w)
{
    return Vec{_mm256_set1_epi32(w.r), _mm256_set1_epi32(w.i)};
}

// One 8 x 8 block of 'from' (rows 'stride' apart) into the columns of 'to'.
TARGET_AVX2 inline void Transpose8x8(I32 const* from, int fromStride, I32* to, int toStride)
{
    __m256i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm256_load_si256(reinterpret_cast<__m256i const*>(from + i * fromStride));
    __m256i t[8];
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    __m256i u[8];
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i)
    {
        _mm256_store_si256(reinterpret_cast<__m256i*>(to + i * toStride),
                           _mm256_permute2x128_si256(u[i], u[i + 4], 0x20));
        _mm256_store_si256(reinterpret_cast<__m256i*>(to + (i + 4) * toStride),
                           _mm256_permute2x128_si256(u[i], u[i + 4], 0x31));
    }
}

// Eight butterflies side by side need eight neighbouring values of the same
// kind. Stages 1 to 3 keep a stage's results by k first (the digits not yet
// combined side by side, with the same twiddles across the lanes); stages 4
// and 5 keep them as KISS FFT does (k side by side, a twiddle per lane), and a
// transpose lies between the two.
TARGET_AVX2 void TransformAvx2(Tables const& t, Cpx const* in, Cpx* out)
{
    Planes a;
    Planes b;
    Vec y[4];

    // Stage 1: over t4, for the 256 values of u = t mod 256; its result for k
    // goes to a[k * 256 + u].
    for (int u = 0; u < 256; u += 8)
    {
        Sum8(y, Quarter8(LoadPairs8(in + u)), Quarter8(LoadPairs8(in + u + 256)),
             Quarter8(LoadPairs8(in + u + 512)), Quarter8(LoadPairs8(in + u + 768)));
        for (int q = 0; q < 4; ++q)
            Store8(a, q * 256 + u, y[q]);
    }

    // Stage 2: over t3, for each k < 4 and v = t mod 64; to b[(k + 4 q) * 64 + v].
    for (int k = 0; k < 4; ++k)
    {
        Vec const w1 = Broadcast8(t.m_Twiddles[64 * k]);
        Vec const w2 = Broadcast8(t.m_Twiddles[128 * k]);
        Vec const w3 = Broadcast8(t.m_Twiddles[192 * k]);
        for (int v = 0; v < 64; v += 8)
        {
            int const from = k * 256 + v;
            Vec const a0 = Quarter8(Load8(a, from));
            Vec const a1 = Quarter8(Load8(a, from + 64));
            Vec const a2 = Quarter8(Load8(a, from + 128));
            Vec const a3 = Quarter8(Load8(a, from + 192));
            if (k == 0)
                Sum8(y, a0, a1, a2, a3);
            else
                Sum8(y, a0, Mul8(a1, w1), Mul8(a2, w2), Mul8(a3, w3));
            for (int q = 0; q < 4; ++q)
                Store8(b, (k + 4 * q) * 64 + v, y[q]);
        }
    }

    // Stage 3: over t2, for each k < 16 and v = t mod 16; to a[(k + 16 q) * 16 + v].
    for (int k = 0; k < 16; ++k)
    {
        Vec const w1 = Broadcast8(t.m_Twiddles[16 * k]);
        Vec const w2 = Broadcast8(t.m_Twiddles[32 * k]);
        Vec const w3 = Broadcast8(t.m_Twiddles[48 * k]);
        for (int v = 0; v < 16; v += 8)
        {
            int const from = k * 64 + v;
            Vec const a0 = Quarter8(Load8(b, from));
            Vec const a1 = Quarter8(Load8(b, from + 16));
            Vec const a2 = Quarter8(Load8(b, from + 32));
            Vec const a3 = Quarter8(Load8(b, from + 48));
            if (k == 0)
                Sum8(y, a0, a1, a2, a3);
            else
                Sum8(y, a0, Mul8(a1, w1), Mul8(a2, w2), Mul8(a3, w3));
            for (int q = 0; q < 4; ++q)
                Store8(a, (k + 16 * q) * 16 + v, y[q]);
        }
    }

    // a[k * 16 + v] (k < 64, v < 16) to b[v * 64 + k].
    for (int k = 0; k < 64; k += 8)
    {
        for (int v = 0; v < 16; v += 8)
        {
            Transpose8x8(a.m_Re + k * 16 + v, 16, b.m_Re + v * 64 + k, 64);
            Transpose8x8(a.m_Im + k * 16 + v, 16, b.m_Im + v * 64 + k, 64);
        }
    }

    // Stage 4: over t1, for each t0 and k < 64; to a[t0 * 256 + k + 64 q].
    for (int t0 = 0; t0 < 4; ++t0)
    {
        for (int k = 0; k < 64; k += 8)
        {
            Vec w[3];
            for (int j = 0; j < 3; ++j)
                w[j] = Vec{_mm256_load_si256(reinterpret_cast<__m256i const*>(t.m_Stage4Re[j] + k)),
                           _mm256_load_si256(reinterpret_cast<__m256i const*>(t.m_Stage4Im[j] + k))};
            Vec const a0 = Quarter8(Load8(b, t0 * 64 + k));
            Vec const a1 = Quarter8(Load8(b, (t0 + 4) * 64 + k));
            Vec const a2 = Quarter8(Load8(b, (t0 + 8) * 64 + k));
            Vec const a3 = Quarter8(Load8(b, (t0 + 12) * 64 + k));
            Sum8(y, a0, Mul8(a1, w[0]), Mul8(a2, w[1]), Mul8(a3, w[2]));
            for (int q = 0; q < 4; ++q)
                Store8(a, t0 * 256 + k + 64 * q, y[q]);
        }
    }

    // Stage 5: over t0, for each k < 256; to out[k + 256 q].
    for (int k = 0; k < 256; k += 8)
    {
        Vec w[3];
        for (int j = 0; j < 3; ++j)
            w[j] = Vec{_mm256_load_si256(reinterpret_cast<__m256i const*>(t.m_Stage5Re[j] + k)),
                       _mm256_load_si256(reinterpret_cast<__m256i const*>(t.m_Stage5Im[j] + k))};
        Vec const a0 = Quarter8(Load8(a, k));
        Vec const a1 = Quarter8(Load8(a, 256 + k));
        Vec const a2 = Quarter8(Load8(a, 512 + k));
        Vec const a3 = Quarter8(Load8(a, 768 + k));
        Sum8(y, a0, Mul8(a1, w[0]), Mul8(a2, w[1]), Mul8(a3, w[2]));
        for (int q = 0; q < 4; ++q)
            StorePairs8(out + k + 256 * q, y[q]);
    }
}
#endif
} // namespace

bool Fft1024::IsAvailable(Path path)
{
    switch (path)
    {
    case Path::Portable:
        return true;
    case Path::Avx2:
#if FFT1024_HAS_AVX2
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

Fft1024::Path Fft1024::GetBestPath()
{
    return IsAvailable(Path::Avx2) ? Path::Avx2 : Path::Portable;
}

char const* Fft1024::GetPathName(Path path)
{
    return path == Path::Avx2 ? "AVX2" : "portable";
}

Fft1024::Fft1024(Path path) : m_Path(IsAvailable(path) ? path : Path::Portable)
{
    // The tables are made once, on first use (thread-safe as a local static).
    GetTables();
}

void Fft1024::Transform(kiss_fft_cpx const* in, kiss_fft_cpx* out) const
{
    VELMORA_ASSERT(in + Size <= out || out + Size <= in);
    Tables const& tables = GetTables();
#if FFT1024_HAS_AVX2
    if (m_Path == Path::Avx2)
    {
        TransformAvx2(tables, in, out);
        return;
    }
#endif
    TransformPortable(tables, in, out);
}
