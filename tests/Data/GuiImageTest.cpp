// gui01.png: the title, the two headers, the six energy bars and the time
// frame, at the image parts the game's screens use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/Data/DataFiles.h"

using namespace DataFiles;
using namespace Velmora;

namespace
{
std::string const GuiPath = SonavexDir + "gui01.png";

// Image parts as the screens set them, in 1/65536 of the texture.
struct Region
{
    char const* m_Name;
    int m_U0, m_V0, m_U1, m_V1;
    float m_MinCover; // share of the region that must be drawn
};

Region const Regions[] = {
    {"title", 0, 28800, 40960, 49152, 0.10f},
    {"song selection header", 0, 57344, 40960, 65536, 0.50f},
    {"hiscore header", 0, 49280, 40960, 57344, 0.50f},
    {"energy 0", 0, 21504, 30464, 28672, 0.50f},
    {"energy 1", 0, 14336, 30464, 21504, 0.50f},
    {"energy 2", 0, 7168, 30464, 14336, 0.50f},
    {"energy 3", 0, 0, 30464, 7168, 0.50f},
    {"energy 4", 34944, 21504, 65408, 28672, 0.50f},
    {"energy 5", 34944, 14336, 65408, 21504, 0.50f},
    {"time frame", 50944, 2816, 65536, 7936, 0.50f},
};

// Texture coordinate in 1/65536 to texels of an axis of the given size.
double ToTexels(int fixed, int size)
{
    return fixed / 65536.0 * size;
}

class GuiImageTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Gui.IsLoaded()) << GuiPath; }

    // Share of drawn (alpha > 0.5) texels among those whose centres lie in
    // the region.
    float Cover(Region const& r) const
    {
        int x0 = static_cast<int>(std::ceil(ToTexels(r.m_U0, 512) - 0.5));
        int x1 = static_cast<int>(std::ceil(ToTexels(r.m_U1, 512) - 0.5));
        int y0 = static_cast<int>(std::ceil(ToTexels(r.m_V0, 256) - 0.5));
        int y1 = static_cast<int>(std::ceil(ToTexels(r.m_V1, 256) - 0.5));
        int drawn = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                drawn += m_Gui.At(x, y).a > 0.5f ? 1 : 0;
        return static_cast<float>(drawn) / static_cast<float>((x1 - x0) * (y1 - y0));
    }

    // Largest alpha in the texel rows that touch a horizontal edge at
    // texel height v (a half-texel edge touches one row, a whole one the rows
    // on both sides), over the columns x0 ... x1 - 1.
    float EdgeAlpha(double v, int x0, int x1) const
    {
        int lo = static_cast<int>(std::floor(v - 0.5));
        int hi = static_cast<int>(std::ceil(v - 0.5));
        float most = 0.0f;
        for (int y = lo; y <= hi; ++y)
            for (int x = x0; x < x1; ++x)
                most = std::max(most, m_Gui.At(x, y).a);
        return most;
    }

    // Light the energy cells give off: brightness times coverage summed
    // over the strip of a bar that holds the cells.
    float CellLight(Region const& r) const
    {
        int x0 = static_cast<int>(ToTexels(r.m_U0, 512));
        int y0 = static_cast<int>(ToTexels(r.m_V0, 256));
        float sum = 0.0f;
        // The cells sit right of the score well, in the plate's middle rows.
        for (int y = y0 + 4; y < y0 + 16; ++y)
            for (int x = x0 + 96; x < x0 + 220; ++x)
            {
                Rgba t = m_Gui.At(x, y);
                sum += t.Luminance() * t.a;
            }
        return sum;
    }

    Picture m_Gui{GuiPath};
};

TEST_F(GuiImageTest, IsA512By256ImageWithAlpha)
{
    EXPECT_EQ(m_Gui.GetWidth(), 512);
    EXPECT_EQ(m_Gui.GetHeight(), 256);
    EXPECT_EQ(m_Gui.GetImage().GetFormat(), Image::FormatRGBA);
}

TEST_F(GuiImageTest, EveryRegionIsDrawn)
{
    for (Region const& r : Regions)
        EXPECT_GE(Cover(r), r.m_MinCover) << r.m_Name;
}

