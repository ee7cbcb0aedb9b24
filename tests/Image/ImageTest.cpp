/*
 * Tests Image through its public calls alone. A fresh image has no size, format or pixels.
 * Allocate sizes an engine byte array from the format and dimensions, keeps the old pixels when it
 * fails, and drops its reference to them when it succeeds or when ReleaseData runs. Non-positive
 * sizes end the process with a logged assertion.
 */
#include "Velmora/Image/Image.h"

#include <gtest/gtest.h>

#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
TEST(ImageTest, NewImageIsEmpty)
{
    Ptr<Image> image = Image::Create();
    EXPECT_EQ(image->GetWidth(), 0);
    EXPECT_EQ(image->GetHeight(), 0);
    EXPECT_EQ(image->GetFormat(), Image::FormatNone);
    EXPECT_EQ(image->GetDataPtr(), nullptr);
    // Is answers true both for the image's own class ID and for its base Object's.
    EXPECT_TRUE(image->Is(Image::ID));
    EXPECT_TRUE(image->Is(Object::ID));
    EXPECT_EQ(Image::ID, MakeClassID("IMG0"));
}

TEST(ImageTest, AllocateSizesThePixelsByFormat)
{
    struct
    {
        Image::Format format;
        short width, height;
        // Width times height times bytes per pixel: 5 x 3 in RGB gives 45, 4 x 2 in RGBA gives 32,
        // 5 x 3 with luminance and alpha gives 30.
        int bytes;
    } const cases[] = {
        {Image::FormatLuminance, 5, 3, 15},      {Image::FormatRGB, 5, 3, 45}, {Image::FormatRGBA, 4, 2, 32},
        {Image::FormatLuminanceAlpha, 5, 3, 30}, {Image::FormatRGBA, 1, 1, 4},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.format);
        Ptr<Image> image = Image::Create();
        ASSERT_TRUE(image->Allocate(c.format, c.width, c.height));
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        EXPECT_EQ(image->GetFormat(), c.format);
        ASSERT_NE(image->GetDataPtr(), nullptr);
        // An engine byte array: its header counts the bytes.
        EXPECT_EQ(GetBlockHeader(image->GetDataPtr())->m_Count, c.bytes);
        EXPECT_EQ(GetBlockHeader(image->GetDataPtr())->m_TypeInfo, &TypeInfoT<unsigned char>::S_TypeInfo_N);
    }
}

TEST(ImageTest, FailedAllocateKeepsThePreviousPixels)
{
    Ptr<Image> image = Image::Create();
    ASSERT_TRUE(image->Allocate(Image::FormatRGB, 2, 2));
    // A second holder of the old pixels, so the failed calls below can be checked against them and
    // their count read.
    Ptr<unsigned char> before = image->GetDataPtr();

    // An unknown format: the sizes and format are taken, the pixels are not.
    EXPECT_FALSE(image->Allocate(static_cast<Image::Format>(7), 4, 2));
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetFormat(), 7);
    EXPECT_EQ(image->GetDataPtr(), before.Get());

    // The largest sizes in RGBA need more bytes than a 32-bit count holds.
    EXPECT_FALSE(image->Allocate(Image::FormatRGBA, 32767, 32767));
    EXPECT_EQ(image->GetDataPtr(), before.Get());
    // Two holders, this test and the image: the refused allocation neither released the old array
    // nor added a reference to it.
    EXPECT_EQ(GetRefCount(before), 2);
}

TEST(ImageTest, AllocateAndReleaseLetGoOfOldPixels)
{
    Ptr<Image> image = Image::Create();
    ASSERT_TRUE(image->Allocate(Image::FormatRGBA, 2, 2));
    Ptr<unsigned char> first = image->GetDataPtr();
    // One reference held here and one in the image.
    EXPECT_EQ(GetRefCount(first), 2);

    ASSERT_TRUE(image->Allocate(Image::FormatLuminance, 3, 3));
    EXPECT_NE(image->GetDataPtr(), first.Get());
    // Reallocating made the image drop its reference, so only this test still holds the first
    // array.
    EXPECT_EQ(GetRefCount(first), 1);

    Ptr<unsigned char> second = image->GetDataPtr();
    image->ReleaseData();
    EXPECT_EQ(image->GetDataPtr(), nullptr);
    EXPECT_EQ(GetRefCount(second), 1);
}

TEST(ImageDeathTest, NonPositiveSizesAreFatal)
{
    // The threadsafe style re-runs the test binary for each death check instead of forking this
    // process as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct
    {
        short width, height;
    } const cases[] = {{0, 2}, {2, 0}, {-1, 4}, {4, -32768}};
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Ptr<Image> image = Image::Create();
        // The expected text is the error log line: the source file, a line number in parentheses,
        // then the condition that failed.
        EXPECT_DEATH(image->Allocate(Image::FormatRGB, c.width, c.height),
                     "\\[E\\] Velmora/Image/Image\\.cpp\\([0-9]+\\)w>0 && h>0");
    }
}
} // namespace
