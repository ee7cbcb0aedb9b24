/*
 * Keeps each input and two bit masks in step: every setter stores its value, marks it dirty and
 * records whether it differs from its neutral value. ComputeLocalMatrix does nothing until a dirty
 * bit is set. Then it clears them all and rebuilds the whole matrix, taking a shortcut chosen from
 * the exact component mask. GetLocalMatrix is the way to read a current matrix, since it rebuilds
 * first.
 */
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
Transform::Transform()
    : m_Translation(Vector3T<Fixed>::Zero), m_Rotation(Vector3T<Fixed>::Zero),
      m_Scaling(Vector3T<Fixed>::One), m_Orientation(Vector3T<Fixed>::Zero)
{
    // Identity until the first rebuild; m_DirtyMask starts as DirtyAll, so the first
    // ComputeLocalMatrix always runs.
    m_LocalMatrix.MakeIdentity();
    m_WorldMatrix.MakeIdentity();
}

Transform::~Transform() {}

bool Transform::IsZero(Vector3T<Fixed> const& v)
{
    // Exact comparison: a tiny nonzero angle or offset still counts as present and forces the
    // matrix path.
    return v.x == Vector3T<Fixed>::Zero.x && v.y == Vector3T<Fixed>::Zero.y && v.z == Vector3T<Fixed>::Zero.z;
}

void Transform::SetTranslation(Vector3T<Fixed> const& v)
{
    m_Translation = v;
    SetDirty(DirtyTranslation);
    SetComponent(HasTranslation, !IsZero(v));
}

void Transform::SetRotation(Vector3T<Fixed> const& v)
{
    m_Rotation = v;
    SetDirty(DirtyRotation);
    SetComponent(HasRotation, !IsZero(v));
}

void Transform::SetScaling(Vector3T<Fixed> const& v)
{
    m_Scaling = v;
    SetDirty(DirtyScaling);
    Vector3T<Fixed> const& one = Vector3T<Fixed>::One;
    // Neutral scaling is one on every axis, not zero, so it has its own test instead of IsZero.
    SetComponent(HasScaling, !(v.x == one.x && v.y == one.y && v.z == one.z));
}

void Transform::SetOrientation(Vector3T<Fixed> const& v)
{
    m_Orientation = v;
    SetDirty(DirtyOrientation);
    SetComponent(HasOrientation, !IsZero(v));
}

void Transform::SetRotationOrder(RotationOrder order)
{
    m_RotationOrder = order;
    // Only marked dirty: the order changes no component bit.
    SetDirty(DirtyRotation);
}

void Transform::MakeRotation(Matrix4T<Fixed>& out, Vector3T<Fixed> const& angles, RotationOrder order)
{
    Matrix4T<Fixed> rx, ry, rz;
    rx.MakeRotationX(angles.x);
    ry.MakeRotationY(angles.y);
    rz.MakeRotationZ(angles.z);
    Matrix4T<Fixed> const* first = &rx;
    Matrix4T<Fixed> const* second = &ry;
    Matrix4T<Fixed> const* third = &rz;
    switch (order)
    {
    case XZY:
        second = &rz;
        third = &ry;
        break;
    case YZX:
        first = &ry;
        second = &rz;
        third = &rx;
        break;
    case YXZ:
        first = &ry;
        second = &rx;
        third = &rz;
        break;
    case ZXY:
        first = &rz;
        second = &rx;
        third = &ry;
        break;
    case ZYX:
        first = &rz;
        second = &ry;
        third = &rx;
        break;
    default: // XYZ, and any unknown value behaves as XYZ
        break;
    }
    // out = first · second · third; for example, ZYX gives Rz · Ry · Rx.
    out = *first;
    out.Mul(*second);
    out.Mul(*third);
}

void Transform::ComputeLocalMatrix()
{
    if (m_DirtyMask == 0)
        return;
    // Cleared up front; which bits were set does not matter, because every rebuild starts from the
    // component mask.
    m_DirtyMask = 0;

    // The mask must match a case exactly: translation plus scaling (0x5), or orientation alone,
    // falls to the general product.
    switch (m_ComponentMask)
    {
    case 0:
        m_LocalMatrix.MakeIdentity();
        break;
    case HasTranslation:
        m_LocalMatrix.MakeTranslation(m_Translation);
        break;
    case HasRotation:
        MakeRotation(m_LocalMatrix, m_Rotation, m_RotationOrder);
        break;
    case HasTranslation | HasRotation:
        MakeRotation(m_LocalMatrix, m_Rotation, m_RotationOrder);
        m_LocalMatrix.AccessM3Vector3() = m_Translation;
        break;
    case HasScaling:
        m_LocalMatrix.MakeScaling(m_Scaling);
        break;
    default:
    {
        // S · R · O · T: scaling acts first, translation last.
        Matrix4T<Fixed> m;
        m_LocalMatrix.MakeScaling(m_Scaling);
        MakeRotation(m, m_Rotation, m_RotationOrder);
        m_LocalMatrix.Mul(m);
        MakeRotation(m, m_Orientation, XYZ);
        m_LocalMatrix.Mul(m);
        m.MakeTranslation(m_Translation);
        m_LocalMatrix.Mul(m);
        break;
    }
    }
}

void Transform::GetLocalMatrix(Matrix4T<Fixed>& out)
{
    ComputeLocalMatrix();
    out = m_LocalMatrix;
}
} // namespace Velmora
