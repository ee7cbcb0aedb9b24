#pragma once
// Matrix4T: a 4x4 matrix over Fixed or float, 16 elements m[0..15] where element
// (row i, column j) is m[4i + j]. Points are row vectors multiplied from the
// left (p' = p * M): rows 0, 1, 2 are the images of the x, y and z axes and row
// 3 (m[12], m[13], m[14]) is the translation. An affine matrix has
// m[3] = m[7] = m[11] = 0 and m[15] = 1. This memory order is exactly what the
// GL ES matrix load takes.
//
// With Fixed every product is the fixed multiply (rounded toward minus infinity)
// and sums wrap in 32 bits; every quotient goes through the Fixed division
// operator (raw 0x7FFFFFFF for a zero divisor). Angles are in degrees.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/MathT.h"
#include "Velmora/Math/Vector.h"

namespace Velmora
{
template<class T>
class Matrix4T
{
public:
    T m[16];

    // Leaves the elements uninitialised (a Fixed element is zero).
    Matrix4T() = default;
    // Elements in memory order.
    constexpr Matrix4T(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8, T m9, T m10, T m11, T m12, T m13,
                       T m14, T m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }

    static const Matrix4T Identity;

    T* v() { return m; }
    T const* v() const { return m; }
    T& operator[](int i) { return m[i]; }
    T const& operator[](int i) const { return m[i]; }

    bool operator==(Matrix4T const& b) const
    {
        for (int i = 0; i < 16; ++i)
        {
            if (!(m[i] == b.m[i]))
                return false;
        }
        return true;
    }
    bool operator!=(Matrix4T const& b) const { return !(*this == b); }

    void MakeIdentity() { *this = Identity; }
    void MakeTranslation(Vector3T<T> const& t);
    void MakeScaling(Vector3T<T> const& s);
    // Rotations about the axes (right-handed, degrees).
    void MakeRotationX(T degrees);
    void MakeRotationY(T degrees);
    void MakeRotationZ(T degrees);

    // this <- this * B (full 4x4 product, row by row in place). B may be this.
    void Mul(Matrix4T const& b);
    Matrix4T operator*(Matrix4T const& b) const
    {
        Matrix4T r(*this);
        r.Mul(b);
        return r;
    }
    // this <- B * this for affine matrices: only the 3x3 block and the
    // translation row are computed; m[3], m[7], m[11], m[15] stay as they are.
    void PreMul(Matrix4T const& b);
    // Inverts an affine matrix in place. A singular matrix (zero determinant, or
    // one negligible against its own terms) is left unchanged.
    void InvertAffine();

    // Camera-to-world placement of a camera at eye whose -z axis points at
    // target: rows x, y, z, (eye, 1). The view matrix is its inverse.
    void MakeLookAt(Vector3T<T> const& eye, Vector3T<T> const& target, Vector3T<T> const& up);
    // Perspective projection for row vectors: maps depth to 0 at the near plane
    // and 1 at the far plane (m[10] = f / (n - f), m[14] = n f / (n - f),
    // m[11] = -1, m[15] = 0).
    void MakeFrustumPerspective(T l, T r, T b, T t, T n, T f);
    // Orthographic projection in the same convention: the offsets
    // -(r + l) / (r - l) and -(t + b) / (t - b) sit in the translation row
    // (m[12], m[13]), and depth maps to 0 at the near plane and 1 at the far
    // plane, like the perspective builder (m[10] = 1 / (n - f),
    // m[14] = n / (n - f)).
    void MakeFrustumOrthographic(T l, T r, T b, T t, T n, T f);

    // v * M with translation.
    static Vector3T<T> Transform(Vector3T<T> const& v, Matrix4T const& M)
    {
        return Vector3T<T>(M.m[0] * v.x + M.m[4] * v.y + M.m[8] * v.z + M.m[12],
                           M.m[1] * v.x + M.m[5] * v.y + M.m[9] * v.z + M.m[13],
                           M.m[2] * v.x + M.m[6] * v.y + M.m[10] * v.z + M.m[14]);
    }
    // v * M without translation (directions).
    static Vector3T<T> Rotate(Vector3T<T> const& v, Matrix4T const& M)
    {
        return Vector3T<T>(M.m[0] * v.x + M.m[4] * v.y + M.m[8] * v.z,
                           M.m[1] * v.x + M.m[5] * v.y + M.m[9] * v.z,
                           M.m[2] * v.x + M.m[6] * v.y + M.m[10] * v.z);
    }

