/*
 * Tests skinning. The fixture builds a two-vertex skin with two joints at the identity and
 * identity bind matrices. Each test sets the weights and may move joints, then calls
 * UpdateDrawable and reads the skinned vertices and normals back. The weight array has one
 * JointWeight per joint, holding that joint's vertex indices and a matching weight for each. Bad
 * input is checked through the exact error text logged and through whether any skinned output was
 * produced.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/SkinGeometry.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef Vector3T<float> V3f;

// Two vertices with their normals, two joints at the origin.
class SkinFixture : public ::testing::Test
{
public:
    // BadDataIsReported also calls this between its cases, which replaces the skin with a fresh
    // object.
    void SetUp() override
    {
        skin = SkinGeometry::Create();
        skin->SetVertexArray({V3f(1, 0, 0), V3f(0, 2, 0)});
        skin->SetNormalArray({V3f(1, 0, 0), V3f(0, 1, 0)});
        joints = {Transform::Create(), Transform::Create()};
        skin->SetJointArray(joints);
        bind = {Matrix4T<Fixed>::Identity, Matrix4T<Fixed>::Identity};
        skin->SetBindMatrixArray(bind);
    }

    // Weights gives the case functions in BadDataIsReported a way to set the weight array.
    void Weights(Array<JointWeight> const& w) { skin->SetWeightArray(w); }

    // Skinned fills a fresh array from the last UpdateDrawable result. It is empty if that update
    // produced nothing.
    Array<V3f> Skinned() const
    {
        Array<V3f> out;
        skin->GetSkinnedVertexArray(out);
        return out;
    }
    Array<V3f> SkinnedNormals() const
    {
        Array<V3f> out;
        skin->GetSkinnedNormalArray(out);
        return out;
    }

    Ptr<SkinGeometry> skin;
    Array<Ptr<Transform>> joints;
    Array<Matrix4T<Fixed>> bind;
};
} // namespace

TEST_F(SkinFixture, HalfWeightsOnStillJointsKeepTheBindPose)
{
    // Each joint gives both vertices weight 0.5. With identity joints and bind matrices, 0.5 × v +
    // 0.5 × v leaves the bind pose unchanged.
    Weights({JointWeight{{0, 1}, {F(0.5f), F(0.5f)}}, JointWeight{{0, 1}, {F(0.5f), F(0.5f)}}});
    skin->UpdateDrawable();
    EXPECT_EQ(Skinned(), (Array<V3f>{V3f(1, 0, 0), V3f(0, 2, 0)}));
    EXPECT_EQ(SkinnedNormals(), (Array<V3f>{V3f(1, 0, 0), V3f(0, 1, 0)}));
    // The renderer reads the skinned arrays, not the bind pose.
    SkinGeometryData const* d = static_cast<SkinGeometryData const*>(skin->m_Data.Get());
    // After the update, the vertex and normal pointers point at the skinned buffers inside the
    // geometry's data.
    EXPECT_EQ(skin->GetVertexPointer(), d->m_SkinnedVertices.data());
    EXPECT_EQ(skin->GetNormalPointer(), d->m_SkinnedNormals.data());
    EXPECT_NE(skin->GetVertexPointer(), d->m_Vertices.data());
}

TEST_F(SkinFixture, MovedJointsBlendTheirWorldMatrices)
{
    // Joint 0 moves by (2, 0, 0); joint 1 turns 90° about z.
    joints[0]->AccessWorldMatrix().MakeTranslation(Vector3T<Fixed>(F(2), F(0), F(0)));
    joints[1]->AccessWorldMatrix().MakeRotationZ(F(90));
    // Joint 0 holds vertex 0 at weight 1 and vertex 1 at 0.5; joint 1 holds only vertex 1, at 0.5.
    Weights({JointWeight{{0, 1}, {F(1), F(0.5f)}}, JointWeight{{1}, {F(0.5f)}}});
    skin->UpdateDrawable();
    // Vertex 0 follows joint 0 fully: (3, 0, 0), its normal only turns (not at all).
    // Vertex 1 is half (2, 2, 0) and half (-2, 0, 0): (0, 1, 0); its normal
    // half (0, 1, 0) and half (-1, 0, 0).
    EXPECT_EQ(Skinned(), (Array<V3f>{V3f(3, 0, 0), V3f(0, 1, 0)}));
    EXPECT_EQ(SkinnedNormals(), (Array<V3f>{V3f(1, 0, 0), V3f(-0.5f, 0.5f, 0)}));
}

TEST_F(SkinFixture, BindMatrixActsBeforeTheJoint)
{
    bind[0].MakeTranslation(Vector3T<Fixed>(F(-1), F(0), F(0)));
    skin->SetBindMatrixArray(bind);
    joints[0]->AccessWorldMatrix().MakeRotationZ(F(90));
    // Joint 1's empty JointWeight lists no vertices.
    Weights({JointWeight{{0}, {F(1)}}, JointWeight{}});
    skin->UpdateDrawable();
    // (1, 0, 0) moved to the origin by the bind matrix, then turned: stays at the origin.
    EXPECT_EQ(Skinned()[0], V3f(0, 0, 0));
    EXPECT_EQ(Skinned()[1], V3f(0, 0, 0)); // no weight at all
}

TEST_F(SkinFixture, AJointWithoutBindMatrixIsBoundAtTheIdentity)
{
    skin->SetBindMatrixArray({}); // as the model importers leave it
    joints[1]->AccessWorldMatrix().MakeTranslation(Vector3T<Fixed>(F(0), F(0), F(5)));
    Weights({JointWeight{{0}, {F(1)}}, JointWeight{{1}, {F(1)}}});
    skin->UpdateDrawable();
    // With an empty bind array, each joint counts as bound at the identity. Vertex 1 moves with
    // joint 1 by (0, 0, 5), giving (0, 2, 5).
    EXPECT_EQ(Skinned(), (Array<V3f>{V3f(1, 0, 0), V3f(0, 2, 5)}));
}

TEST_F(SkinFixture, BadDataIsReported)
{
    struct Case
    {
        const char* name;
        void (*arrange)(SkinFixture&);
        const char* log;
        bool skinned;
    };
    // Each case has a name, a setup on the fresh fixture, the exact log expected from
    // UpdateDrawable, and whether skinned output still appears.
    Case const cases[] = {
        {"weights per joint",
         [](SkinFixture& f) {
             // One JointWeight for two joints: the count mismatch is reported and no skinned
             // output is produced.
             f.Weights({JointWeight{{0}, {F(1)}}});
         },
         "[E] SkinGeometry::CalculateSkinning: Joint count must match Weight count.\n", false},
        {"normals per vertex",
         [](SkinFixture& f)
         {
             f.Weights({JointWeight{}, JointWeight{}});
             // One normal for two vertices.
             f.skin->SetNormalArray({V3f(0, 0, 1)});
         },
         "[E] SkinGeometry::CalculateSkinning: Normal/Vertex count must match.\n", false},
        {"vertex index out of range",
         [](SkinFixture& f) {
             // Indices -1 and 2 each log one error, because the skin has only vertices 0 and 1.
             // Index 0 with weight 1 still applies.
             f.Weights({JointWeight{{-1, 2, 0}, {F(1), F(1), F(1)}}, JointWeight{}});
         },
         "[E] SkinGeometry::CalculateSkinning: vertex index out of range.\n"
         "[E] SkinGeometry::CalculateSkinning: vertex index out of range.\n",
         true},
        {"indices without weights",
         [](SkinFixture& f) {
             // Two indices but one weight: one error is logged, and the valid pair still moves
             // vertex 0.
             f.Weights({JointWeight{{0, 1}, {F(1)}}, JointWeight{}});
         },
         "[E] SkinGeometry::CalculateSkinning: vertex index and weight counts differ.\n", true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange(*this);
        // CaptureLog returns the log text written while the function runs.
        EXPECT_EQ(TestSupport::CaptureLog([&] { skin->UpdateDrawable(); }), c.log);
        if (c.skinned)
            EXPECT_EQ(Skinned()[0], V3f(1, 0, 0)); // the valid pair still applies
        else
            EXPECT_TRUE(Skinned().empty());
    }
}

TEST_F(SkinFixture, NullJointsAreSkipped)
{
    // Joint 0 is skipped, so vertex 0 gets no weight and lands at the origin, while vertex 1
    // follows joint 1 unchanged.
    joints[0] = nullptr;
    skin->SetJointArray(joints);
    Weights({JointWeight{{0}, {F(1)}}, JointWeight{{1}, {F(1)}}});
    skin->UpdateDrawable();
    EXPECT_EQ(Skinned(), (Array<V3f>{V3f(0, 0, 0), V3f(0, 2, 0)}));
    // The skin answers to its own class ID and to the POG0 ID.
    EXPECT_TRUE(skin->Is(MakeClassID("SKG0")));
    EXPECT_TRUE(skin->Is(MakeClassID("POG0")));
}
