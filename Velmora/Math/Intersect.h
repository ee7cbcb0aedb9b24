#pragma once
// Ray-triangle intersection in Fixed.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"

namespace Velmora
{
class Intersect
{
public:
    // One-sided Moeller-Trumbore test. Only triangles whose corners A, B, C run
    // counter-clockwise as seen from the ray's origin side (the front face) are
    // hit. On a hit returns true with t the distance along direction (in units
    // of its length; negative when the triangle lies behind the origin) and u,
    // v the barycentric weights of B and C. On a miss t, u, v are untouched.
    static bool RayTriangle(Vector3T<Fixed> const& origin, Vector3T<Fixed> const& direction,
                            Vector3T<Fixed> const& a, Vector3T<Fixed> const& b, Vector3T<Fixed> const& c,
                            Fixed& t, Fixed& u, Fixed& v);
};
} // namespace Velmora
