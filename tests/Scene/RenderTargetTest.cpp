/*
 * Checks that RenderTarget's aspect is width over height in Fixed, with the saturated value for a
 * zero height. It also checks that a fresh target is an empty Texture that is not a Texture2D.
 */
#include "Velmora/Scene/RenderTarget.h"

#include <gtest/gtest.h>

#include "Velmora/Scene/Texture2D.h"

using namespace Velmora;

namespace
{
TEST(RenderTargetTest, AspectIsWidthOverHeight)
{
    struct
    {
        int width, height;
        I32 aspectRaw;
    } const cases[] = {
        {320, 240, fpdiv(320 << 16, 240 << 16)},
        {256, 256, 0x10000},
        {100, 400, 0x4000},
        {0, 0, 0x7FFFFFFF}, // a zero height gives the Fixed division's overflow value
        {240, 0, 0x7FFFFFFF},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Ptr<RenderTarget> target = RenderTarget::Create();
        target->SetWidth(c.width);
        target->SetHeight(c.height);
        EXPECT_EQ(target->GetWidth(), c.width);
        EXPECT_EQ(target->GetHeight(), c.height);
        EXPECT_EQ(target->GetAspect().GetRaw(), c.aspectRaw);
    }
}

TEST(RenderTargetTest, StartsEmptyAndIsNoTexture2D)
{
    Ptr<RenderTarget> target = RenderTarget::Create();
    EXPECT_EQ(target->GetWidth(), 0);
    EXPECT_EQ(target->GetHeight(), 0);
    Object* object = target;
    // Cast reaches Texture as a base class but not Texture2D, which is a sibling.
    EXPECT_EQ(object->Cast<Texture>(), target.Get());
    EXPECT_EQ(object->Cast<Texture2D>(), nullptr);
    EXPECT_EQ(RenderTarget::ID, MakeClassID("RTG0"));
}
} // namespace
