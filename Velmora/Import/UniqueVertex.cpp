/*
 * Compares mesh corners within tolerances and indexes the unique ones by a grid of position cells.
 * FindOrAdd first calls Find, which searches the 27 cells around the corner's cell for the
 * lowest-indexed equal vertex; only when none matches is the corner appended to the list and to
 * its cell.
 */
#include "Velmora/Import/UniqueVertex.h"

#include <cmath>

namespace Velmora
{
namespace
{
// 2^-36, 2^-32, 2^-24 and 2^-12.
constexpr float PositionTolerance = 1.4551915228366852e-11f;
constexpr float TexCoordTolerance = 2.3283064365386963e-10f;
constexpr float NormalTolerance = 5.9604644775390625e-08f;
constexpr float WeightTolerance = 2.44140625e-04f;

// Positions closer than the tolerance (2^-18 apart at most per component) lie
// in the same or in neighbouring cells of this size.
constexpr double CellsPerUnit = 262144.0;         // 2^18
constexpr double MaxCell = 4611686018427387904.0; // 2^62, keeps neighbours in range

float DistanceSquared(Vector2T<float> const& a, Vector2T<float> const& b)
{
    float const dx = a.x - b.x;
    float const dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

bool UniqueVertex::IsEqual(UniqueVertex const& other) const
{
    // The !(d < tol) form makes any NaN component unequal; weights must match within 2^-12
    // inclusive.
    if (!(m_Position.DistanceSquared(other.m_Position) < PositionTolerance))
        return false;
    if (!(DistanceSquared(m_TexCoord, other.m_TexCoord) < TexCoordTolerance))
        return false;
    if (!(m_Normal.DistanceSquared(other.m_Normal) < NormalTolerance))
        return false;
    if (m_Joints != other.m_Joints)
        return false;
    if (m_Weights.size() != other.m_Weights.size())
        return false;
    for (std::size_t i = 0; i < m_Weights.size(); ++i)
    {
        if (!(std::fabs(m_Weights[i] - other.m_Weights[i]) <= WeightTolerance))
            return false;
    }
    return true;
}

// Only equal cells need equal hashes; unequal cells may collide, and the map tells them apart with
// operator==.
std::size_t UniqueVertexList::CellHash::operator()(Cell const& c) const
{
    std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(c.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

UniqueVertexList::Cell UniqueVertexList::CellOf(Vector3T<float> const& position)
{
    auto quantize = [](float value) -> std::int64_t
    {
        // For example x = 1.0 falls in cell 262144 and x = 1.0 - 2^-19 in cell 262143: within
        // tolerance and one cell apart, which the 3x3x3 search covers.
        double q = std::floor(static_cast<double>(value) * CellsPerUnit);
        if (q != q)
            return 0; // NaN never equals anything; any cell will do
        // Clamping far-out or infinite positions into an edge cell keeps cell plus or minus 1
        // inside int64; IsEqual still decides equality.
        if (q > MaxCell)
            q = MaxCell;
        if (q < -MaxCell)
            q = -MaxCell;
        return static_cast<std::int64_t>(q);
    };
    return Cell{quantize(position.x), quantize(position.y), quantize(position.z)};
}

int UniqueVertexList::Find(UniqueVertex const& vertex) const
{
    Cell const centre = CellOf(vertex.m_Position);
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
    {
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dz = -1; dz <= 1; ++dz)
            {
                auto it = m_Cells.find(Cell{centre.x + dx, centre.y + dy, centre.z + dz});
                if (it == m_Cells.end())
                    continue;
                // Each cell lists its vertices in increasing order, so the
                // first equal one is the cell's earliest.
                for (int index : it->second)
                {
                    // A vertex at or past the best index found so far cannot win, so the rest of
                    // this cell is skipped.
                    if (best >= 0 && index >= best)
                        break;
                    if (m_Vertices[static_cast<std::size_t>(index)].IsEqual(vertex))
                    {
                        best = index;
                        break;
                    }
                }
            }
        }
    }
    return best;
}

int UniqueVertexList::FindOrAdd(UniqueVertex const& vertex)
{
    int const found = Find(vertex);
    if (found >= 0)
        return found;
    // With 65536 vertices stored, a new one would need index 65536, beyond 16 bits; an equal
    // existing vertex is still returned above.
    if (m_Vertices.size() >= MaxVertices)
        return -1;
    int const index = static_cast<int>(m_Vertices.size());
    m_Vertices.push_back(vertex);
    // Indices are appended in increasing order, which keeps each cell list sorted as Find needs.
    m_Cells[CellOf(vertex.m_Position)].push_back(index);
    return index;
}
} // namespace Velmora
