#pragma once
// Fixed: a signed 16.16 fixed-point number in one 32-bit word (raw / 65536).
//
// The console has no FPU, so geometry, animation and game arithmetic run in
// Fixed. Rounding matters because results must match on every platform:
//   - int -> Fixed:   raw = i << 16 (wraps).
//   - float -> Fixed: raw = f * 65536.0f truncated toward zero; values outside
//     the 32-bit range saturate and NaN gives 0 (the console's soft-float
//     conversion does the same; x86 would otherwise give 0x80000000).
//   - Fixed -> int:   raw >> 16, arithmetic (rounds toward minus infinity).
//   - a * b:          64-bit product >> 16, arithmetic, low 32 bits kept
//                     (rounds toward minus infinity).
//   - a / b:          raw 0x7FFFFFFF when b is 0 (whatever the sign of a),
//                     otherwise fpdiv(a, b) (magnitude rounded down, sign applied).
// Addition, subtraction and negation wrap in 32 bits; nothing saturates.
//
// Sin, Cos, Tan, ArcSin and ArcCos read the lookup tables: call
// Fixed::InitLookupTables() once before using them (the application does so in
// its constructor) and Fixed::ExitLookupTables() at the end.
#include "Velmora/Types.h"

namespace Velmora
{
// Raw 16.16 division: (|a| << 16) / |b| rounded down, low 32 bits, negated when
// the signs differ; the magnitude of -2^31 is 2^31. A zero divisor gives 0 (the
// Fixed division operator tests for zero first and gives raw 0x7FFFFFFF).
int fpdiv(int a, int b);

class Fixed
{
public:
    constexpr Fixed() : m_Raw(0) {}
    constexpr Fixed(int i) : m_Raw(static_cast<I32>(static_cast<U32>(i) << 16)) {}
    constexpr Fixed(float f) : m_Raw(FloatToRaw(f)) {}
    constexpr Fixed(double d) : m_Raw(FloatToRaw(static_cast<float>(d))) {}

    static constexpr Fixed FromRaw(I32 raw)
    {
        Fixed r;
        r.m_Raw = raw;
        return r;
    }
    constexpr I32 GetRaw() const { return m_Raw; }
    constexpr void SetRaw(I32 raw) { m_Raw = raw; }

    // (float) raw * 2^-16.
    constexpr float ToFloat() const { return static_cast<float>(m_Raw) * 1.52587890625e-05f; }
    // raw >> 16, rounding toward minus infinity.
    constexpr int ToInt() const { return m_Raw >> 16; }
    constexpr explicit operator float() const { return ToFloat(); }
    constexpr explicit operator int() const { return ToInt(); }

    // Arithmetic wraps in 32 bits (done on unsigned words to keep it defined).
    friend constexpr Fixed operator+(Fixed a, Fixed b) { return FromRaw(Wrap(U32(a.m_Raw) + U32(b.m_Raw))); }
    friend constexpr Fixed operator-(Fixed a, Fixed b) { return FromRaw(Wrap(U32(a.m_Raw) - U32(b.m_Raw))); }
    constexpr Fixed operator-() const { return FromRaw(Wrap(0u - U32(m_Raw))); }
    constexpr Fixed operator+() const { return *this; }
    // Bits 16..47 of the 64-bit product: rounds toward minus infinity.
    friend constexpr Fixed operator*(Fixed a, Fixed b) { return FromRaw(MulRaw(a.m_Raw, b.m_Raw)); }
    friend Fixed operator/(Fixed a, Fixed b)
    {
        return FromRaw(b.m_Raw == 0 ? I32(0x7FFFFFFF) : fpdiv(a.m_Raw, b.m_Raw));
    }

    constexpr Fixed& operator+=(Fixed b) { return *this = *this + b; }
    constexpr Fixed& operator-=(Fixed b) { return *this = *this - b; }
    constexpr Fixed& operator*=(Fixed b) { return *this = *this * b; }
    Fixed& operator/=(Fixed b) { return *this = *this / b; }

    friend constexpr bool operator==(Fixed a, Fixed b) { return a.m_Raw == b.m_Raw; }
    friend constexpr bool operator!=(Fixed a, Fixed b) { return a.m_Raw != b.m_Raw; }
    friend constexpr bool operator<(Fixed a, Fixed b) { return a.m_Raw < b.m_Raw; }
    friend constexpr bool operator<=(Fixed a, Fixed b) { return a.m_Raw <= b.m_Raw; }
    friend constexpr bool operator>(Fixed a, Fixed b) { return a.m_Raw > b.m_Raw; }
    friend constexpr bool operator>=(Fixed a, Fixed b) { return a.m_Raw >= b.m_Raw; }

