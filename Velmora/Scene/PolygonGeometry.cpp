/*
 * Implements array access for an indexed polygon drawable whose data all lives in the shared block
 * m_Data. Each setter copies an array into the block and ORs in its changed bit, so the renderer
 * can see what was set since it last cleared the mask. The pointer getters return the start of
 * each array, or null when the array is empty. The index setter also derives the primitive count
 * from the current primitive type, so the type should be set before the indices.
 */
#include "Velmora/Scene/PolygonGeometry.h"

#include "Velmora/Render/Render.h"

namespace Velmora
{
namespace
{
template<class T>
T const* StartOf(Array<T> const& a)
{
    // An empty array always yields null here, whatever its data() would return, so the renderer
    // can test for absence directly.
    return a.empty() ? nullptr : a.data();
}
} // namespace

PolygonGeometry::PolygonGeometry() : m_Data(NewObject<PolygonGeometryData>()) {}

PolygonGeometry::~PolygonGeometry() {}

Vector2T<float> const* PolygonGeometry::GetTexCoordPointer(int set) const
{
    if (set < 0 || set > 1)
        return nullptr;
    return StartOf(m_Data->m_TexCoords[set]);
}

unsigned short const* PolygonGeometry::GetIndexPointer() const
{
    return StartOf(m_Data->m_Indices);
}
Vector3T<float> const* PolygonGeometry::GetVertexPointer() const
{
    return StartOf(m_Data->m_Vertices);
}
Vector4T<float> const* PolygonGeometry::GetColorPointer() const
{
    return StartOf(m_Data->m_Colors);
}
Vector3T<float> const* PolygonGeometry::GetNormalPointer() const
{
    return StartOf(m_Data->m_Normals);
}

void PolygonGeometry::SetIndexArray(Array<unsigned short> const& indices)
{
    PolygonGeometryData& d = *m_Data;
    d.m_ChangedMask |= PolygonGeometryData::ChangedIndices;
    d.m_Indices = indices;
    int const n = static_cast<int>(d.m_Indices.size());
    // Only whole primitives are counted. For example, 7 indices give 2 triangles or 3 lines. Point
    // sprites, and any other type, get 0.
    switch (d.m_PrimitiveType)
    {
    case PolygonGeometryData::Triangles:
        d.m_PrimitiveCount = n / 3;
        break;
    case PolygonGeometryData::Lines:
        d.m_PrimitiveCount = n / 2;
        break;
    default:
        d.m_PrimitiveCount = 0;
        break;
    }
}

void PolygonGeometry::SetVertexArray(Array<Vector3T<float>> const& vertices)
{
    m_Data->m_Vertices = vertices;
    m_Data->m_ChangedMask |= PolygonGeometryData::ChangedVertices;
}

void PolygonGeometry::SetNormalArray(Array<Vector3T<float>> const& normals)
{
    m_Data->m_Normals = normals;
    m_Data->m_ChangedMask |= PolygonGeometryData::ChangedNormals;
}

void PolygonGeometry::SetColorArray(Array<Vector4T<float>> const& colors)
{
    m_Data->m_Colors = colors;
    m_Data->m_ChangedMask |= PolygonGeometryData::ChangedColors;
}

void PolygonGeometry::SetTexCoordArray(int set, Array<Vector2T<float>> const& coords)
{
    if (set < 0 || set > 1)
        return;
    m_Data->m_TexCoords[set] = coords;
    m_Data->m_ChangedMask |= PolygonGeometryData::ChangedTexCoords;
}

void PolygonGeometry::GetTexCoordArray(int set, Array<Vector2T<float>>& out) const
{
    if (set < 0 || set > 1)
    {
        out.clear();
        return;
    }
    out = m_Data->m_TexCoords[set];
}

int PolygonGeometry::GetNumTexCoords(int set) const
{
    if (set < 0 || set > 1)
        return 0;
    return static_cast<int>(m_Data->m_TexCoords[set].size());
}

void PolygonGeometry::SetPrimitiveType(int type)
{
    m_Data->m_PrimitiveType = type;
    m_Data->m_ChangedMask = 1;
}

void PolygonGeometry::SetPrimitiveCount(int count)
{
    m_Data->m_PrimitiveCount = count;
    m_Data->m_ChangedMask = 1;
}

void PolygonGeometry::SetRenderPolygonHandle(RenderPolygonHandle* handle)
{
    // The handle is held through the block's Ptr, so geometries that share the block also share
    // the handle.
    m_Data->m_RenderHandle = handle;
}

bool PolygonGeometry::Intersect(Vector3T<Fixed> const&, Vector3T<Fixed> const&, Fixed&, Fixed&, Fixed&) const
{
    return false;
}
} // namespace Velmora
