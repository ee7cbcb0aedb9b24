#include "Velmora/Math/Intersect.h"

#include "Velmora/Math/MathT.h"

namespace Velmora
{
bool Intersect::RayTriangle(Vector3T<Fixed> const& origin, Vector3T<Fixed> const& direction,
                            Vector3T<Fixed> const& a, Vector3T<Fixed> const& b, Vector3T<Fixed> const& c,
                            Fixed& t, Fixed& u, Fixed& v)
{
    Vector3T<Fixed> const e1 = b - a;
    Vector3T<Fixed> const e2 = c - a;
    Vector3T<Fixed> const p = direction.Cross(e2);
    Fixed const det = e1.Dot(p);
    // Zero (parallel), negative (back face) and tiny determinants all miss.
    if (det < MathT<Fixed>::Eps)
        return false;

    Vector3T<Fixed> const s = origin - a;
    Fixed const uu = s.Dot(p);
    if (uu < Fixed::Zero || uu > det)
        return false;

    Vector3T<Fixed> const q = s.Cross(e1);
    Fixed const vv = direction.Dot(q);
    if (vv < Fixed::Zero || uu + vv > det)
        return false;

    // Scale by 1/det only once the hit is certain.
    Fixed const k = Fixed::FromRaw(fpdiv(0x10000, det.GetRaw()));
    t = e2.Dot(q) * k;
    u = uu * k;
    v = vv * k;
    return true;
}
} // namespace Velmora
