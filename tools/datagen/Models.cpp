/*
 * Builds the capsule, mine and ship as indexed triangle meshes in a local Mesh and writes each one
 * as a VSD scene. Each Write* function fills a Mesh in one of two ways: by turning a (radius,
 * height, v) profile round the y axis with Lathe, or by adding flat triangles directly. It then
 * hands the Mesh to Write, which copies the vertex data into Velmora arrays, attaches a white
 * material and exports. Mesh::Triangle sets each triangle's winding from its vertex normals, so
 * builders may list corners in any order as long as the normals point outward.
 */
#include "Models.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Velmora/Import/ExportVSD.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Transform.h"

namespace Datagen
{
namespace
{
constexpr float Pi = 3.14159265358979f;

struct Vec3
{
    float x, y, z;
};

Vec3 Sub(Vec3 a, Vec3 b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Normalized(Vec3 v)
{
    float l = std::sqrt(Dot(v, v));
    // A zero-length vector, such as the normal of a degenerate triangle, becomes straight up
    // rather than a division by zero.
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0.0f, 1.0f, 0.0f};
}

// Parallel vertex arrays that share one index: vertex i has position i, normal i and UVs 2i and 2i
// + 1. m_Indices holds three entries per triangle.
struct Mesh
{
    std::vector<Vec3> m_Positions;
    std::vector<Vec3> m_Normals;
    std::vector<float> m_UVs; // u, v pairs; v counts from the image's bottom row
    std::vector<unsigned short> m_Indices;

    // Appends one vertex and returns its index. Normals are stored at unit length, so callers may
    // pass directions that are not normalised.
    unsigned short Add(Vec3 p, Vec3 n, float u, float v)
    {
        m_Positions.push_back(p);
        m_Normals.push_back(Normalized(n));
        m_UVs.push_back(u);
        m_UVs.push_back(v);
        return static_cast<unsigned short>(m_Positions.size() - 1);
    }

    // Adds a triangle that faces the way its vertex normals point: culling
    // keeps counter-clockwise faces, so a face turned inside out is flipped.
    void Triangle(unsigned short a, unsigned short b, unsigned short c)
    {
        // Winding test: the geometric normal from the corners is compared with the sum of the
        // three vertex normals. If the cross product points down while the normals point up, b and
        // c swap, so the stored order turns counter-clockwise seen from above.
        Vec3 face = Cross(Sub(m_Positions[b], m_Positions[a]), Sub(m_Positions[c], m_Positions[a]));
        Vec3 n = m_Normals[a];
        n = Vec3{n.x + m_Normals[b].x + m_Normals[c].x, n.y + m_Normals[b].y + m_Normals[c].y,
                 n.z + m_Normals[b].z + m_Normals[c].z};
        if (Dot(face, n) < 0.0f)
            std::swap(b, c);
        m_Indices.insert(m_Indices.end(), {a, b, c});
    }

