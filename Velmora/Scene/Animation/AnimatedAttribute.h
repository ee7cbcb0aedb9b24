#pragma once
// One animated property of a target object. A plain engine block (not an
// Object): allocate with NewObject and hold by Ptr.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Object.h"

namespace Velmora
{
class AnimatedAttribute
{
public:
    virtual ~AnimatedAttribute();
    virtual Fixed GetDuration() const = 0;
    virtual void SetValue(Fixed time, Object* target) const = 0;

protected:
    AnimatedAttribute() = default;
    AnimatedAttribute(AnimatedAttribute const&) = delete;
    AnimatedAttribute& operator=(AnimatedAttribute const&) = delete;
};
} // namespace Velmora
