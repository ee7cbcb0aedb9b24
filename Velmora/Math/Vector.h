/*
 * Templates for 2-, 3- and 4-component vectors with component-wise arithmetic, where a scalar
 * multiplies or divides every component. Vector3T adds products, lengths, distances and
 * normalisation, and takes its square roots through MathT<T>, so one template serves Fixed and
 * float. Vector4T is built from a Vector3T plus a w and gives the three components back. The size
 * checks near the end keep the components packed, so v() and arrays of vectors can be read as
 * consecutive T values. The typedefs use bare names for the Fixed forms and an f suffix for the
 * float forms.
 */
#pragma once
// Small vectors over Fixed or float. Fixed versions carry the scene's geometry;
// float versions carry vertex data and colours (Vector4T<float> is RGBA, 0..1).
// The world is right-handed, y up, and the view looks along -z.
//
// With Fixed every product is the fixed multiply (rounded toward minus infinity
// on its own) and sums wrap in 32 bits, so a dot product is the sum of three
// separately rounded products.
#include <type_traits>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/MathT.h"

namespace Velmora
{
template<class T>
struct Vector2T
{
    // Lets templates over any vector, such as Smooth, name the component type without knowing the
    // vector's size.
    typedef T ValueType;
    T x, y;

    // A default-built vector is the zero vector, not left uninitialised.
    constexpr Vector2T() : x(0), y(0) {}
    constexpr Vector2T(T x_, T y_) : x(x_), y(y_) {}

    constexpr Vector2T operator+(Vector2T const& b) const { return Vector2T(x + b.x, y + b.y); }
    constexpr Vector2T operator-(Vector2T const& b) const { return Vector2T(x - b.x, y - b.y); }
    constexpr Vector2T operator-() const { return Vector2T(-x, -y); }
    constexpr Vector2T operator*(T s) const { return Vector2T(x * s, y * s); }
    Vector2T operator/(T s) const { return Vector2T(x / s, y / s); }
    friend constexpr Vector2T operator*(T s, Vector2T const& v) { return v * s; }
    // Compound assignments rebuild through the binary operators, so they round and wrap exactly
    // like the expression forms.
    Vector2T& operator+=(Vector2T const& b) { return *this = *this + b; }
    Vector2T& operator-=(Vector2T const& b) { return *this = *this - b; }
    Vector2T& operator*=(T s) { return *this = *this * s; }
    Vector2T& operator/=(T s) { return *this = *this / s; }
    constexpr bool operator==(Vector2T const& b) const { return x == b.x && y == b.y; }
    constexpr bool operator!=(Vector2T const& b) const { return !(*this == b); }

    T Dot(Vector2T const& b) const { return x * b.x + y * b.y; }
};

template<class T>
struct Vector3T
{
    typedef T ValueType;
    T x, y, z;

    constexpr Vector3T() : x(0), y(0), z(0) {}
    constexpr Vector3T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3T operator+(Vector3T const& b) const { return Vector3T(x + b.x, y + b.y, z + b.z); }
    constexpr Vector3T operator-(Vector3T const& b) const { return Vector3T(x - b.x, y - b.y, z - b.z); }
    constexpr Vector3T operator-() const { return Vector3T(-x, -y, -z); }
    constexpr Vector3T operator*(T s) const { return Vector3T(x * s, y * s, z * s); }
    Vector3T operator/(T s) const { return Vector3T(x / s, y / s, z / s); }
    friend constexpr Vector3T operator*(T s, Vector3T const& v) { return v * s; }
    Vector3T& operator+=(Vector3T const& b) { return *this = *this + b; }
    Vector3T& operator-=(Vector3T const& b) { return *this = *this - b; }
    Vector3T& operator*=(T s) { return *this = *this * s; }
    Vector3T& operator/=(T s) { return *this = *this / s; }
    constexpr bool operator==(Vector3T const& b) const { return x == b.x && y == b.y && z == b.z; }
    constexpr bool operator!=(Vector3T const& b) const { return !(*this == b); }

    // Returns the address of x; with the packed layout checked below, v()[1] and v()[2] are y and
    // z.
    T* v() { return &x; }
    T const* v() const { return &x; }

