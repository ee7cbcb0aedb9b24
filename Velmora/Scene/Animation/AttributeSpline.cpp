/*
 * Implements the per-component spline attribute. Splines sit in a growable array indexed 0 … 2.
 * GetDuration takes the latest end time among splines that have keys. Evaluate reads each present
 * spline at one time into x, y and z, leaving 0 where a spline is absent or keyless.
 */
#include "Velmora/Scene/Animation/AttributeSpline.h"

namespace Velmora
{
AnimatedAttribute::~AnimatedAttribute() {}

AttributeSpline::~AttributeSpline() {}

Fixed AttributeSpline::GetDuration() const
{
    // For example, splines ending at 2 and 5 plus one empty spline give 5.
    Fixed duration(0);
    bool any = false;
    for (Ptr<HermiteSplineT<Fixed>> const& spline : m_Splines)
    {
        if (!spline || spline->GetNumKeys() == 0)
            continue;
        Fixed const end = spline->GetEndTime();
        if (!any || end > duration)
            duration = end;
        any = true;
    }
    return duration;
}

void AttributeSpline::SetSpline(int index, HermiteSplineT<Fixed>* spline)
{
    if (index < 0 || index >= MaxSplines)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("AttributeSpline::SetSpline: index ")
            .p(index)
            .p(" out of range.")
            .pLF();
        return;
    }
    std::size_t const i = static_cast<std::size_t>(index);
    // For example, SetSpline(2, s) on an empty array gives [null, null, s].
    if (m_Splines.size() < i + 1)
        m_Splines.resize(i + 1);
    m_Splines[i] = spline;
}

HermiteSplineT<Fixed>* AttributeSpline::GetSpline(int index) const
{
    // Indices past the grown array, or negative ones, read as no spline.
    if (index < 0 || static_cast<std::size_t>(index) >= m_Splines.size())
        return nullptr;
    return m_Splines[static_cast<std::size_t>(index)];
}

Vector3T<Fixed> AttributeSpline::Evaluate(Fixed time) const
{
    Fixed c[MaxSplines] = {Fixed(0), Fixed(0), Fixed(0)};
    for (std::size_t i = 0; i < m_Splines.size(); ++i)
    {
        if (m_Splines[i])
            m_Splines[i]->GetValueAtTime(time, c[i]);
    }
    return Vector3T<Fixed>(c[0], c[1], c[2]);
}
} // namespace Velmora
