// The three VSD models, read with the engine's scene reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Transform.h"
#include "tests/Data/DataFiles.h"

using namespace DataFiles;
using namespace Velmora;

namespace
{
struct ModelCase
{
    char const* m_File;
    bool m_Closed;
    // Bounds the game's placement relies on.
    float m_MaxRadius; // from the model's origin, in the x-z plane and in y
    float m_MinZ, m_MaxZ;
};

// Obstacles stand 4 units apart on their lanes and are caught within about
// 2.2 units; the ship must lie over its shadow quad (x within 1.7, and
// z from -1.3 to 0.7 before the game turns it round).
ModelCase const Models[] = {
    {"capsule01.vsd", true, 1.0f, -1.0f, 1.0f},
    {"mine01.vsd", true, 1.0f, -1.0f, 1.0f},
    {"glider01.vsd", false, 1.7f, -1.3f, 0.7f},
};

struct Mesh
{
    Array<Vector3T<float>> m_Vertices;
    Array<Vector3T<float>> m_Normals;
    Array<Vector2T<float>> m_UVs;
    Array<unsigned short> m_Indices;
};

class ModelsTest : public ::testing::TestWithParam<ModelCase>
{
protected:
    void SetUp() override
    {
        m_Root = Import::ImportVSD(SonavexDir + GetParam().m_File);
        ASSERT_TRUE(m_Root) << GetParam().m_File;
        SearchTreeType<PolygonGeometry>(m_Root, m_Geometries);
        // The lanes and the ship use the first polygon geometry found.
        ASSERT_FALSE(m_Geometries.empty());
        PolygonGeometry* g = m_Geometries[0];
        g->GetVertexArray(m_Mesh.m_Vertices);
        g->GetNormalArray(m_Mesh.m_Normals);
        g->GetTexCoordArray(0, m_Mesh.m_UVs);
        g->GetIndexArray(m_Mesh.m_Indices);
    }

    Ptr<Transform> m_Root;
    Array<Ptr<PolygonGeometry>> m_Geometries;
    Mesh m_Mesh;
};

TEST_P(ModelsTest, HasOneTexturedTriangleMesh)
{
    Mesh const& m = m_Mesh;
    ASSERT_GT(m.m_Vertices.size(), 0u);
    EXPECT_EQ(m.m_Normals.size(), m.m_Vertices.size());
    EXPECT_EQ(m.m_UVs.size(), m.m_Vertices.size());
    ASSERT_GT(m.m_Indices.size(), 0u);
    EXPECT_EQ(m.m_Indices.size() % 3, 0u);
    EXPECT_EQ(m_Geometries[0]->GetPrimitiveType(), 0);
    EXPECT_EQ(m_Geometries[0]->GetPrimitiveCount(), static_cast<int>(m.m_Indices.size() / 3));
    for (unsigned short i : m.m_Indices)
        ASSERT_LT(i, m.m_Vertices.size());
    for (Vector2T<float> const& uv : m.m_UVs)
    {
        EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) << uv.x << ", " << uv.y;
    }
}

TEST_P(ModelsTest, FitsWhereTheGamePlacesIt)
{
    for (Vector3T<float> const& v : m_Mesh.m_Vertices)
    {
        EXPECT_LE(std::abs(v.x), GetParam().m_MaxRadius + 1e-4f);
        EXPECT_LE(std::abs(v.y), GetParam().m_MaxRadius + 1e-4f);
        EXPECT_GE(v.z, GetParam().m_MinZ - 1e-4f);
        EXPECT_LE(v.z, GetParam().m_MaxZ + 1e-4f);
    }
}

// Back faces are culled: every triangle must be wound counter-clockwise as
// seen from the side its normals point to, and a closed model must enclose a
// positive volume (its faces look outwards).
TEST_P(ModelsTest, TrianglesFaceOutwards)
{
    Mesh const& m = m_Mesh;
    double volume = 0.0;
    for (std::size_t t = 0; t + 2 < m.m_Indices.size(); t += 3)
    {
        Vector3T<float> a = m.m_Vertices[m.m_Indices[t]], b = m.m_Vertices[m.m_Indices[t + 1]],
                        c = m.m_Vertices[m.m_Indices[t + 2]];
        Vector3T<float> face = (b - a).Cross(c - a);
        Vector3T<float> n =
            m.m_Normals[m.m_Indices[t]] + m.m_Normals[m.m_Indices[t + 1]] + m.m_Normals[m.m_Indices[t + 2]];
        if (face.LengthSquared() > 1e-12f)
        {
            EXPECT_GT(face.Dot(n), 0.0f) << "triangle " << t / 3;
        }
        volume += a.Dot(b.Cross(c)) / 6.0;
    }
    if (GetParam().m_Closed)
    {
        EXPECT_GT(volume, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ModelsTest, ::testing::ValuesIn(Models),
                         [](::testing::TestParamInfo<ModelCase> const& param)
                         {
                             std::string name = param.param.m_File;
                             return name.substr(0, name.find('.'));
                         });
} // namespace
