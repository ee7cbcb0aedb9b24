// The images of ./Data/Sonavex/ besides gui01.png: sizes, formats and the
// properties the game's use of each one needs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/Data/DataFiles.h"

using namespace DataFiles;
using namespace Velmora;

namespace
{
struct ImageCase
{
    char const* m_File;
    int m_Width, m_Height;
    Image::Format m_Format;
};

ImageCase const Images[] = {
    {"gui01.png", 512, 256, Image::FormatRGBA},   {"pixel.png", 4, 4, Image::FormatRGBA},
    {"pattern01.png", 32, 32, Image::FormatRGB},  {"loading01.png", 64, 64, Image::FormatRGBA},
    {"stars01.png", 32, 32, Image::FormatRGBA},   {"track01.png", 256, 256, Image::FormatRGB},
    {"capsule01.png", 64, 64, Image::FormatRGB},  {"mine01.png", 64, 64, Image::FormatRGB},
    {"glider01.png", 128, 128, Image::FormatRGB}, {"glider01shadow.png", 64, 64, Image::FormatRGBA},
    {"white.png", 4, 4, Image::FormatRGBA},
};

// Every texture the game loads must have power-of-two sides: the renderer
// refuses any other.
TEST(ImagesTest, EveryImageLoadsWithPowerOfTwoSides)
{
    for (ImageCase const& c : Images)
    {
        Picture p(SonavexDir + c.m_File);
        ASSERT_TRUE(p.IsLoaded()) << c.m_File;
        EXPECT_EQ(p.GetWidth(), c.m_Width) << c.m_File;
        EXPECT_EQ(p.GetHeight(), c.m_Height) << c.m_File;
        EXPECT_TRUE(IsPowerOfTwo(p.GetWidth()) && IsPowerOfTwo(p.GetHeight())) << c.m_File;
        EXPECT_EQ(p.GetImage().GetFormat(), c.m_Format) << c.m_File;
    }
}

// Mean colour of one column or one row.
Rgba MeanColumn(Picture const& p, int x)
{
    Rgba sum{0, 0, 0, 0};
    for (int y = 0; y < p.GetHeight(); ++y)
    {
        Rgba t = p.At(x, y);
        sum = Rgba{sum.r + t.r, sum.g + t.g, sum.b + t.b, sum.a + t.a};
    }
    float n = static_cast<float>(p.GetHeight());
    return Rgba{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

// Mean absolute brightness step between two rows (or columns when `columns`).
float Step(Picture const& p, int a, int b, bool columns)
{
    float sum = 0.0f;
    int n = columns ? p.GetHeight() : p.GetWidth();
    for (int i = 0; i < n; ++i)
    {
        Rgba s = columns ? p.At(a, i) : p.At(i, a);
        Rgba t = columns ? p.At(b, i) : p.At(i, b);
        sum += std::fabs(s.Luminance() - t.Luminance());
    }
    return sum / static_cast<float>(n);
}

// Repeated textures must not show a seam: the step across the wrap is no
// larger than the steps between neighbouring rows and columns inside.
void ExpectSeamless(Picture const& p, bool acrossColumns, bool acrossRows)
{
    if (acrossColumns)
    {
        float inside = 0.0f;
        for (int x = 1; x < p.GetWidth(); ++x)
            inside = std::max(inside, Step(p, x - 1, x, true));
        EXPECT_LE(Step(p, p.GetWidth() - 1, 0, true), inside + 0.01f);
    }
    if (acrossRows)
    {
        float inside = 0.0f;
        for (int y = 1; y < p.GetHeight(); ++y)
            inside = std::max(inside, Step(p, y - 1, y, false));
        EXPECT_LE(Step(p, p.GetHeight() - 1, 0, false), inside + 0.01f);
    }
}

// The fade darkens the screen through this image and the help board lies on
// it: one flat, opaque colour, dark enough for the white help text.
TEST(ImagesTest, PixelIsOneOpaqueDarkColour)
{
    Picture p(SonavexDir + "pixel.png");
    ASSERT_TRUE(p.IsLoaded());
    Rgba first = p.At(0, 0);
    for (int y = 0; y < p.GetHeight(); ++y)
        for (int x = 0; x < p.GetWidth(); ++x)
        {
            Rgba t = p.At(x, y);
            EXPECT_EQ(t.a, 1.0f);
            EXPECT_EQ(t.r, first.r);
            EXPECT_EQ(t.g, first.g);
            EXPECT_EQ(t.b, first.b);
        }
    EXPECT_LT(first.Luminance(), 0.15f);
}

// The background is tiled 16 times each way behind every menu: seamless,
// and dark so the menu texts stand out.
TEST(ImagesTest, PatternTilesSeamlesslyAndIsDark)
{
    Picture p(SonavexDir + "pattern01.png");
    ASSERT_TRUE(p.IsLoaded());
    ExpectSeamless(p, true, true);
    float mean = 0.0f;
    for (int x = 0; x < p.GetWidth(); ++x)
        mean += MeanColumn(p, x).Luminance();
    EXPECT_LT(mean / static_cast<float>(p.GetWidth()), 0.15f);
}

// The road is stretched across the highway (u from the left edge to the right
// one) and repeated along it. The three lanes sit at a quarter, a half and
// three quarters of the width: those columns stand out from the surface
// between them.
TEST(ImagesTest, TrackMarksTheThreeLanesAndRepeatsAlongTheRoad)
{
    Picture p(SonavexDir + "track01.png");
    ASSERT_TRUE(p.IsLoaded());
    ExpectSeamless(p, false, true);
    int w = p.GetWidth();
    for (int lane = 1; lane <= 3; ++lane)
    {
        int x = lane * w / 4;
        float marked = std::max(MeanColumn(p, x - 1).Luminance(), MeanColumn(p, x).Luminance());
        for (int between : {x - w / 16, x + w / 16})
            EXPECT_GT(marked, MeanColumn(p, between).Luminance() + 0.25f) << "lane " << lane;
    }
}

// Stars and sparks are point sprites drawn additively, which ignores alpha:
// colour and alpha are brightest in the middle and fade out towards a clear,
// black rim, the same in every direction.
TEST(ImagesTest, StarIsASoftRoundPoint)
{
    Picture p(SonavexDir + "stars01.png");
    ASSERT_TRUE(p.IsLoaded());
    int c = p.GetWidth() / 2;
    for (int i = 0; i < p.GetWidth(); ++i)
    {
        EXPECT_EQ(p.At(i, 0).a, 0.0f);
        EXPECT_EQ(p.At(0, i).a, 0.0f);
        EXPECT_EQ(p.At(i, 0).Luminance(), 0.0f);
        EXPECT_EQ(p.At(0, i).Luminance(), 0.0f);
    }
    float previous = 2.0f, previousLight = 2.0f;
    for (int r = 0; r < c; ++r)
    {
        float a = p.At(c + r, c).a;
        float light = p.At(c + r, c).Luminance();
        EXPECT_LE(a, previous) << r;
        EXPECT_LE(light, previousLight) << r;
        EXPECT_NEAR(light, a, 0.02f) << r;
        previousLight = light;
        EXPECT_NEAR(a, p.At(c, c + r).a, 0.02f);
        EXPECT_NEAR(a, p.At(c - 1 - r, c).a, 0.02f);
        previous = a;
    }
    EXPECT_GT(p.At(c, c).a, 0.9f);
}

// The analysis screen writes its progress in the middle of the turning icon,
// and the icon turns about its centre: clear centre and clear border.
TEST(ImagesTest, LoadingIconLeavesItsCentreAndBorderClear)
{
    Picture p(SonavexDir + "loading01.png");
    ASSERT_TRUE(p.IsLoaded());
    // Room for "00:00" of the small font, centred.
    for (int y = 28; y < 36; ++y)
        for (int x = 22; x < 42; ++x)
            EXPECT_LT(p.At(x, y).a, 0.1f) << x << ", " << y;
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(p.At(i, 0).a, 0.0f);
        EXPECT_EQ(p.At(0, i).a, 0.0f);
        EXPECT_EQ(p.At(i, 63).a, 0.0f);
        EXPECT_EQ(p.At(63, i).a, 0.0f);
    }
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            drawn += p.At(x, y).a > 0.5f ? 1 : 0;
    EXPECT_GT(drawn, 300);
}

// The game tells capsules from mines by colour: "a blue capsule", "a red mine".
TEST(ImagesTest, CapsuleIsBlueAndMineIsRed)
{
    Picture capsule(SonavexDir + "capsule01.png");
    Picture mine(SonavexDir + "mine01.png");
    ASSERT_TRUE(capsule.IsLoaded() && mine.IsLoaded());
    Rgba cap{0, 0, 0, 0}, bad{0, 0, 0, 0};
    for (int x = 0; x < 64; ++x)
    {
        Rgba a = MeanColumn(capsule, x), b = MeanColumn(mine, x);
        cap = Rgba{cap.r + a.r, cap.g + a.g, cap.b + a.b, 0};
        bad = Rgba{bad.r + b.r, bad.g + b.g, bad.b + b.b, 0};
    }
    EXPECT_GT(cap.b, 1.5f * cap.r);
    EXPECT_GT(bad.r, 2.0f * bad.b);
    EXPECT_GT(bad.r, 2.0f * bad.g);
}

// The shadow quad is alpha-blended under the ship and repeats like every
// texture: dark, partly transparent inside and clear along the border.
TEST(ImagesTest, ShadowIsSoftAndClearAtItsBorder)
{
    Picture p(SonavexDir + "glider01shadow.png");
    ASSERT_TRUE(p.IsLoaded());
    float most = 0.0f;
    for (int y = 0; y < p.GetHeight(); ++y)
        for (int x = 0; x < p.GetWidth(); ++x)
        {
            Rgba t = p.At(x, y);
            most = std::max(most, t.a);
            if (t.a > 0.0f)
            {
                EXPECT_LT(t.Luminance(), 0.05f);
            }
            if (x == 0 || y == 0 || x == p.GetWidth() - 1 || y == p.GetHeight() - 1)
            {
                EXPECT_EQ(t.a, 0.0f);
            }
        }
    EXPECT_GT(most, 0.4f);
    EXPECT_LT(most, 0.9f);
}
} // namespace
