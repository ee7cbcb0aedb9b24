/*
 * Checks how InterfaceGroup builds its projection from its resolution, including the saturated
 * result when the resolution is zero.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Scene/InterfaceGroup.h"

using namespace Velmora;
using SceneTest::F;

TEST(InterfaceGroup, ProjectionCrossesWidthAndHeight)
{
    Ptr<InterfaceGroup> g = InterfaceGroup::Create();
    EXPECT_EQ(g->GetResolution(), Vector2T<Fixed>(F(320), F(240)));
    g->SetResolution(Vector2T<Fixed>(F(320), F(240)));
    Matrix4T<Fixed> const& p = g->GetProjectionMatrix();
    // The x entry divides by the height (240) and the y entry by the width (320), which is the
    // crossing the test name refers to.
    EXPECT_EQ(p.m[0], Fixed(2) / Fixed(240));
    EXPECT_EQ(p.m[5], Fixed(2) / Fixed(320));
    EXPECT_EQ(p.m[12], Fixed(0.25f) / Fixed(240));
    EXPECT_EQ(p.m[13], Fixed(0.25f) / Fixed(320));
    EXPECT_EQ(p.m[10], Fixed(1));
    EXPECT_EQ(p.m[15], Fixed(1));
    EXPECT_EQ(p.m[0].GetRaw(), 546); // 2/240 rounded down
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11, 14})
        EXPECT_EQ(p.m[i], Fixed(0)) << i;
}

TEST(InterfaceGroup, ZeroResolutionGivesTheDivisionByZeroValue)
{
    Ptr<InterfaceGroup> g = InterfaceGroup::Create();
    g->SetResolution(Vector2T<Fixed>(F(0), F(0)));
    Matrix4T<Fixed> const& p = g->GetProjectionMatrix();
    // Every divisor is zero, so each entry holds the Fixed division's 0x7FFFFFFF result and
    // nothing traps.
    EXPECT_EQ(p.m[0].GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ(p.m[5].GetRaw(), 0x7FFFFFFF);
    EXPECT_EQ(p.m[12].GetRaw(), 0x7FFFFFFF);
}
