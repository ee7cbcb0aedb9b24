/*
 * Checks the local matrix of TextureTransform, applied by Apply to the point (u, v, 0). The matrix
 * is the identity by default; rotation and scaling act about the centre (0.5, 0.5), and
 * translation is added on top.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/TextureTransform.h"

using namespace Velmora;
using SceneTest::F;

namespace
{
typedef Vector3T<Fixed> V3;

V3 Apply(TextureTransform& t, float u, float v)
{
    Matrix4T<Fixed> m;
    t.GetLocalMatrix(m);
    return Matrix4T<Fixed>::Transform(V3(F(u), F(v), F(0)), m);
}
} // namespace

TEST(TextureTransform, TurnsAndScalesAboutTheTextureCentre)
{
    Ptr<TextureTransform> t = TextureTransform::Create();
    EXPECT_EQ(Apply(*t, 0.25f, 0.75f), V3(F(0.25f), F(0.75f), F(0)));
    EXPECT_EQ(Apply(*t, 0.5f, 0.5f), V3(F(0.5f), F(0.5f), F(0)));

    t->SetRotation(V3(F(0), F(0), F(90)));
    EXPECT_EQ(Apply(*t, 0.5f, 0.5f), V3(F(0.5f), F(0.5f), F(0)));
    // (1, 0.5) is 0.5 right of the centre; turned 90° it is 0.5 above it, at (0.5, 1).
    EXPECT_EQ(Apply(*t, 1.0f, 0.5f), V3(F(0.5f), F(1.0f), F(0)));

    t->SetRotation(V3::Zero);
    t->SetScaling(V3(F(2), F(2), F(1)));
    // (1, 1) is (0.5, 0.5) from the centre; doubled that becomes (1, 1), so the point lands at
    // (1.5, 1.5).
    EXPECT_EQ(Apply(*t, 1.0f, 1.0f), V3(F(1.5f), F(1.5f), F(0)));

    t->SetTranslation(V3(F(0.25f), F(0), F(0)));
    // The scaling of 2 is still set, but the centre does not move under it, so only the 0.25 shift
    // shows.
    EXPECT_EQ(Apply(*t, 0.5f, 0.5f), V3(F(0.75f), F(0.5f), F(0)));
}
