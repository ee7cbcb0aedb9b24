/*
 * Builds a local matrix that looks from the translation toward m_LookAt with the given up vector,
 * combined with offset, rotation and scaling when present. Setters store a value and mark a dirty
 * bit, and ComputeLocalMatrix rebuilds only while a bit is set. The composition it uses depends on
 * which components the mask reports.
 */
#include "Velmora/Scene/LookTransform.h"

#include "Velmora/Math/MathT.h"

namespace Velmora
{
LookTransform::LookTransform()
    : m_LookAt(Vector3T<Fixed>::Zero), m_Up(Vector3T<Fixed>::Up), m_Offset(Vector3T<Fixed>::Zero)
{
    // The look-at always contributes, whatever else is set.
    SetComponent(HasLookAt, true);
}

LookTransform::~LookTransform() {}

void LookTransform::SetLookAt(Vector3T<Fixed> const& v)
{
    m_LookAt = v;
    SetDirty(DirtyLookAt);
}

void LookTransform::SetUp(Vector3T<Fixed> const& v)
{
    m_Up = v;
    SetDirty(DirtyUp);
}

void LookTransform::SetOffset(Vector3T<Fixed> const& v)
{
    m_Offset = v;
    SetDirty(DirtyOffset);
    // A zero offset counts as absent, so it keeps the plain look-at case.
    SetComponent(HasOffset, !IsZero(v));
}

void LookTransform::ComputeLocalMatrix()
{
    if (m_DirtyMask == 0)
        return;
    // Cleared before the early return below, so an eye on the target is not retried until a setter
    // marks something dirty again.
    m_DirtyMask = 0;

    // An eye on the target has no viewing direction: keep the last matrix.
    if (m_Translation.DistanceSquared(m_LookAt) <= MathT<Fixed>::Eps)
        return;

    Matrix4T<Fixed> look;
    look.MakeLookAt(m_Translation, m_LookAt, m_Up);

    // HasLookAt is always set, so it is masked out and the cases test only the other components.
    U16 const mask = static_cast<U16>(m_ComponentMask & ~HasLookAt);
    switch (mask)
    {
    case 0:
    case HasTranslation:
        m_LocalMatrix = look;
        return;
    // Falls through to the end, where the offset is added to each part of the matrix's M3 vector.
    case HasTranslation | HasOffset:
        m_LocalMatrix = look;
        break;
    case HasTranslation | HasRotation | HasOffset:
    {
        Matrix4T<Fixed> r;
        MakeRotation(r, m_Rotation, m_RotationOrder);
        m_LocalMatrix = look;
        m_LocalMatrix.PreMul(r);
        break;
    }
    // Any other combination, for example scaling, or rotation without an offset, is composed in
    // full here.
    default:
    {
        // S · R · L · T(offset); orientation does not apply to a look-at.
        Matrix4T<Fixed> m;
        m_LocalMatrix.MakeScaling(m_Scaling);
        MakeRotation(m, m_Rotation, m_RotationOrder);
        m_LocalMatrix.Mul(m);
        m_LocalMatrix.Mul(look);
        m.MakeTranslation(m_Offset);
        m_LocalMatrix.Mul(m);
        return;
    }
    }
    Vector3T<Fixed>& t = m_LocalMatrix.AccessM3Vector3();
    t.x = t.x + m_Offset.x;
    t.y = t.y + m_Offset.y;
    t.z = t.z + m_Offset.z;
}
} // namespace Velmora
