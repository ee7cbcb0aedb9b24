/*
 * Checks PolygonGeometry and its shared PolygonGeometryData. It covers how the primitive type and
 * index count give the primitive count, which changed-mask bits the setters raise, and that arrays
 * are copied in and out. It also checks the static mask, that the data and its render handle live
 * while any geometry holds them, and that Intersect reports no hit. The tests read masks and
 * stored arrays through m_Data directly.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Render/Render.h"
#include "Velmora/Scene/PolygonGeometry.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
// A render handle whose destruction sets a flag, to show when the shared data releases it; Unload
// does nothing.
class ProbeHandle : public RenderPolygonHandle
{
public:
    explicit ProbeHandle(bool* destroyed) : m_Destroyed(destroyed) { *m_Destroyed = false; }
    ~ProbeHandle() override { *m_Destroyed = true; }
    void Unload() override {}

private:
    bool* m_Destroyed;
};

Array<Vector3T<float>> ThreeVertices()
{
    return {Vector3T<float>(0, 0, 0), Vector3T<float>(1, 0, 0), Vector3T<float>(0, 1, 0)};
}
} // namespace

TEST(PolygonGeometry, IndexCountGivesThePrimitiveCountByType)
{
    struct Case
    {
        int type;
        int count;
    };
    // Twelve indices give 4 triangles (12 / 3) or 6 lines (12 / 2); point sprites and the unknown
    // type 9 give 0.
    Case const cases[] = {{PolygonGeometryData::Triangles, 4},
                          {PolygonGeometryData::Lines, 6},
                          {PolygonGeometryData::PointSprites, 0},
                          {9, 0}};
    Array<unsigned short> const indices(12, 0);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.type);
        Ptr<PolygonGeometry> g = PolygonGeometry::Create();
        g->SetPrimitiveType(c.type);
        g->SetIndexArray(indices);
        EXPECT_EQ(g->GetPrimitiveCount(), c.count);
        EXPECT_EQ(g->GetNumPrimitives(), c.count);
        EXPECT_EQ(g->GetNumIndices(), 12);
    }
}

TEST(PolygonGeometry, SettersMarkTheirChangedBits)
{
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    PolygonGeometryData& d = *g->m_Data;
    EXPECT_EQ(d.m_ChangedMask, 0u);
    EXPECT_EQ(g->GetPrimitiveType(), PolygonGeometryData::Triangles);

    // Indices and vertices together raise the two low bits (0x3); the next three setters bring the
    // mask to 0x1F.
    g->SetIndexArray({0, 1, 2});
    g->SetVertexArray(ThreeVertices());
    EXPECT_EQ(d.m_ChangedMask, 0x3u);
    g->SetNormalArray(ThreeVertices());
    g->SetColorArray({Vector4T<float>(1, 0, 0, 1)});
    g->SetTexCoordArray(1, {Vector2T<float>(0.5f, 0.5f)});
    EXPECT_EQ(d.m_ChangedMask, 0x1Fu);
    // Type and count reset the whole mask to 1.
    g->SetPrimitiveCount(1);
    EXPECT_EQ(d.m_ChangedMask, 1u);
    // The mask is cleared by hand so the type change can be seen setting it to 1 on its own.
    d.m_ChangedMask = 0;
    g->SetPrimitiveType(PolygonGeometryData::Lines);
    EXPECT_EQ(d.m_ChangedMask, 1u);
}

TEST(PolygonGeometry, ArraysAreCopiedInAndOut)
{
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    Array<Vector3T<float>> v = ThreeVertices();
    g->SetVertexArray(v);
    // Changing the caller's array afterwards must not reach the stored copy.
    v[0].x = 42;
    Array<Vector3T<float>> out;
    g->GetVertexArray(out);
    EXPECT_EQ(out, ThreeVertices());
    // The vertex pointer points into the stored array itself.
    EXPECT_EQ(g->GetVertexPointer(), g->m_Data->m_Vertices.data());

    g->SetTexCoordArray(0, {Vector2T<float>(1, 2)});
    g->SetTexCoordArray(2, {Vector2T<float>(3, 4)}); // only sets 0 and 1 exist
    // Set 0 holds the one coordinate; the write to set 2 was dropped, so both set 1 and set 2
    // report 0.
    EXPECT_EQ(g->GetNumTexCoords(0), 1);
    EXPECT_EQ(g->GetNumTexCoords(1), 0);
    EXPECT_EQ(g->GetNumTexCoords(2), 0);
    EXPECT_EQ(g->GetTexCoordPointer(2), nullptr);
    EXPECT_EQ(g->GetTexCoordPointer(1), nullptr); // empty
    EXPECT_EQ(g->GetColorPointer(), nullptr);
    EXPECT_EQ(g->GetNumColors(), 0);
    EXPECT_EQ(g->GetNumNormals(), 0);
}

TEST(PolygonGeometry, StaticMaskBits)
{
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetStatic(PolygonGeometryData::StaticVertices | PolygonGeometryData::StaticTexCoords0);
    EXPECT_TRUE(g->IsStatic(PolygonGeometryData::StaticVertices));
    // IsStatic is true when any given bit is set: StaticIndices alone is false, but together with
    // StaticTexCoords0 it is true.
    EXPECT_TRUE(g->IsStatic(PolygonGeometryData::StaticIndices | PolygonGeometryData::StaticTexCoords0));
    EXPECT_FALSE(g->IsStatic(PolygonGeometryData::StaticIndices));
    g->UnsetStatic(PolygonGeometryData::StaticVertices);
    // Only StaticTexCoords0 remains, and its bit is 0x10.
    EXPECT_EQ(g->m_Data->m_StaticMask, 0x10u);
}

TEST(PolygonGeometry, SharedDataLivesWhileAnyGeometryHoldsIt)
{
    bool handleDestroyed = false;
    Ptr<PolygonGeometry> second = PolygonGeometry::Create();
    {
        Ptr<PolygonGeometry> first = PolygonGeometry::Create();
        first->SetRenderPolygonHandle(NewObject<ProbeHandle>(&handleDestroyed));
        // Both geometries now share one data object, so writes through first show up in second.
        second->m_Data = first->m_Data;
        EXPECT_EQ(GetRefCount(first->m_Data.Get()), 2);
        first->SetVertexArray(ThreeVertices());
        EXPECT_EQ(second->GetNumVertices(), 3);
        EXPECT_EQ(second->GetRenderPolygonHandle(), first->GetRenderPolygonHandle());
    }
    // first is gone, but second still holds the data, so the handle owned by the data is kept.
    EXPECT_FALSE(handleDestroyed);
    EXPECT_EQ(second->GetNumVertices(), 3);
    second = nullptr;
    // Dropping the last geometry frees the data, and the handle with it.
    EXPECT_TRUE(handleDestroyed);
}

TEST(PolygonGeometry, IntersectNeverHitsAndWritesNothing)
{
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetVertexArray(ThreeVertices());
    g->SetIndexArray({0, 1, 2});
    // Sentinel values show that Intersect leaves its out parameters alone when it returns false.
    Fixed t(7), u(8), v(9);
    EXPECT_FALSE(
        g->Intersect(Vector3T<Fixed>(F(0.2f), F(0.2f), F(1)), Vector3T<Fixed>(F(0), F(0), F(-1)), t, u, v));
    EXPECT_EQ(t, F(7));
    EXPECT_EQ(u, F(8));
    EXPECT_EQ(v, F(9));
    EXPECT_TRUE(g->Is(MakeClassID("POG0")));
    EXPECT_TRUE(g->Is(MakeClassID("DRW0")));
}
