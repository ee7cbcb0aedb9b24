/*
 * Checks the filter state that Texture2D and RenderTarget share through Texture. All three filters
 * start at 1, with no handle and no transform, and each setter stores its value in that texture.
 */
#include "Velmora/Scene/Texture.h"

#include <gtest/gtest.h>

#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/Scene/Texture2D.h"

using namespace Velmora;

namespace
{
// Texture is abstract; its two kinds share its state.
TEST(TextureTest, FiltersStartLinearAndAreKeptPerTexture)
{
    Ptr<Texture> textures[] = {Texture2D::Create(), RenderTarget::Create()};
    for (Ptr<Texture> const& texture : textures)
    {
        // The filters are compared as integers: 1 is the starting value, FilterOff reads back as 2
        // and FilterNearest as 0.
        EXPECT_EQ(texture->GetMinFilter(), 1);
        EXPECT_EQ(texture->GetMagFilter(), 1);
        EXPECT_EQ(texture->GetMipFilter(), 1);
        EXPECT_EQ(texture->GetTextureHandle(), nullptr);
        EXPECT_EQ(texture->GetTextureTransform(), nullptr);

        texture->SetMinFilter(Texture::FilterOff);
        texture->SetMagFilter(Texture::FilterNearest);
        texture->SetMipFilter(Texture::FilterNearest);
        EXPECT_EQ(texture->GetMinFilter(), 2);
        EXPECT_EQ(texture->GetMagFilter(), 0);
        EXPECT_EQ(texture->GetMipFilter(), 0);
        EXPECT_TRUE(texture->Is(MakeClassID("TEX0")));
    }
}
} // namespace
