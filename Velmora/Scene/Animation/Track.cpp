/*
 * Binds a target object to a list of animated attributes. AddAttribute keeps each non-null
 * attribute by Ptr and recomputes the duration. UpdateValues writes every attribute's value at one
 * time into the target.
 */
#include "Velmora/Scene/Animation/Track.h"

namespace Velmora
{
// The duration is -1 until the first attribute is added.
Track::Track() : m_Duration(-1) {}

Track::~Track() {}

void Track::SetObject(Object* target)
{
    m_Object = target;
}

Object* Track::GetObject() const
{
    return m_Object;
}

void Track::AddAttribute(AnimatedAttribute* attribute)
{
    if (!attribute)
        return;
    m_Attributes.push_back(Ptr<AnimatedAttribute>(attribute));
    CalcDuration();
}

Fixed Track::GetDuration() const
{
    return m_Duration;
}

void Track::UpdateValues(Fixed time)
{
    for (Ptr<AnimatedAttribute> const& attribute : m_Attributes)
        attribute->SetValue(time, m_Object);
}

void Track::CalcDuration()
{
    Fixed duration(0);
    for (std::size_t i = 0; i < m_Attributes.size(); ++i)
    {
        Fixed const d = m_Attributes[i]->GetDuration();
        // The first attribute seeds the maximum, so the result is the largest duration among the
        // attributes.
        if (i == 0 || d > duration)
            duration = d;
    }
    m_Duration = duration;
}
} // namespace Velmora
