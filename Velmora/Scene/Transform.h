#pragma once
// A group with a local coordinate frame built from translation, rotation,
// scaling and a second orientation. The local matrix is rebuilt lazily from
// whichever components differ from their neutral values; the draw traversal
// writes the world matrix once per frame.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Group.h"

namespace Velmora
{
class Transform : public Group
{
    VELMORA_CLASS_ID(Group, "TRF0")

public:
    // Axis rotations multiplied in the listed order; with row vectors the
    // first one acts first.
    enum RotationOrder : I32
    {
        XYZ = 0,
        XZY = 1,
        YZX = 2,
        YXZ = 3,
        ZXY = 4,
        ZYX = 5
    };

    // Dirty bits: which inputs changed since the local matrix was computed.
    enum DirtyBits
    {
        DirtyTranslation = 0x1,
        DirtyRotation = 0x2,
        DirtyScaling = 0x4,
        DirtyOrientation = 0x8,
        DirtyLookAt = 0x10,
        DirtyUp = 0x20,
        DirtyOffset = 0x40,
        DirtyAll = 0xFFFF
    };

    // Component bits: which inputs differ from their neutral value.
    enum ComponentBits
    {
        HasTranslation = 0x1,
        HasRotation = 0x2,
        HasScaling = 0x4,
        HasOrientation = 0x8,
        HasLookAt = 0x10,
        HasOffset = 0x20
    };

    static Transform* Create() { return NewObject<Transform>(); }

    Transform();
    ~Transform() override;

    void SetTranslation(Vector3T<Fixed> const& v);
    void SetRotation(Vector3T<Fixed> const& v);
    void SetScaling(Vector3T<Fixed> const& v);
    void SetOrientation(Vector3T<Fixed> const& v);
    Vector3T<Fixed> GetTranslation() const { return m_Translation; }
    Vector3T<Fixed> GetRotation() const { return m_Rotation; }
    Vector3T<Fixed> GetScaling() const { return m_Scaling; }
    Vector3T<Fixed> GetOrientation() const { return m_Orientation; }

    void SetRotationOrder(RotationOrder order);
    RotationOrder GetRotationOrder() const { return m_RotationOrder; }

    // Rebuilds the local matrix when any input changed since the last time.
    virtual void ComputeLocalMatrix();
    void GetLocalMatrix(Matrix4T<Fixed>& out);
    Matrix4T<Fixed> const& GetLocalMatrixRef() const { return m_LocalMatrix; }

    // Written by the draw traversal: local × parent world, and the frame number.
    Matrix4T<Fixed> const& GetWorldMatrix() const { return m_WorldMatrix; }
    Matrix4T<Fixed>& AccessWorldMatrix() { return m_WorldMatrix; }
    U32 GetUpdateStamp() const { return m_UpdateStamp; }
    void SetUpdateStamp(U32 stamp) { m_UpdateStamp = stamp; }

    U16 GetDirtyMask() const { return m_DirtyMask; }
    U16 GetComponentMask() const { return m_ComponentMask; }

    // The rotation of the given angles (degrees about x, y, z) in the given order.
    static void MakeRotation(Matrix4T<Fixed>& out, Vector3T<Fixed> const& angles, RotationOrder order);

protected:
    void SetComponent(U16 bit, bool present)
    {
        if (present)
            m_ComponentMask = static_cast<U16>(m_ComponentMask | bit);
        else
            m_ComponentMask = static_cast<U16>(m_ComponentMask & ~bit);
    }
    void SetDirty(U16 bit) { m_DirtyMask = static_cast<U16>(m_DirtyMask | bit); }
    static bool IsZero(Vector3T<Fixed> const& v);

    Vector3T<Fixed> m_Translation;
    Vector3T<Fixed> m_Rotation;
    Vector3T<Fixed> m_Scaling;
    Vector3T<Fixed> m_Orientation;
    Matrix4T<Fixed> m_LocalMatrix;
    RotationOrder m_RotationOrder = XYZ;
    U16 m_DirtyMask = DirtyAll;
    Matrix4T<Fixed> m_WorldMatrix;
    U32 m_UpdateStamp = 0;
    U16 m_ComponentMask = 0;
};
} // namespace Velmora