// Mipmaps and filtering blend neighbouring texels, so the rows along the top
// and bottom edge of every region stay clear: no region picks up a sliver of
// the next one.
TEST_F(GuiImageTest, RegionsHaveClearTopAndBottomEdges)
{
    for (Region const& r : Regions)
    {
        int x0 = static_cast<int>(std::floor(ToTexels(r.m_U0, 512)));
        int x1 = static_cast<int>(std::ceil(ToTexels(r.m_U1, 512)));
        if (r.m_V0 > 0)
        {
            EXPECT_EQ(EdgeAlpha(ToTexels(r.m_V0, 256), x0, x1), 0.0f) << r.m_Name << " bottom";
        }
        if (r.m_V1 < 65536)
        {
            EXPECT_EQ(EdgeAlpha(ToTexels(r.m_V1, 256), x0, x1), 0.0f) << r.m_Name << " top";
        }
    }
}

// The bar the game shows for energy n has n of its five cells lit, so the
// light of the cells grows with every step; a full bar looks different again.
TEST_F(GuiImageTest, EnergyBarsFillUpWithEnergy)
{
    float previous = -1.0f;
    for (int energy = 0; energy <= 5; ++energy)
    {
        float light = CellLight(Regions[3 + energy]);
        EXPECT_GT(light, previous * 1.1f) << "energy " << energy;
        previous = light;
    }
}

// The big font's read-outs are drawn over the HUD images: the score from pen
// (-152, 111) to the right and the time ending at pen x 152, at y 111. The
// texels under their glyph boxes must be dark, drawn and inside the frame.
class HudReadoutTest : public GuiImageTest
{
protected:
    void SetUp() override
    {
        GuiImageTest::SetUp();
        m_Glyphs = Import::ImportGlyphData(FontsDir + "SpaceAge12.gly").m_Glyphs;
        ASSERT_GE(m_Glyphs.size(), 127u);
    }

    int Advance(std::string const& text) const
    {
        int pen = 0;
        for (unsigned char c : text)
            pen += m_Glyphs[c].m_AdvanceX;
        return pen;
    }

    // Mean brightness and coverage of the texels under a screen rectangle of
    // a HUD image placed at (px, py) with its image part starting at texel
    // (tx, ty).
    void Measure(int px, int py, int tx, int ty, int x0, int x1, int y0, int y1, float& luminance,
                 float& alpha) const
    {
        luminance = 0.0f;
        alpha = 0.0f;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                Rgba t = m_Gui.At(tx + (x - px), ty + (y - py));
                luminance += t.Luminance() * t.a;
                alpha += t.a;
                ++n;
            }
        luminance /= static_cast<float>(n);
        alpha /= static_cast<float>(n);
    }

    Array<Glyph> m_Glyphs;
};

TEST_F(HudReadoutTest, ScoreAndTimeSitOnDarkWellsInsideTheirFrames)
{
    Glyph const& digit = m_Glyphs['0'];
    int top = 111 + digit.m_Top;
    int bottom = top - digit.m_Height;
    // Inside the screen and inside the band both HUD images share (92 ... 112).
    EXPECT_LE(top, 112);
    EXPECT_GE(bottom, 92);

    float luminance = 0.0f, alpha = 0.0f;
    // Score: "%05d" from x = -152 over energy bar 0 (at -176, 92; part from texel 0, 84).
    int scoreEnd = -152 + Advance("00000");
    Measure(-176, 92, 0, 84, -152, scoreEnd, bottom, top, luminance, alpha);
    EXPECT_GT(alpha, 0.7f);
    EXPECT_LT(luminance, 0.12f);
    // The energy cells begin to the right of the score.
    EXPECT_LE(scoreEnd, -176 + 96);

    // Time: "%02d:%02d" ending at x = 152 over the frame (at 48, 92; part from texel 398, 11).
    int timeStart = 152 - Advance("00:00");
    Measure(48, 92, 398, 11, timeStart, 152, bottom, top, luminance, alpha);
    EXPECT_GT(alpha, 0.7f);
    EXPECT_LT(luminance, 0.12f);
    // Clear of the frame's label at its left end.
    EXPECT_GE(timeStart, 48 + 40);
}
} // namespace