    // The raw rules written out, for code that works on raw words.
    static constexpr I32 MulRaw(I32 a, I32 b)
    {
        return Wrap(static_cast<U32>(static_cast<U64>((static_cast<I64>(a) * static_cast<I64>(b)) >> 16)));
    }

    // Constants: exact value * 65536 truncated toward zero.
    static const Fixed One;             // 65536
    static const Fixed Zero;            // 0
    static const Fixed Pi;              // 205887
    static const Fixed TwoPi;           // 411774
    static const Fixed Eps;             // 1
    static const Fixed NormalMinLength; // 65472, squared-length band of an already unit vector
    static const Fixed NormalMaxLength; // 65600
    static const Fixed RadToDeg;        // 3754936
    static const Fixed DegToRad;        // 1143 (not 1144: truncated)
    static const Fixed LogE;            // 178145
    // Range of the integer part.
    static constexpr int Max = 32767;
    static constexpr int Min = -32768;

    // Degrees; one-degree resolution (the fraction is dropped), table look-up.
    static Fixed Sin(Fixed const& a);
    static Fixed Cos(Fixed const& a);
    // Sin / Cos; raw 0x7FFFFFFF where the cosine entry is 0 (90 and 270 degrees).
    static Fixed Tan(Fixed const& a);
    // Integer square root of raw * 65536 rounded down; negative arguments give 0.
    static Fixed Sqrt(Fixed const& a);
    // Magnitude; raw -0x80000000 stays as it is.
    static Fixed Absolute(Fixed const& a);
    // lo when x < lo, else hi when hi <= x, else x (lo is tested first).
    static Fixed Clamp(Fixed const& x, Fixed const& lo, Fixed const& hi);
    // Angle of (x, y) in degrees, -180..180, CORDIC (about 0.001 degree); (0, 0)
    // gives 0.
    static Fixed ArcTan2(Fixed const& y, Fixed const& x);
    // Series evaluations. Exp overflows (wraps) above about 10.4.
    static Fixed Exp(Fixed const& a);
    // Natural logarithm; a <= 0 gives raw -0x80000000 (minus "infinity").
    static Fixed Log(Fixed const& a);
    // Exp(b * Log(|a|)). A negative base with an integer exponent takes the sign
    // of (-1)^b; with a fractional exponent the result is 0. A zero base gives 0
    // for b > 0, 1 for b = 0 and raw 0x7FFFFFFF for b < 0.
    static Fixed Power(Fixed const& a, Fixed const& b);
    // Inverse sine and cosine: input a sine/cosine value in [-1, 1] (clamped),
    // result in degrees (ArcSin -90..90, ArcCos 0..180), looked up in 4096-entry
    // tables to the nearest entry (about 0.03 degree near 0, coarser near +-1).
    static Fixed ArcSin(Fixed const& a);
    static Fixed ArcCos(Fixed const& a);

    // Builds the four 4096-entry tables (sine, cosine, arc sine, arc cosine).
    // Existing tables are refilled; when the sine table is missing but another
    // table exists, nothing happens.
    static void InitLookupTables();
    // Frees every table that exists and sets it to null.
    static void ExitLookupTables();

    static constexpr int LookupTableSize = 4096;
    static I32 const* GetSinTable();
    static I32 const* GetCosTable();
    static I32 const* GetArcSinTable();
    static I32 const* GetArcCosTable();

private:
    static constexpr I32 Wrap(U32 v) { return static_cast<I32>(v); }
    static constexpr I32 FloatToRaw(float f)
    {
        float const s = f * 65536.0f;
        if (!(s == s))
            return 0;
        if (s >= 2147483648.0f)
            return I32(0x7FFFFFFF);
        if (s <= -2147483648.0f)
            return I32(-0x7FFFFFFF - 1);
        return static_cast<I32>(s);
    }

    I32 m_Raw;
};

inline constexpr Fixed Fixed::One = Fixed::FromRaw(65536);
inline constexpr Fixed Fixed::Zero = Fixed::FromRaw(0);
inline constexpr Fixed Fixed::Pi = Fixed::FromRaw(205887);
inline constexpr Fixed Fixed::TwoPi = Fixed::FromRaw(411774);
inline constexpr Fixed Fixed::Eps = Fixed::FromRaw(1);
inline constexpr Fixed Fixed::NormalMinLength = Fixed::FromRaw(65472);
inline constexpr Fixed Fixed::NormalMaxLength = Fixed::FromRaw(65600);
inline constexpr Fixed Fixed::RadToDeg = Fixed::FromRaw(3754936);
inline constexpr Fixed Fixed::DegToRad = Fixed::FromRaw(1143);
inline constexpr Fixed Fixed::LogE = Fixed::FromRaw(178145);

static_assert(sizeof(Fixed) == 4, "Fixed is one 32-bit word");
} // namespace Velmora
