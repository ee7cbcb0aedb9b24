#pragma once
// Indexed vertex data for the renderer. The arrays live in a separately held
// PolygonGeometryData block so that several geometries can share them.
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Drawable.h"

namespace Velmora
{
class RenderPolygonHandle;

// A plain engine block (not an Object): allocate with NewObject and hold by Ptr.
struct PolygonGeometryData
{
    // Changed bits: what was set since the renderer last cleared the mask.
    enum ChangedBits
    {
        ChangedIndices = 0x1,
        ChangedVertices = 0x2,
        ChangedNormals = 0x4,
        ChangedColors = 0x8,
        ChangedTexCoords = 0x10
    };
    // Static bits: arrays the renderer keeps in graphics memory (note the
    // order differs from the changed bits).
    enum StaticBits
    {
        StaticVertices = 0x1,
        StaticIndices = 0x2,
        StaticNormals = 0x4,
        StaticColors = 0x8,
        StaticTexCoords0 = 0x10,
        StaticTexCoords1 = 0x20
    };
    enum PrimitiveType
    {
        Triangles = 0,
        Lines = 1,
        PointSprites = 2
    };

    Array<unsigned short> m_Indices;
    Array<Vector3T<float>> m_Vertices;
    Array<Vector3T<float>> m_Normals;
    Array<Vector2T<float>> m_TexCoords[2];
    Array<Vector4T<float>> m_Colors;
    U32 m_ChangedMask = 0;
    U32 m_StaticMask = 0;
    I32 m_PrimitiveType = Triangles;
    I32 m_PrimitiveCount = 0;
    Ptr<RenderPolygonHandle> m_RenderHandle;
};

class PolygonGeometry : public Drawable
{
    VELMORA_CLASS_ID(Drawable, "POG0")

public:
    static PolygonGeometry* Create() { return NewObject<PolygonGeometry>(); }

    PolygonGeometry();
    ~PolygonGeometry() override;

    // Start of each array for the renderer; subclasses may redirect them.
    // Null for an empty array (and for a texture coordinate set other than 0 or 1).
    virtual Vector2T<float> const* GetTexCoordPointer(int set) const;
    virtual unsigned short const* GetIndexPointer() const;
    virtual Vector3T<float> const* GetVertexPointer() const;
    virtual Vector4T<float> const* GetColorPointer() const;
    virtual Vector3T<float> const* GetNormalPointer() const;
    virtual int GetNumPrimitives() const { return m_Data->m_PrimitiveCount; }

    // Copies in; also recomputes the primitive count from the primitive type.
    void SetIndexArray(Array<unsigned short> const& indices);
    void SetVertexArray(Array<Vector3T<float>> const& vertices);
    void SetNormalArray(Array<Vector3T<float>> const& normals);
    void SetColorArray(Array<Vector4T<float>> const& colors);
    // Sets 0 and 1; any other set is ignored.
    void SetTexCoordArray(int set, Array<Vector2T<float>> const& coords);

    void GetIndexArray(Array<unsigned short>& out) const { out = m_Data->m_Indices; }
    void GetVertexArray(Array<Vector3T<float>>& out) const { out = m_Data->m_Vertices; }
    void GetNormalArray(Array<Vector3T<float>>& out) const { out = m_Data->m_Normals; }
    void GetColorArray(Array<Vector4T<float>>& out) const { out = m_Data->m_Colors; }
    void GetTexCoordArray(int set, Array<Vector2T<float>>& out) const;

    int GetNumIndices() const { return static_cast<int>(m_Data->m_Indices.size()); }
    int GetNumVertices() const { return static_cast<int>(m_Data->m_Vertices.size()); }
    int GetNumNormals() const { return static_cast<int>(m_Data->m_Normals.size()); }
    int GetNumColors() const { return static_cast<int>(m_Data->m_Colors.size()); }
    int GetNumTexCoords(int set) const;

    void SetPrimitiveType(int type);
    int GetPrimitiveType() const { return m_Data->m_PrimitiveType; }
    void SetPrimitiveCount(int count);
    int GetPrimitiveCount() const { return m_Data->m_PrimitiveCount; }

    void SetStatic(unsigned int bits) { m_Data->m_StaticMask |= bits; }
    void UnsetStatic(unsigned int bits) { m_Data->m_StaticMask &= ~bits; }
    bool IsStatic(unsigned int bits) const { return (m_Data->m_StaticMask & bits) != 0; }

    void SetRenderPolygonHandle(RenderPolygonHandle* handle);
    RenderPolygonHandle* GetRenderPolygonHandle() const { return m_Data->m_RenderHandle; }

    // Picking against polygon data is not supported: never a hit.
    bool Intersect(Vector3T<Fixed> const& origin, Vector3T<Fixed> const& direction, Fixed& t, Fixed& u,
                   Fixed& v) const;

    // Shared by assignment: geometries that hold the same block draw the same data.
    Ptr<PolygonGeometryData> m_Data;
};
} // namespace Velmora
