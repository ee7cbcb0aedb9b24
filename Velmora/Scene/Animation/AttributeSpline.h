#pragma once
// A vector attribute driven by one spline per component (x, y, z). A missing
// component, or one whose spline has no keys, stays at 0.
#include "Velmora/Scene/Animation/AnimatedAttribute.h"
#include "Velmora/Scene/Animation/HermiteSpline.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
class AttributeSpline : public AnimatedAttribute
{
public:
    // One spline per vector component.
    static constexpr int MaxSplines = 3;

    ~AttributeSpline() override;

    // The largest end time among splines with keys; 0 when there is none.
    Fixed GetDuration() const override;

    // Index 0 … 2; the array grows to index + 1 with null entries.
    virtual void SetSpline(int index, HermiteSplineT<Fixed>* spline);
    virtual HermiteSplineT<Fixed>* GetSpline(int index) const;
    int GetNumSplines() const { return static_cast<int>(m_Splines.size()); }

protected:
    AttributeSpline() = default;

    // Evaluates every component at the time; returns the vector.
    Vector3T<Fixed> Evaluate(Fixed time) const;

    Array<Ptr<HermiteSplineT<Fixed>>> m_Splines;
};

// Drives one Transform setter from the component splines.
template<class TargetT, class ValueT, void (TargetT::*Setter)(ValueT const&)>
class AttributeSplineT : public AttributeSpline
{
public:
    static AttributeSplineT* Create() { return NewObject<AttributeSplineT>(); }

    AttributeSplineT() = default;
    ~AttributeSplineT() override {}

    void SetValue(Fixed time, Object* target) const override
    {
        TargetT* t = target ? target->template Cast<TargetT>() : nullptr;
        if (!t)
        {
            // A track aimed at the wrong kind of object would otherwise write
            // into memory that is not a transform.
            Logger::Instance()->p("[E] ").p("AttributeSplineT::SetValue: target is not a Transform.").pLF();
            return;
        }
        (t->*Setter)(Evaluate(time));
    }
};

typedef AttributeSplineT<Transform, Vector3T<Fixed>, &Transform::SetTranslation> AttributeSplineTranslation;
typedef AttributeSplineT<Transform, Vector3T<Fixed>, &Transform::SetRotation> AttributeSplineRotation;
typedef AttributeSplineT<Transform, Vector3T<Fixed>, &Transform::SetScaling> AttributeSplineScaling;
} // namespace Velmora
