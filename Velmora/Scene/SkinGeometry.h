#pragma once
// Vertices blended from joint transforms on every draw. The base vertex and
// normal arrays hold the bind pose; the renderer reads the skinned copies.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
// The vertices one joint moves, with their weights (two parallel arrays).
struct JointWeight
{
    Array<int> m_VertexIndices;
    Array<Fixed> m_Weights;
};

// The polygon data block of a skin: an engine block like its base.
struct SkinGeometryData : PolygonGeometryData
{
    Array<Ptr<Transform>> m_Joints;
    Array<JointWeight> m_JointWeights;
    Array<Vector3T<float>> m_SkinnedVertices;
    Array<Vector3T<float>> m_SkinnedNormals;
    Array<Matrix4T<Fixed>> m_BindMatrices;
};

class SkinGeometry : public PolygonGeometry
{
    VELMORA_CLASS_ID(PolygonGeometry, "SKG0")

public:
    static SkinGeometry* Create() { return NewObject<SkinGeometry>(); }

    SkinGeometry();
    ~SkinGeometry() override;

    // Recomputes the skinned arrays from the joints' world matrices.
    void UpdateDrawable() override;

    Vector3T<float> const* GetVertexPointer() const override;
    Vector3T<float> const* GetNormalPointer() const override;

    void SetJointArray(Array<Ptr<Transform>> const& joints) { m_SkinData->m_Joints = joints; }
    void GetJointArray(Array<Ptr<Transform>>& out) const { out = m_SkinData->m_Joints; }
    // One entry per joint.
    void SetWeightArray(Array<JointWeight> const& weights) { m_SkinData->m_JointWeights = weights; }
    void GetWeigtArray(Array<JointWeight>& out) const { out = m_SkinData->m_JointWeights; }
    // One matrix per joint; a joint without one uses the identity.
    void SetBindMatrixArray(Array<Matrix4T<Fixed>> const& matrices) { m_SkinData->m_BindMatrices = matrices; }
    void GetBindMatrixArray(Array<Matrix4T<Fixed>>& out) const { out = m_SkinData->m_BindMatrices; }

    void GetSkinnedVertexArray(Array<Vector3T<float>>& out) const { out = m_SkinData->m_SkinnedVertices; }
    void GetSkinnedNormalArray(Array<Vector3T<float>>& out) const { out = m_SkinData->m_SkinnedNormals; }

private:
    // The same block as m_Data, typed; skinning reads and writes only this one.
    Ptr<SkinGeometryData> m_SkinData;
};
} // namespace Velmora
