#pragma once
// Cubic Hermite key-frame curves. Each key carries its value, the tangent on
// arrival and the tangent on leaving; tangents are per unit of the segment
// parameter s (0 … 1), not per second.
#include <algorithm>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Object.h"

namespace Velmora
{
template<class T>
struct HermiteSplineKeyT
{
    T m_Value;
    T m_TangentIn;
    T m_TangentOut;
    Fixed m_Time;
};

template<class T>
struct HermiteSplineID;
template<>
struct HermiteSplineID<Fixed>
{
    static constexpr unsigned int Value = MakeClassID("HSS0");
};
template<>
struct HermiteSplineID<Vector3T<Fixed>>
{
    static constexpr unsigned int Value = MakeClassID("HS30");
};

template<class T>
class HermiteSplineT : public Object
{
public:
    static constexpr unsigned int ID = HermiteSplineID<T>::Value;
    bool Is(unsigned int id) const override { return id == ID || Object::Is(id); }

    typedef HermiteSplineKeyT<T> Key;

    static HermiteSplineT* Create() { return NewObject<HermiteSplineT>(); }

    HermiteSplineT() = default;
    ~HermiteSplineT() override {}

    // Copies the keys and orders them by time (equal times keep their order).
    void SetKeys(Array<Key> const& keys)
    {
        m_Keys = keys;
        if (m_Keys.size() >= 2)
            std::stable_sort(m_Keys.begin(), m_Keys.end(),
                             [](Key const& a, Key const& b) { return a.m_Time < b.m_Time; });
    }
    Array<Key> const& GetKeys() const { return m_Keys; }
    int GetNumKeys() const { return static_cast<int>(m_Keys.size()); }

    // Time of the last key; 0 when there is none.
    Fixed GetEndTime() const { return m_Keys.empty() ? Fixed(0) : m_Keys.back().m_Time; }

    // False (value untouched) when there are no keys. Before the first key and
    // after the last one the curve holds that key's value.
    bool GetValueAtTime(Fixed time, T& value) const
    {
        std::size_t const n = m_Keys.size();
        if (n == 0)
            return false;
        if (time <= m_Keys.front().m_Time)
        {
            value = m_Keys.front().m_Value;
            return true;
        }
        if (time >= m_Keys.back().m_Time)
        {
            value = m_Keys.back().m_Value;
            return true;
        }
        std::size_t i = 0;
        while (i + 2 < n && !(m_Keys[i].m_Time <= time && time <= m_Keys[i + 1].m_Time))
            ++i;
        Key const& a = m_Keys[i];
        Key const& b = m_Keys[i + 1];

        Fixed const one(1);
        Fixed s = Fixed::Clamp((time - a.m_Time) / (b.m_Time - a.m_Time), Fixed(0), one);
        Fixed const s2 = s * s;
        Fixed const s3 = s2 * s;
        Fixed const two(2);
        Fixed const three(3);
        Fixed const h00 = two * s3 - three * s2 + one;
        Fixed const h10 = s3 - two * s2 + s;
        Fixed const h01 = three * s2 - two * s3;
        Fixed const h11 = s3 - s2;
        value = a.m_Value * h00 + a.m_TangentOut * h10 + b.m_Value * h01 + b.m_TangentIn * h11;
        return true;
    }

private:
    Array<Key> m_Keys;
};
} // namespace Velmora
