#pragma once
// A transform placed at its translation (the eye) and turned to look at a
// target, with an up vector and an offset applied after the look-at.
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
class LookTransform : public Transform
{
    VELMORA_CLASS_ID(Transform, "LTF0")

public:
    static LookTransform* Create() { return NewObject<LookTransform>(); }

    LookTransform();
    ~LookTransform() override;

    void SetLookAt(Vector3T<Fixed> const& v);
    void SetUp(Vector3T<Fixed> const& v);
    void SetOffset(Vector3T<Fixed> const& v);
    Vector3T<Fixed> GetLookAt() const { return m_LookAt; }
    Vector3T<Fixed> GetUp() const { return m_Up; }
    Vector3T<Fixed> GetOffset() const { return m_Offset; }

    void ComputeLocalMatrix() override;

private:
    Vector3T<Fixed> m_LookAt;
    Vector3T<Fixed> m_Up;
    Vector3T<Fixed> m_Offset;
};
} // namespace Velmora
