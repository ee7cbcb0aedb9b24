#pragma once
// Binds a list of animated attributes to one target object.
#include "Velmora/Scene/Animation/AnimatedAttribute.h"

namespace Velmora
{
class Track : public Object
{
    VELMORA_CLASS_ID(Object, "TRK0")

public:
    static Track* Create() { return NewObject<Track>(); }

    Track();
    ~Track() override;

    virtual void SetObject(Object* target);
    virtual Object* GetObject() const;
    // Appends and recomputes the duration.
    virtual void AddAttribute(AnimatedAttribute* attribute);
    virtual Fixed GetDuration() const;
    // Each attribute in order writes its value at the time into the target.
    virtual void UpdateValues(Fixed time);
    // The largest attribute duration, 0 without attributes.
    virtual void CalcDuration();

    int GetNumAttributes() const { return static_cast<int>(m_Attributes.size()); }
    // The index must lie within GetNumAttributes().
    AnimatedAttribute* GetAttribute(int index) const { return m_Attributes[static_cast<std::size_t>(index)]; }

private:
    Ptr<Object> m_Object;
    Array<Ptr<AnimatedAttribute>> m_Attributes;
    Fixed m_Duration;
};
} // namespace Velmora