    // Row 2 (m[8..11]) and row 3 (m[12..15]).
    Vector4T<T> GetM2Vector4() const { return Vector4T<T>(m[8], m[9], m[10], m[11]); }
    Vector4T<T> GetM3Vector4() const { return Vector4T<T>(m[12], m[13], m[14], m[15]); }
    // The translation m[12..14], read-only and writable.
    Vector3T<T> const& GetM3Vector3() const { return *reinterpret_cast<Vector3T<T> const*>(&m[12]); }
    Vector3T<T>& AccessM3Vector3() { return *reinterpret_cast<Vector3T<T>*>(&m[12]); }
};

template<class T>
constexpr Matrix4T<T> Matrix4T<T>::Identity = Matrix4T<T>(T(1), T(0), T(0), T(0), T(0), T(1), T(0), T(0),
                                                          T(0), T(0), T(1), T(0), T(0), T(0), T(0), T(1));

template<class T>
void Matrix4T<T>::MakeTranslation(Vector3T<T> const& t)
{
    *this = Identity;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

template<class T>
void Matrix4T<T>::MakeScaling(Vector3T<T> const& s)
{
    T const o(0);
    *this = Matrix4T(s.x, o, o, o, o, s.y, o, o, o, o, s.z, o, o, o, o, T(1));
}

template<class T>
void Matrix4T<T>::MakeRotationX(T degrees)
{
    T const s = MathT<T>::Sin(degrees);
    T const c = MathT<T>::Cos(degrees);
    T const o(0);
    T const i(1);
    *this = Matrix4T(i, o, o, o, o, c, s, o, o, -s, c, o, o, o, o, i);
}

template<class T>
void Matrix4T<T>::MakeRotationY(T degrees)
{
    T const s = MathT<T>::Sin(degrees);
    T const c = MathT<T>::Cos(degrees);
    T const o(0);
    T const i(1);
    *this = Matrix4T(c, o, -s, o, o, i, o, o, s, o, c, o, o, o, o, i);
}

template<class T>
void Matrix4T<T>::MakeRotationZ(T degrees)
{
    T const s = MathT<T>::Sin(degrees);
    T const c = MathT<T>::Cos(degrees);
    T const o(0);
    T const i(1);
    *this = Matrix4T(c, s, o, o, -s, c, o, o, o, o, i, o, o, o, o, i);
}

template<class T>
void Matrix4T<T>::Mul(Matrix4T const& b)
{
    if (&b == this)
    {
        // The row-by-row update below reads B while overwriting this.
        Matrix4T const copy(b);
        Mul(copy);
        return;
    }
    for (int i = 0; i < 16; i += 4)
    {
        T const a0 = m[i], a1 = m[i + 1], a2 = m[i + 2], a3 = m[i + 3];
        for (int j = 0; j < 4; ++j)
            m[i + j] = a0 * b.m[j] + a1 * b.m[4 + j] + a2 * b.m[8 + j] + a3 * b.m[12 + j];
    }
}

template<class T>
void Matrix4T<T>::PreMul(Matrix4T const& b)
{
    T r[12];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            r[4 * i + j] = b.m[4 * i] * m[j] + b.m[4 * i + 1] * m[4 + j] + b.m[4 * i + 2] * m[8 + j];
    }
    T t[3];
    for (int j = 0; j < 3; ++j)
        t[j] = b.m[12] * m[j] + b.m[13] * m[4 + j] + b.m[14] * m[8 + j] + m[12 + j];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] = r[4 * i + j];
    }
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

template<class T>
void Matrix4T<T>::InvertAffine()
{
    T const a = m[0], b = m[1], c = m[2];
    T const d = m[4], e = m[5], f = m[6];
    T const g = m[8], h = m[9], i = m[10];

    // Summing the positive and negative terms apart lets the determinant be
    // judged against the size of its own terms.
    T const terms[6] = {a * e * i, -a * f * h, -b * d * i, b * f * g, c * d * h, -c * e * g};
    T pos(0);
    T neg(0);
    for (T const& term : terms)
    {
        if (term < T(0))
            neg += term;
        else
            pos += term;
    }
    T const det = pos + neg;
    if (det == T(0))
        return;
    T const q = det / (pos - neg);
    if (MathT<T>::Absolute(q) < MathT<T>::Eps)
        return;

    T const k = T(1) / det;
    T const n0 = (e * i - f * h) * k, n1 = (c * h - b * i) * k, n2 = (b * f - c * e) * k;
    T const n4 = (f * g - d * i) * k, n5 = (a * i - c * g) * k, n6 = (c * d - a * f) * k;
    T const n8 = (d * h - e * g) * k, n9 = (b * g - a * h) * k, n10 = (a * e - b * d) * k;
    T const tx = m[12], ty = m[13], tz = m[14];
    T const o(0);
    *this = Matrix4T(n0, n1, n2, o, n4, n5, n6, o, n8, n9, n10, o, -(tx * n0 + ty * n4 + tz * n8),
                     -(tx * n1 + ty * n5 + tz * n9), -(tx * n2 + ty * n6 + tz * n10), T(1));
}

template<class T>
void Matrix4T<T>::MakeLookAt(Vector3T<T> const& eye, Vector3T<T> const& target, Vector3T<T> const& up)
{
    Vector3T<T> const z = (eye - target).Normalized();
    Vector3T<T> const xRaw = up.Cross(z);
    Vector3T<T> const x = xRaw.Normalized();
    Vector3T<T> const y = z.Cross(xRaw).Normalized();
    T const o(0);
    *this = Matrix4T(x.x, x.y, x.z, o, y.x, y.y, y.z, o, z.x, z.y, z.z, o, eye.x, eye.y, eye.z, T(1));
}

template<class T>
void Matrix4T<T>::MakeFrustumPerspective(T l, T r, T b, T t, T n, T f)
{
    T const o(0);
    T const n2 = n + n;
    *this = Matrix4T(n2 / (r - l), o, o, o, o, n2 / (t - b), o, o, (r + l) / (r - l), (t + b) / (t - b),
                     f / (n - f), T(-1), o, o, (n * f) / (n - f), o);
}

template<class T>
void Matrix4T<T>::MakeFrustumOrthographic(T l, T r, T b, T t, T n, T f)
{
    T const o(0);
    T const two(2);
    *this = Matrix4T(two / (r - l), o, o, o, o, two / (t - b), o, o, o, o, T(1) / (n - f), o,
                     -((r + l) / (r - l)), -((t + b) / (t - b)), n / (n - f), T(1));
}

extern template class Matrix4T<Fixed>;
extern template class Matrix4T<float>;

typedef Matrix4T<Fixed> Matrix4;
typedef Matrix4T<float> Matrix4f;
} // namespace Velmora