    // A flat-shaded triangle with its own three vertices, facing `outward`.
    void FlatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, float const* uv)
    {
        // The sign of the face normal depends on corner order, so it is flipped to agree with
        // outward. Triangle then sees three equal vertex normals and orders the corners to match.
        Vec3 n = Normalized(Cross(Sub(b, a), Sub(c, a)));
        if (Dot(n, outward) < 0.0f)
            n = Vec3{-n.x, -n.y, -n.z};
        // Fresh vertices for each face keep normals from being shared across an edge, which is
        // what makes the shading flat.
        unsigned short ia = Add(a, n, uv[0], uv[1]);
        unsigned short ib = Add(b, n, uv[2], uv[3]);
        unsigned short ic = Add(c, n, uv[4], uv[5]);
        Triangle(ia, ib, ic);
    }
};

// A surface of revolution about y from a profile of (radius, height, v)
// points, bottom to top; u runs once round.
void Lathe(Mesh& mesh, std::vector<float> const& profile, int segments)
{
    // Three floats per row; a trailing partial row is dropped by the integer division.
    std::size_t rows = profile.size() / 3;
    // Index of this lathe's first vertex, so a lathe can be added to a Mesh that already holds
    // geometry, as the mine's spikes follow its ball.
    std::size_t first = mesh.m_Positions.size();
    for (std::size_t i = 0; i < rows; ++i)
    {
        float r = profile[3 * i], y = profile[3 * i + 1], v = profile[3 * i + 2];
        // Profile normal from the neighbours along the profile.
        std::size_t lo = i > 0 ? i - 1 : i, hi = i + 1 < rows ? i + 1 : i;
        // Central difference along the profile, one-sided at the first and last rows.
        float dr = profile[3 * hi] - profile[3 * lo], dy = profile[3 * hi + 1] - profile[3 * lo + 1];
        // There are segments + 1 vertices per ring. The last one repeats the first position with u
        // = 1, so the texture seam is not wrapped back to u = 0.
        for (int j = 0; j <= segments; ++j)
        {
            float a = 2.0f * Pi * j / segments;
            float c = std::cos(a), s = std::sin(a);
            // (dy·cos, -dr, dy·sin) is perpendicular to the profile tangent (dr·cos, dy, dr·sin).
            // It points away from the axis when the profile climbs bottom to top. On a vertical
            // wall, dr = 0 gives the horizontal outward normal.
            Vec3 n{dy * c, -dr, dy * s};
            // A ring of radius 0 is a pole: its normal points straight up above y = 0 and straight
            // down otherwise.
            if (r <= 0.0f)
                n = Vec3{0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
            mesh.Add(Vec3{r * c, y, r * s}, n, static_cast<float>(j) / segments, v);
        }
    }
    // Index of vertex j in ring i, counted from first; 16 segments give 17 vertices per ring.
    auto at = [&](std::size_t i, int j)
    { return static_cast<unsigned short>(first + i * static_cast<std::size_t>(segments + 1) + j); };
    for (std::size_t i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < segments; ++j)
        {
            // Rings of radius 0 (the poles) need one triangle per segment.
            if (profile[3 * i] > 0.0f)
                mesh.Triangle(at(i, j), at(i, j + 1), at(i + 1, j));
            if (profile[3 * (i + 1)] > 0.0f)
                mesh.Triangle(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
}

template<typename T>
Velmora::Array<T> ToArray(std::vector<T> const& v)
{
    // Copies the vector into the engine's Array through its iterator-range constructor.
    return Velmora::Array<T>(v.begin(), v.end());
}

bool Write(Mesh const& mesh, std::string const& name, std::string const& path)
{
    using namespace Velmora;
    Array<Vector3T<float>> positions, normals;
    Array<Vector2T<float>> uvs;
    for (std::size_t i = 0; i < mesh.m_Positions.size(); ++i)
    {
        Vec3 p = mesh.m_Positions[i], n = mesh.m_Normals[i];
        positions.push_back(Vector3T<float>(p.x, p.y, p.z));
        normals.push_back(Vector3T<float>(n.x, n.y, n.z));
        uvs.push_back(Vector2T<float>(mesh.m_UVs[2 * i], mesh.m_UVs[2 * i + 1]));
    }
    // Indices are unsigned short, so at most 65536 vertices (indices 0 to 65535) can be addressed.
    // Larger meshes are refused with a message and false.
    if (positions.size() > 65536)
    {
        std::fprintf(stderr, "datagen: %s has too many vertices\n", name.c_str());
        return false;
    }

    // The scene is a named transform with the geometry as its child. The names derive from name,
    // e.g. capsule01, capsule01Mesh and capsule01Material.
    Ptr<Transform> root = Transform::Create();
    root->SetName(name);
    Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
    geometry->SetName(name + "Mesh");
    geometry->SetVertexArray(positions);
    geometry->SetNormalArray(normals);
    geometry->SetTexCoordArray(0, uvs);
    geometry->SetIndexArray(ToArray(mesh.m_Indices));
    // Unlit white: the texture the game sets shows as drawn.
    Ptr<Material> material = Material::Create();
    material->SetName(name + "Material");
    material->SetAmbientColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
    Ptr<Shader> shader = Shader::Create();
    shader->SetMaterial(material);
    geometry->SetShader(shader);
    geometry->SetParent(root);
    // The result is false when the export reports failure.
    return Export::ExportVSD(root, path);
}
} // namespace

bool WriteCapsule(std::string const& path)
{
    // Profile: half sphere, cylinder, half sphere; v follows the length.
    constexpr float R = 0.45f, H = 0.45f, Total = 2.0f * (R + H);
    std::vector<float> profile;
    constexpr int CapRows = 6;
    // Lower cap: the angle runs from -π/2 to 0 in six steps, from the pole at y = -0.9 to the rim
    // at y = -0.45. v = (y + 0.9) / 1.8 is 0 at the bottom and 1 at the top.
    for (int i = 0; i <= CapRows; ++i)
    {
        float a = -0.5f * Pi + 0.5f * Pi * i / CapRows;
        float y = -H + R * std::sin(a);
        profile.insert(profile.end(), {R * std::cos(a), y, (y + R + H) / Total});
    }
    // Upper cap from the rim at y = 0.45 to the pole at 0.9. The lathe joins the last lower row to
    // the first upper row, and that band forms the cylinder.
    for (int i = 0; i <= CapRows; ++i)
    {
        float a = 0.5f * Pi * i / CapRows;
        float y = H + R * std::sin(a);
        profile.insert(profile.end(), {R * std::cos(a), y, (y + R + H) / Total});
    }
    // The pole radii are set exactly to 0 because cos(±π/2) in float need not be exactly zero.
    // Lathe only treats a radius <= 0 as a pole, giving it an axial normal and skipping its
    // degenerate triangles.
    profile[0] = 0.0f;
    profile[profile.size() - 3] = 0.0f;
    Mesh mesh;
    Lathe(mesh, profile, 16);
    return Write(mesh, "capsule01", path);
}

bool WriteMine(std::string const& path)
{
    constexpr float R = 0.5f;
    std::vector<float> profile;
    constexpr int Rows = 12;
    // Thirteen rows from the south pole (v = 0) to the north pole (v = 1), with exact zero radii
    // at both poles; row 6 is the equator at v = 0.5.
    for (int i = 0; i <= Rows; ++i)
    {
        float a = -0.5f * Pi + Pi * i / Rows;
        profile.insert(profile.end(), {i == 0 || i == Rows ? 0.0f : R * std::cos(a), R * std::sin(a),
                                       static_cast<float>(i) / Rows});
    }
    Mesh mesh;
    Lathe(mesh, profile, 16);

    // Spikes towards the faces and corners of a cube, tipped with the glow of
    // the texture's studs.
    std::vector<Vec3> directions;
    // Six axis directions here, then eight normalised cube diagonals below: fourteen spikes in
    // all.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1})
        {
            Vec3 d{0.0f, 0.0f, 0.0f};
            (axis == 0 ? d.x : axis == 1 ? d.y : d.z) = static_cast<float>(sign);
            directions.push_back(d);
        }
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            for (int sz : {-1, 1})
                directions.push_back(Normalized(Vec3{float(sx), float(sy), float(sz)}));
    // 8.5/64 and 12.5/64 are pixel centres on a 64-step grid. v is taken from 1 because v counts
    // from the image's bottom row.
    constexpr float StudU = 8.5f / 64.0f, StudV = 1.0f - 12.5f / 64.0f;
    for (Vec3 d : directions)
    {
        // Helper axis for the frame round d: y, unless d is nearly vertical, where its cross
        // product with y would be near zero.
        Vec3 side = std::fabs(d.y) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
        // e1 and e2 are unit length and perpendicular to d and to each other, since d is unit
        // length.
        Vec3 e1 = Normalized(Cross(d, side)), e2 = Cross(d, e1);
        Vec3 tip{d.x * 0.85f, d.y * 0.85f, d.z * 0.85f};
        constexpr int Sides = 5;
        // Each spike is a five-sided pyramid from the tip at 0.85 to a rim of radius 0.13 at 0.45
        // along d. Rim points lie sqrt(0.45² + 0.13²) ≈ 0.47 from the centre, inside the ball of
        // radius 0.5, so the open base is hidden.
        constexpr float Base = 0.13f, Depth = 0.45f;
        for (int k = 0; k < Sides; ++k)
        {
            float a0 = 2.0f * Pi * k / Sides, a1 = 2.0f * Pi * (k + 1) / Sides;
            auto rim = [&](float a)
            {
                float c = std::cos(a) * Base, s = std::sin(a) * Base;
                return Vec3{d.x * Depth + e1.x * c + e2.x * s, d.y * Depth + e1.y * c + e2.y * s,
                            d.z * Depth + e1.z * c + e2.z * s};
            };
            // All three corners sample a small patch just below the stud centre, so each spike
            // face takes its colour from that spot.
            float uv[6] = {StudU, StudV, StudU + 0.02f, StudV - 0.06f, StudU - 0.02f, StudV - 0.06f};
            Vec3 a = rim(a0), b = rim(a1);
            // mid is the rim edge's midpoint measured from the axis point, so d + 4·mid leans away
            // from the spike's axis. FlatTriangle only uses it to pick the face normal's sign.
            Vec3 mid{(a.x + b.x) / 2.0f - d.x * Depth, (a.y + b.y) / 2.0f - d.y * Depth,
                     (a.z + b.z) / 2.0f - d.z * Depth};
            mesh.FlatTriangle(tip, a, b, Vec3{d.x + mid.x * 4.0f, d.y + mid.y * 4.0f, d.z + mid.z * 4.0f},
                              uv);
        }
    }
    return Write(mesh, "mine01", path);
}

bool WriteGlider(std::string const& path)
{
    // Outline of the delta wing from above (x, z, height of its rim), nose
    // first, round the right wing to the tail and back along the left one.
    // Every outline point can see the canopy apex, so the top is a fan of
    // facets rising from the rim to the apex; the bottom is flat.
    struct P
    {
        float x, z, y;
    };
    std::vector<P> const outline = {{0.0f, 0.7f, 0.06f},    {1.7f, -1.0f, 0.02f},  {1.55f, -1.3f, 0.02f},
                                    {0.45f, -1.1f, 0.04f},  {0.0f, -1.25f, 0.12f}, {-0.45f, -1.1f, 0.04f},
                                    {-1.55f, -1.3f, 0.02f}, {-1.7f, -1.0f, 0.02f}};
    Vec3 const apex{0.0f, 0.34f, -0.15f};
    constexpr float Bottom = -0.06f;
    // Planar projection from above: x from -1.7 to 1.7 gives u from 0 to 1, and z from -1.3 to 0.7
    // gives v from 0 to 1. The nose (z = 0.7) lands at v = 1, the image's top; the tail centre (0,
    // -1.25) maps to (0.5, 0.025).
    auto uvOf = [](Vec3 p, float* uv)
    {
        uv[0] = (p.x + 1.7f) / 3.4f;
        uv[1] = (p.z + 1.3f) / 2.0f;
    };

    Mesh mesh;
    // Each of the eight outline edges adds four flat triangles: a top facet, a bottom facet and
    // two for the rim band. That makes 32 triangles and 96 vertices in all.
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        P const& a = outline[i];
        // The modulo closes the outline, joining the last left-wing point back to the nose.
        P const& b = outline[(i + 1) % outline.size()];
        Vec3 ta{a.x, a.y, a.z}, tb{b.x, b.y, b.z};
        Vec3 ba{a.x, Bottom, a.z}, bb{b.x, Bottom, b.z};
        // The bottom fan's centre sits straight below the apex at y = -0.06.
        Vec3 bottomCentre{apex.x, Bottom, apex.z};
        float uv[6];
        uvOf(apex, uv);
        uvOf(ta, uv + 2);
        uvOf(tb, uv + 4);
        mesh.FlatTriangle(apex, ta, tb, Vec3{0.0f, 1.0f, 0.0f}, uv);
        uvOf(bottomCentre, uv);
        uvOf(ba, uv + 2);
        uvOf(bb, uv + 4);
        mesh.FlatTriangle(bottomCentre, ba, bb, Vec3{0.0f, -1.0f, 0.0f}, uv);
        // The thin edge between top and bottom faces away from the middle.
        Vec3 out{(ta.x + tb.x) / 2.0f - apex.x, 0.0f, (ta.z + tb.z) / 2.0f - apex.z};
        // The two rim triangles split the quad ta, tb, bb, ba along the diagonal from ta to bb.
        uvOf(ta, uv);
        uvOf(tb, uv + 2);
        uvOf(bb, uv + 4);
        mesh.FlatTriangle(ta, tb, bb, out, uv);
        uvOf(ta, uv);
        uvOf(bb, uv + 2);
        uvOf(ba, uv + 4);
        mesh.FlatTriangle(ta, bb, ba, out, uv);
    }
    return Write(mesh, "glider01", path);
}
} // namespace Datagen
