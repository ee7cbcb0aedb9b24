#include "Velmora/Math/Fixed.h"

#include <cmath>

#include "Velmora/Memory/Assert.h"

namespace Velmora
{
namespace
{
// Restoring long division of the 48-bit dividend (ua << 16) by d, one quotient
// bit per step, most significant first; only the low 32 quotient bits are kept.
// The remainder stays below d <= 2^31, so shifting it left never overflows.
// A step's argument is the bit of ua it brings down, which yields quotient bit
// (argument + 16): HIGH steps (quotient bits 47..32) keep only the remainder,
// KEEP steps give quotient bits 31..16, ZERO steps bring down the 16 zero
// fraction bits and give quotient bits 15..0.
// Each step is branch-free: the compare yields the quotient bit, which masks
// the subtraction. Quotient bits enter q from the right, so after the last step
// q holds quotient bits 31..0 (bits skipped at entry are zero).
#define FPDIV_STEP_HIGH(bit)                                                                                 \
    {                                                                                                        \
        r = (r << 1) | ((ua >> (bit)) & 1u);                                                                 \
        U32 const ge = r >= d ? 1u : 0u;                                                                     \
        r -= d & (0u - ge);                                                                                  \
    }
#define FPDIV_STEP_KEEP(bit)                                                                                 \
    {                                                                                                        \
        r = (r << 1) | ((ua >> (bit)) & 1u);                                                                 \
        U32 const ge = r >= d ? 1u : 0u;                                                                     \
        r -= d & (0u - ge);                                                                                  \
        q = (q << 1) | ge;                                                                                   \
    }
#define FPDIV_STEP_ZERO()                                                                                    \
    {                                                                                                        \
        r <<= 1;                                                                                             \
        U32 const ge = r >= d ? 1u : 0u;                                                                     \
        r -= d & (0u - ge);                                                                                  \
        q = (q << 1) | ge;                                                                                   \
    }

U32 DivideUnrolled(U32 ua, U32 d)
{
    // Leading steps whose partial dividend is still below the divisor give zero
    // quotient bits; skip 28, 12 or 4 of them (the top 28, 12 or 4 dividend bits
    // become the starting remainder) when that remainder is below d.
    int skip;
    U32 r;
    if ((ua >> 4) < d)
    {
        skip = 28;
        r = ua >> 4;
    }
    else if ((ua >> 20) < d)
    {
        skip = 12;
        r = ua >> 20;
    }
    else if ((ua >> 28) < d)
    {
        skip = 4;
        r = ua >> 28;
    }
    else
    {
        skip = 0;
        r = 0;
    }
    U32 q = 0;
    switch (skip)
    {
    case 0:
        FPDIV_STEP_HIGH(31)
        FPDIV_STEP_HIGH(30)
        FPDIV_STEP_HIGH(29)
        FPDIV_STEP_HIGH(28)
        [[fallthrough]];
    case 4:
        FPDIV_STEP_HIGH(27)
        FPDIV_STEP_HIGH(26)
        FPDIV_STEP_HIGH(25)
        FPDIV_STEP_HIGH(24)
        FPDIV_STEP_HIGH(23)
        FPDIV_STEP_HIGH(22)
        FPDIV_STEP_HIGH(21)
        FPDIV_STEP_HIGH(20)
        [[fallthrough]];
    case 12:
        FPDIV_STEP_HIGH(19)
        FPDIV_STEP_HIGH(18)
        FPDIV_STEP_HIGH(17)
        FPDIV_STEP_HIGH(16)
        FPDIV_STEP_KEEP(15)
        FPDIV_STEP_KEEP(14)
        FPDIV_STEP_KEEP(13)
        FPDIV_STEP_KEEP(12)
        FPDIV_STEP_KEEP(11)
        FPDIV_STEP_KEEP(10)
        FPDIV_STEP_KEEP(9)
        FPDIV_STEP_KEEP(8)
        FPDIV_STEP_KEEP(7)
        FPDIV_STEP_KEEP(6)
        FPDIV_STEP_KEEP(5)
        FPDIV_STEP_KEEP(4)
        [[fallthrough]];
    default: // 28 steps skipped
        FPDIV_STEP_KEEP(3)
        FPDIV_STEP_KEEP(2)
        FPDIV_STEP_KEEP(1)
        FPDIV_STEP_KEEP(0)
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        FPDIV_STEP_ZERO()
        break;
    }
    return q;
}

#undef FPDIV_STEP_HIGH
#undef FPDIV_STEP_KEEP
#undef FPDIV_STEP_ZERO

// Arithmetic on unsigned words so that wrapping stays defined.
inline I32 NegRaw(I32 v)
{
    return static_cast<I32>(0u - static_cast<U32>(v));
}
inline I32 AddRaw(I32 a, I32 b)
{
    return static_cast<I32>(static_cast<U32>(a) + static_cast<U32>(b));
}
inline I32 SubRaw(I32 a, I32 b)
{
    return static_cast<I32>(static_cast<U32>(a) - static_cast<U32>(b));
}

I32* s_SinTable = nullptr;
I32* s_CosTable = nullptr;
I32* s_ArcSinTable = nullptr;
I32* s_ArcCosTable = nullptr;

constexpr I32 FullCircleRaw = 0x1680000; // 360.0

// Table index of an angle: one-degree resolution, each degree mapped to the
// table angle at or below it.
inline int AngleIndex(Fixed const& a)
{
    I32 raw = a.GetRaw() % FullCircleRaw;
    if (raw < 0)
        raw += FullCircleRaw;
    int const degrees = raw >> 16;
    return (degrees * Fixed::LookupTableSize) / 360;
}

// atan(2^-k) in degrees * 65536, rounded to nearest.
constexpr I32 AtanTable[23] = {2949120, 1740967, 919879, 466945, 234379, 117304, 58666, 29335,
                               14668,   7334,    3667,   1833,   917,    458,    229,   115,
                               57,      29,      14,     7,      4,      2,      1};
constexpr I32 AtanOfTwoRaw = 4157273; // atan 2 = 63.43495 degrees

// Longest series Exp and Log evaluate. Inputs whose result fits in 16.16 need far
// fewer terms; the limit only stops runaway loops on overflowed (wrapped) terms.
constexpr int SeriesTermLimit = 4096;

// Inverse sine/cosine tables sample x = (2i - 4095) / 4095, i = 0..4095, which is
// symmetric about 0 and hits -1 and 1 exactly; look-ups interpolate linearly.
Fixed ArcLookup(I32 const* table, Fixed const& a)
{
    VELMORA_ASSERT(table != nullptr && "Fixed::InitLookupTables() must run first");
    I32 raw = a.GetRaw();
    if (raw < -0x10000)
        raw = -0x10000;
    if (raw > 0x10000)
        raw = 0x10000;
    // Position in the table in units of 1/131072 entry.
    I64 const pos = static_cast<I64>(raw + 0x10000) * (Fixed::LookupTableSize - 1);
    int const index = static_cast<int>(pos >> 17);
    if (index >= Fixed::LookupTableSize - 1)
        return Fixed::FromRaw(table[Fixed::LookupTableSize - 1]);
    I64 const frac = pos & 0x1FFFF;
    I64 const step = static_cast<I64>(table[index + 1]) - table[index];
    return Fixed::FromRaw(static_cast<I32>(table[index] + ((step * frac) >> 17)));
}

void FillTables()
{
    for (int i = 0; i < Fixed::LookupTableSize; ++i)
    {
        // Single precision throughout, as the console computes it.
        float const degrees = static_cast<float>(i) * 0.087890625f;
        float const radians = degrees * 0.017453292f;
        s_SinTable[i] = static_cast<I32>(std::sin(radians) * 65536.0f);
        s_CosTable[i] = static_cast<I32>(std::cos(radians) * 65536.0f);

        float x = static_cast<float>(2 * i - (Fixed::LookupTableSize - 1)) /
                  static_cast<float>(Fixed::LookupTableSize - 1);
        x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
        s_ArcSinTable[i] = static_cast<I32>(std::asin(x) * 57.29578f * 65536.0f);
        s_ArcCosTable[i] = static_cast<I32>(std::acos(x) * 57.29578f * 65536.0f);
    }
}
} // namespace

int fpdiv(int a, int b)
{
    if (b == 0)
        return 0;
    U32 const ua = a < 0 ? 0u - static_cast<U32>(a) : static_cast<U32>(a);
    U32 const d = b < 0 ? 0u - static_cast<U32>(b) : static_cast<U32>(b);
    U32 q;
    if ((d & (d - 1u)) == 0u)
    {
        // Power-of-two divisor: shift the 48-bit dividend.
        q = static_cast<U32>((static_cast<U64>(ua) << 16) >> __builtin_ctz(d));
    }
    else if (ua < 0x10000u && static_cast<U64>(d) >= (static_cast<U64>(ua) << 16))
    {
        // Divisor at least the whole dividend: the quotient is 0 or 1.
        q = static_cast<U64>(d) == (static_cast<U64>(ua) << 16) ? 1u : 0u;
    }
    else
    {
        q = DivideUnrolled(ua, d);
    }
    return (a ^ b) < 0 ? static_cast<int>(0u - q) : static_cast<int>(q);
}

void Fixed::InitLookupTables()
{
    if (s_SinTable == nullptr)
    {
        // A half-built set (sine missing, another present) is left alone.
        if (s_CosTable != nullptr || s_ArcSinTable != nullptr || s_ArcCosTable != nullptr)
            return;
        s_SinTable = new I32[LookupTableSize];
    }
    // With the sine table present, any missing companion is allocated so that
    // the refill below never writes through a null table.
    if (s_CosTable == nullptr)
        s_CosTable = new I32[LookupTableSize];
    if (s_ArcSinTable == nullptr)
        s_ArcSinTable = new I32[LookupTableSize];
    if (s_ArcCosTable == nullptr)
        s_ArcCosTable = new I32[LookupTableSize];
    FillTables();
}

void Fixed::ExitLookupTables()
{
    delete[] s_SinTable;
    s_SinTable = nullptr;
    delete[] s_CosTable;
    s_CosTable = nullptr;
    delete[] s_ArcSinTable;
    s_ArcSinTable = nullptr;
    delete[] s_ArcCosTable;
    s_ArcCosTable = nullptr;
}

I32 const* Fixed::GetSinTable()
{
    return s_SinTable;
}
I32 const* Fixed::GetCosTable()
{
    return s_CosTable;
}
I32 const* Fixed::GetArcSinTable()
{
    return s_ArcSinTable;
}
I32 const* Fixed::GetArcCosTable()
{
    return s_ArcCosTable;
}

Fixed Fixed::Sin(Fixed const& a)
{
    VELMORA_ASSERT(s_SinTable != nullptr && "Fixed::InitLookupTables() must run first");
    return FromRaw(s_SinTable[AngleIndex(a)]);
}

Fixed Fixed::Cos(Fixed const& a)
{
    VELMORA_ASSERT(s_CosTable != nullptr && "Fixed::InitLookupTables() must run first");
    return FromRaw(s_CosTable[AngleIndex(a)]);
}

Fixed Fixed::Tan(Fixed const& a)
{
    // The division operator gives raw 0x7FFFFFFF for a zero cosine entry.
    return Sin(a) / Cos(a);
}

Fixed Fixed::Sqrt(Fixed const& a)
{
    if (a.m_Raw < 0)
        return Zero;
    // Bit-by-bit square root of the 48-bit radicand raw * 65536, trial bit from
    // 2^62 down over 32 steps. Leading steps whose trial bit exceeds the
    // radicand change nothing, so the loop starts at the highest useful one.
    U64 op = static_cast<U64>(a.m_Raw) << 16;
    if (op == 0)
        return Zero;
    int const top = (63 - __builtin_clzll(op)) & ~1;
    U64 res = 0;
    for (U64 one = U64(1) << top; one != 0; one >>= 2)
    {
        U64 const trial = res + one;
        U64 const mask = 0u - static_cast<U64>(op >= trial ? 1u : 0u);
        op -= trial & mask;
        res = (res >> 1) + (one & mask);
    }
    return FromRaw(static_cast<I32>(res));
}

Fixed Fixed::Absolute(Fixed const& a)
{
    return a.m_Raw < 0 ? FromRaw(NegRaw(a.m_Raw)) : a;
}

Fixed Fixed::Clamp(Fixed const& x, Fixed const& lo, Fixed const& hi)
{
    if (x < lo)
        return lo;
    if (hi <= x)
        return hi;
    return x;
}

Fixed Fixed::ArcTan2(Fixed const& y, Fixed const& x)
{
    I32 xi = x.m_Raw;
    I32 yi = y.m_Raw;
    // A zero vector has no direction; the rotations below would drift to about
    // 163 degrees, so answer 0 as the C library's atan2 does.
    if (xi == 0 && yi == 0)
        return Zero;
    // The rotations below grow the vector by up to about 5.2 times; halve large
    // inputs (the angle depends only on their ratio) so that nothing wraps.
    // Inputs below 4096.0 in both components are used as they are.
    auto magnitude = [](I32 v) { return v < 0 ? 0u - static_cast<U32>(v) : static_cast<U32>(v); };
    while (magnitude(xi) >= (1u << 28) || magnitude(yi) >= (1u << 28))
    {
        xi >>= 1;
        yi >>= 1;
    }

    I32 angle = 0;
    if (xi < 0)
    {
        xi = NegRaw(xi);
        yi = NegRaw(yi);
        angle = 180 << 16;
    }
    if (yi > 0)
        angle = NegRaw(angle);

    // Pre-rotation by atan 2 brings the vector within the CORDIC range.
    if (yi >= 0)
    {
        angle = AddRaw(angle, AtanOfTwoRaw);
        I32 const nx = AddRaw(xi, AddRaw(yi, yi));
        I32 const ny = SubRaw(yi, AddRaw(xi, xi));
        xi = nx;
        yi = ny;
    }
    else
    {
        angle = SubRaw(angle, AtanOfTwoRaw);
        I32 const nx = SubRaw(xi, AddRaw(yi, yi));
        I32 const ny = AddRaw(yi, AddRaw(xi, xi));
        xi = nx;
        yi = ny;
    }

    for (int k = 0; k < 23; ++k)
    {
        // y < 0: rotate by +atan(2^-k), otherwise by -atan(2^-k); the sign mask
        // picks the direction without a branch.
        U32 const m = static_cast<U32>(yi >> 31);
        U32 const dx = (static_cast<U32>(yi >> k) ^ m) - m;
        U32 const dy = (static_cast<U32>(xi >> k) ^ m) - m;
        U32 const da = (static_cast<U32>(AtanTable[k]) ^ m) - m;
        xi = static_cast<I32>(static_cast<U32>(xi) + dx);
        yi = static_cast<I32>(static_cast<U32>(yi) - dy);
        angle = static_cast<I32>(static_cast<U32>(angle) + da);
    }
    return FromRaw(angle);
}

Fixed Fixed::Exp(Fixed const& a)
{
    Fixed sum = One;
    Fixed term = One;
    Fixed n = One;
    for (int i = 0; i < SeriesTermLimit; ++i)
    {
        term = term * (a / n);
        sum += term;
        n += One;
        if (term == Zero)
            break;
    }
    return sum;
}

Fixed Fixed::Log(Fixed const& a)
{
    if (a == One)
        return Zero;
    if (a.m_Raw <= 0)
        return FromRaw(-0x7FFFFFFF - 1);
    Fixed x = a;
    int k = 0;
    while (Absolute(x) >= Fixed(2))
    {
        x = x / LogE;
        ++k;
    }
    // Small arguments are scaled up as well: the series converges slowly (or,
    // with rounded terms, not at all) as x approaches 0.
    while (x < Fixed::FromRaw(0x8000))
    {
        x = x * LogE;
        --k;
    }
    Fixed const y = x - One;
    Fixed sum = y;
    Fixed term = -(y * y);
    Fixed n = Fixed(2);
    for (int i = 0; i < SeriesTermLimit; ++i)
    {
        Fixed const d = term / n;
        sum += d;
        if (d == Zero)
            break;
        term = -(term * y);
        n += One;
    }
    return sum + Fixed(k);
}

Fixed Fixed::Power(Fixed const& a, Fixed const& b)
{
    if (a == Zero)
    {
        if (b > Zero)
            return Zero;
        return b == Zero ? One : FromRaw(0x7FFFFFFF);
    }
    Fixed result = Exp(b * Log(Absolute(a)));
    if (a < Zero)
    {
        if ((b.m_Raw & 0xFFFF) != 0)
            return Zero; // no real result for a fractional power of a negative base
        if ((b.m_Raw >> 16) & 1)
            result = -result;
    }
    return result;
}

Fixed Fixed::ArcSin(Fixed const& a)
{
    return ArcLookup(s_ArcSinTable, a);
}

Fixed Fixed::ArcCos(Fixed const& a)
{
    return ArcLookup(s_ArcCosTable, a);
}
} // namespace Velmora
