#pragma once
// De-duplication of mesh corners: importers turn every triangle corner into a
// UniqueVertex and share one vertex between corners that are equal within
// small tolerances, so the index array can address each vertex once.
#include <cstdint>
#include <unordered_map>

#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"

namespace Velmora
{
struct UniqueVertex
{
    Vector3T<float> m_Position;
    Vector2T<float> m_TexCoord;
    Vector3T<float> m_Normal;
    // Skinning influences; the OBJ reader leaves both empty.
    Array<int> m_Joints;
    Array<float> m_Weights;

    // Squared distances below 2^-36 (position), 2^-32 (texture coordinate) and
    // 2^-24 (normal), identical joint lists and weights within 2^-12.
    bool IsEqual(UniqueVertex const& other) const;
};

// The unique vertices of one mesh in the order of their first use. Finding a
// vertex gives the first equal one in that order, exactly as a search from the
// start of the list would, but only the vertices in neighbouring cells of a
// position grid are compared, so large meshes do not take quadratic time.
class UniqueVertexList
{
public:
    // Index 16-bit vertex indices can address at most this many vertices.
    static constexpr std::size_t MaxVertices = 65536;

    // The index of the first equal vertex, or -1 when there is none.
    int Find(UniqueVertex const& vertex) const;
    // The index of the first equal vertex; otherwise the vertex is appended
    // and its new index returned. -1 when the list is full.
    int FindOrAdd(UniqueVertex const& vertex);

    Array<UniqueVertex> const& GetVertices() const { return m_Vertices; }
    std::size_t GetSize() const { return m_Vertices.size(); }

private:
    struct Cell
    {
        std::int64_t x, y, z;
        bool operator==(Cell const& b) const { return x == b.x && y == b.y && z == b.z; }
    };
    struct CellHash
    {
        std::size_t operator()(Cell const& c) const;
    };
    static Cell CellOf(Vector3T<float> const& position);

    Array<UniqueVertex> m_Vertices;
    std::unordered_map<Cell, Array<int>, CellHash> m_Cells;
};
} // namespace Velmora