    T Dot(Vector3T const& b) const { return x * b.x + y * b.y + z * b.z; }
    Vector3T Cross(Vector3T const& b) const
    {
        // Right-handed: Right.Cross(Up) = (0*0 - 0*1, 0*1 - 1*0, 1*1 - 0*0) = (0, 0, 1), which is
        // Backward.
        return Vector3T(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }
    T LengthSquared() const { return x * x + y * y + z * z; }
    // Example: (3, 4, 0) has squared length 9 + 16 = 25 and length 5.
    T Length() const { return MathT<T>::Sqrt(LengthSquared()); }
    // Squared length of b - this, each square rounded on its own.
    T DistanceSquared(Vector3T const& b) const { return (b - *this).LengthSquared(); }
    T Distance(Vector3T const& b) const { return MathT<T>::Sqrt(DistanceSquared(b)); }

    // A vector whose squared length already lies within NormalMinLength..
    // NormalMaxLength is left as it is. Fixed: each component times
    // fpdiv(1.0, Sqrt(s)) (raw 0x7FFFFFFF for a zero root, so a zero vector stays
    // zero). float: each component times 1 / sqrtf(s); a zero vector stays zero.
    void Normalize()
    {
        T const s = LengthSquared();
        // A vector already close enough to unit length keeps its exact components and is not
        // multiplied by a rounded factor.
        if (MathT<T>::NormalMinLength <= s && s <= MathT<T>::NormalMaxLength)
            return;
        if constexpr (std::is_same<T, Fixed>::value)
        {
            Fixed const r = Fixed::Sqrt(s);
            Fixed const k =
                r == Fixed::Zero ? Fixed::FromRaw(0x7FFFFFFF) : Fixed::FromRaw(fpdiv(0x10000, r.GetRaw()));
            *this = *this * k;
        }
        else
        {
            if (s == T(0))
                return;
            *this = *this * (T(1) / MathT<T>::Sqrt(s));
        }
    }
    // Works on a copy and leaves this vector unchanged.
    Vector3T Normalized() const
    {
        Vector3T r(*this);
        r.Normalize();
        return r;
    }

    static const Vector3T Zero;     // (0, 0, 0)
    static const Vector3T One;      // (1, 1, 1)
    static const Vector3T Up;       // (0, 1, 0)
    static const Vector3T Right;    // (1, 0, 0)
    static const Vector3T Left;     // (-1, 0, 0)
    static const Vector3T Forward;  // (0, 0, -1): the view direction
    static const Vector3T Backward; // (0, 0, 1)
};

// The static constants declared in the class are defined here as constexpr, once for each
// component type.
template<class T>
constexpr Vector3T<T> Vector3T<T>::Zero = Vector3T<T>(T(0), T(0), T(0));
template<class T>
constexpr Vector3T<T> Vector3T<T>::One = Vector3T<T>(T(1), T(1), T(1));
template<class T>
constexpr Vector3T<T> Vector3T<T>::Up = Vector3T<T>(T(0), T(1), T(0));
template<class T>
constexpr Vector3T<T> Vector3T<T>::Right = Vector3T<T>(T(1), T(0), T(0));
template<class T>
constexpr Vector3T<T> Vector3T<T>::Left = Vector3T<T>(T(-1), T(0), T(0));
template<class T>
constexpr Vector3T<T> Vector3T<T>::Forward = Vector3T<T>(T(0), T(0), T(-1));
template<class T>
constexpr Vector3T<T> Vector3T<T>::Backward = Vector3T<T>(T(0), T(0), T(1));

template<class T>
struct Vector4T
{
    typedef T ValueType;
    T x, y, z, w;

    constexpr Vector4T() : x(0), y(0), z(0), w(0) {}
    constexpr Vector4T(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Copies x, y and z from v and appends w.
    constexpr Vector4T(Vector3T<T> const& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr Vector4T operator+(Vector4T const& b) const
    {
        return Vector4T(x + b.x, y + b.y, z + b.z, w + b.w);
    }
    constexpr Vector4T operator-(Vector4T const& b) const
    {
        return Vector4T(x - b.x, y - b.y, z - b.z, w - b.w);
    }
    constexpr Vector4T operator-() const { return Vector4T(-x, -y, -z, -w); }
    constexpr Vector4T operator*(T s) const { return Vector4T(x * s, y * s, z * s, w * s); }
    Vector4T operator/(T s) const { return Vector4T(x / s, y / s, z / s, w / s); }
    friend constexpr Vector4T operator*(T s, Vector4T const& v) { return v * s; }
    Vector4T& operator+=(Vector4T const& b) { return *this = *this + b; }
    Vector4T& operator-=(Vector4T const& b) { return *this = *this - b; }
    Vector4T& operator*=(T s) { return *this = *this * s; }
    Vector4T& operator/=(T s) { return *this = *this / s; }
    constexpr bool operator==(Vector4T const& b) const
    {
        return x == b.x && y == b.y && z == b.z && w == b.w;
    }
    constexpr bool operator!=(Vector4T const& b) const { return !(*this == b); }

    T* v() { return &x; }
    T const* v() const { return &x; }
    // Drops w without dividing by it.
    Vector3T<T> GetVector3() const { return Vector3T<T>(x, y, z); }

    T Dot(Vector4T const& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
};

// With no padding, an Array of these vectors is one flat run of components, three or four per
// element.
static_assert(sizeof(Vector3T<Fixed>) == 12 && sizeof(Vector3T<float>) == 12, "packed components");
static_assert(sizeof(Vector4T<Fixed>) == 16 && sizeof(Vector4T<float>) == 16, "packed components");

typedef Vector2T<Fixed> Vector2;
typedef Vector3T<Fixed> Vector3;
typedef Vector4T<Fixed> Vector4;
typedef Vector2T<float> Vector2f;
typedef Vector3T<float> Vector3f;
typedef Vector4T<float> Vector4f;
} // namespace Velmora
