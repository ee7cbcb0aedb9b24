#include "Velmora/Scene/SkinGeometry.h"

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
void LogError(const char* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}

Vector3T<Fixed> ToFixed(Vector3T<float> const& v)
{
    return Vector3T<Fixed>(Fixed(v.x), Fixed(v.y), Fixed(v.z));
}

// Adds a weighted term to a stored float vector through Fixed, as the rest of
// the skinning is computed.
void Accumulate(Vector3T<float>& sum, Vector3T<Fixed> const& term)
{
    sum.x = (Fixed(sum.x) + term.x).ToFloat();
    sum.y = (Fixed(sum.y) + term.y).ToFloat();
    sum.z = (Fixed(sum.z) + term.z).ToFloat();
}
} // namespace

SkinGeometry::SkinGeometry() : m_SkinData(NewObject<SkinGeometryData>())
{
    m_Data = m_SkinData;
}

SkinGeometry::~SkinGeometry() {}

Vector3T<float> const* SkinGeometry::GetVertexPointer() const
{
    Array<Vector3T<float>> const& a = m_SkinData->m_SkinnedVertices;
    return a.empty() ? nullptr : a.data();
}

Vector3T<float> const* SkinGeometry::GetNormalPointer() const
{
    Array<Vector3T<float>> const& a = m_SkinData->m_SkinnedNormals;
    return a.empty() ? nullptr : a.data();
}

void SkinGeometry::UpdateDrawable()
{
    SkinGeometryData& d = *m_SkinData;
    if (d.m_JointWeights.size() != d.m_Joints.size())
    {
        LogError("SkinGeometry::CalculateSkinning: Joint count must match Weight count.");
        return;
    }
    if (d.m_Vertices.size() != d.m_Normals.size())
    {
        LogError("SkinGeometry::CalculateSkinning: Normal/Vertex count must match.");
        return;
    }

    // Exactly as long as the base arrays, so every index valid for the skinned
    // arrays is valid for the base arrays too.
    std::size_t const numVertices = d.m_Vertices.size();
    d.m_SkinnedVertices.assign(numVertices, Vector3T<float>(0.0f, 0.0f, 0.0f));
    d.m_SkinnedNormals.assign(numVertices, Vector3T<float>(0.0f, 0.0f, 0.0f));

    for (std::size_t a = 0; a < d.m_Joints.size(); ++a)
    {
        Transform const* joint = d.m_Joints[a];
        if (!joint)
            continue;
        // A joint without a bind matrix (the model importers may set none) is
        // taken as bound at the identity: it moves its vertices by its world
        // matrix alone, rather than reading past the end of the array.
        Matrix4T<Fixed> const& world = joint->GetWorldMatrix();
        Matrix4T<Fixed> const m = a < d.m_BindMatrices.size() ? d.m_BindMatrices[a] * world : world;

        JointWeight const& weights = d.m_JointWeights[a];
        std::size_t numPairs = weights.m_VertexIndices.size();
        if (weights.m_Weights.size() != numPairs)
        {
            LogError("SkinGeometry::CalculateSkinning: vertex index and weight counts differ.");
            if (weights.m_Weights.size() < numPairs)
                numPairs = weights.m_Weights.size();
        }
        for (std::size_t i = 0; i < numPairs; ++i)
        {
            int const index = weights.m_VertexIndices[i];
            if (index < 0 || static_cast<std::size_t>(index) >= numVertices)
            {
                LogError("SkinGeometry::CalculateSkinning: vertex index out of range.");
                continue;
            }
            std::size_t const v = static_cast<std::size_t>(index);
            Fixed const k = weights.m_Weights[i];
            Accumulate(d.m_SkinnedVertices[v], Matrix4T<Fixed>::Transform(ToFixed(d.m_Vertices[v]), m) * k);
            Accumulate(d.m_SkinnedNormals[v], Matrix4T<Fixed>::Rotate(ToFixed(d.m_Normals[v]), m) * k);
        }
    }
    d.m_ChangedMask |= PolygonGeometryData::ChangedVertices | PolygonGeometryData::ChangedNormals;
}
} // namespace Velmora
