#pragma once
// MathT<T>: the same constants and elementary functions for Fixed and float, so
// that generic geometry code (vectors, matrices, smoothing) works with either.
// Angles are in degrees for both number types.
#include <cmath>

#include "Velmora/Math/Fixed.h"

namespace Velmora
{
template<class T>
struct MathT;

template<>
struct MathT<Fixed>
{
    static constexpr Fixed Zero = Fixed::FromRaw(0);
    static constexpr Fixed One = Fixed::FromRaw(65536);
    static constexpr Fixed Pi = Fixed::FromRaw(205887);
    static constexpr Fixed Eps = Fixed::FromRaw(1);
    static constexpr Fixed RadToDeg = Fixed::FromRaw(3754936);
    static constexpr Fixed NormalMinLength = Fixed::FromRaw(65472);
    static constexpr Fixed NormalMaxLength = Fixed::FromRaw(65600);

    static Fixed Sin(Fixed const& degrees) { return Fixed::Sin(degrees); }
    static Fixed Cos(Fixed const& degrees) { return Fixed::Cos(degrees); }
    static Fixed Sqrt(Fixed const& a) { return Fixed::Sqrt(a); }
    static Fixed Absolute(Fixed const& a) { return Fixed::Absolute(a); }
};

template<>
struct MathT<float>
{
    static constexpr float Zero = 0.0f;
    static constexpr float One = 1.0f;
    static constexpr float Pi = 3.1415927f;               // 0x40490FDB
    static constexpr float Eps = 1.1920929e-07f;          // 0x34000000
    static constexpr float RadToDeg = 57.29578f;          // 0x42652EE1
    static constexpr float NormalMinLength = 0.99999976f; // 0x3F7FFFFC
    static constexpr float NormalMaxLength = 1.0000002f;  // 0x3F800002

    static float Sin(float degrees) { return std::sin(degrees * (Pi / 180.0f)); }
    static float Cos(float degrees) { return std::cos(degrees * (Pi / 180.0f)); }
    static float Sqrt(float a) { return std::sqrt(a); }
    static float Absolute(float a) { return std::fabs(a); }
};
} // namespace Velmora
