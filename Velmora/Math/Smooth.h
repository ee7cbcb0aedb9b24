#pragma once
// Smoothing filters over point lists (used on the track's centre line and its
// normals).
#include <type_traits>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"

namespace Velmora
{
// Weights 1, 2, 3, 2, 1 over five neighbours, applied in place `passes` times:
// point i (2 <= i <= count - 3, increasing) becomes
// (p[i-2] + 2 p[i-1] + 3 p[i] + 2 p[i+1] + p[i+2]) / 9. Because the pass works in
// place, p[i-2] and p[i-1] already hold this pass's smoothed values. The two
// points at each end never change; four or fewer points are not changed at all.
// Fixed: 2 and 3 are fixed multiplies and / 9 is a multiply by raw 7281 (1/9
// rounded down). float: the sum is ((2 p[i-1] + p[i-2]) + 3 p[i]) + 2 p[i+1] +
// p[i+2], times 0.11111111f.
template<class V>
void Smooth(Array<V>& points, int passes)
{
    typedef typename V::ValueType T;
    int const count = static_cast<int>(points.size());
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int i = 2; i <= count - 3; ++i)
        {
            V* p = &points[static_cast<size_t>(i)];
            if constexpr (std::is_same<T, Fixed>::value)
            {
                Fixed const two(2);
                Fixed const three(3);
                Fixed const ninth = Fixed::FromRaw(7281);
                *p = (p[-2] + p[-1] * two + p[0] * three + p[1] * two + p[2]) * ninth;
            }
            else
            {
                *p = ((((p[-1] * T(2) + p[-2]) + p[0] * T(3)) + p[1] * T(2)) + p[2]) * T(0.11111111f);
            }
        }
    }
}

// Smooth, then normalise every point (for normals).
template<class V>
void SmoothN(Array<V>& points, int passes)
{
    Smooth(points, passes);
    for (V& p : points)
        p.Normalize();
}
} // namespace Velmora
