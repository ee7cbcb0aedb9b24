/*
 * Checks Texture2D: the image size it reports (0 × 0 without an image), the reference it holds on
 * its image, and its casts and class IDs.
 */
#include "Velmora/Scene/Texture2D.h"

#include <gtest/gtest.h>

using namespace Velmora;

namespace
{
TEST(Texture2DTest, ReportsItsImageSize)
{
    Ptr<Texture2D> texture = Texture2D::Create();
    EXPECT_EQ(texture->GetImage(), nullptr);
    // With no image, the width and height read as 0.
    EXPECT_EQ(texture->GetImageWidth(), 0);
    EXPECT_EQ(texture->GetImageHeight(), 0);

    Ptr<Image> image = Image::Create();
    ASSERT_TRUE(image->Allocate(Image::FormatRGB, 256, 128));
    texture->SetImage(image);
    EXPECT_EQ(texture->GetImage(), image.Get());
    EXPECT_EQ(texture->GetImageWidth(), 256);
    EXPECT_EQ(texture->GetImageHeight(), 128);
}

TEST(Texture2DTest, HoldsItsImageUntilDestroyed)
{
    Ptr<Image> image = Image::Create();
    {
        Ptr<Texture2D> texture = Texture2D::Create();
        texture->SetImage(image);
        // Two references: the test's and the texture's, which is dropped when the texture is
        // destroyed.
        EXPECT_EQ(GetRefCount(image), 2);
    }
    EXPECT_EQ(GetRefCount(image), 1);
}

TEST(Texture2DTest, AnswersToItsClassAndTexture)
{
    Ptr<Texture2D> texture = Texture2D::Create();
    Object* object = texture;
    EXPECT_EQ(object->Cast<Texture2D>(), texture.Get());
    // A cast to the base Texture gives the same object. Is rejects the TF20 and RTG0 IDs.
    EXPECT_EQ(object->Cast<Texture>(), texture.Get());
    EXPECT_TRUE(texture->Is(MakeClassID("TX20")));
    EXPECT_FALSE(texture->Is(MakeClassID("TF20")));
    EXPECT_FALSE(texture->Is(MakeClassID("RTG0")));
}
} // namespace
