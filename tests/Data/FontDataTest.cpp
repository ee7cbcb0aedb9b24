// The two fonts: each a texture with its glyph file, read with the engine's
// readers and laid out the way text geometry lays them out (pen moves by the
// advance, a glyph box spans pen + top - height ... pen + top).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/Data/DataFiles.h"

using namespace DataFiles;
using namespace Velmora;

namespace
{
struct FontCase
{
    char const* m_Name;
    int m_LineHeight; // second component of the font size the game sets
    bool m_AlphaTested;
};

FontCase const Fonts[] = {
    {"SpaceAge12", 12, false},
    {"04b03", 8, true},
};

class FontDataTest : public ::testing::TestWithParam<FontCase>
{
protected:
    void SetUp() override
    {
        std::string base = FontsDir + GetParam().m_Name;
        m_Picture = std::make_unique<Picture>(base + ".png");
        ASSERT_TRUE(m_Picture->IsLoaded()) << base << ".png";
        GlyphData data = Import::ImportGlyphData(base + ".gly");
        m_HeaderValue = data.m_HeaderValue;
        m_Glyphs = data.m_Glyphs;
        ASSERT_GE(m_Glyphs.size(), 127u) << base << ".gly";
    }

    Picture const& Image() const { return *m_Picture; }

    std::unique_ptr<Picture> m_Picture;
    I32 m_HeaderValue = -1;
    Array<Glyph> m_Glyphs;
};

TEST_P(FontDataTest, ImageIsAPowerOfTwoWithAlpha)
{
    EXPECT_TRUE(IsPowerOfTwo(Image().GetWidth()));
    EXPECT_TRUE(IsPowerOfTwo(Image().GetHeight()));
    EXPECT_EQ(Image().GetImage().GetFormat(), Velmora::Image::FormatRGBA);
}

TEST_P(FontDataTest, HasEveryPrintableCharacterOnOneLine)
{
    EXPECT_EQ(m_HeaderValue, 0);
    for (int code = 32; code <= 126; ++code)
    {
        Glyph const& g = m_Glyphs[static_cast<std::size_t>(code)];
        SCOPED_TRACE(code);
        EXPECT_EQ(g.m_Char, code);
        EXPECT_GT(g.m_Width, 0);
        EXPECT_GT(g.m_AdvanceX, 0);
        EXPECT_EQ(g.m_AdvanceY, 0);
        // A glyph never reaches into the line above or below.
        EXPECT_GT(g.m_Height, 0);
        EXPECT_LE(g.m_Height, GetParam().m_LineHeight);
    }
}

// Each rectangle lies inside the image with a clear texel all round, so that
// filtering and mipmaps never bring in a neighbour; rectangles do not
// overlap unless two codes share one picture.
TEST_P(FontDataTest, GlyphRectanglesAreInsideAndApart)
{
    int w = Image().GetWidth(), h = Image().GetHeight();
    for (int code = 32; code <= 126; ++code)
    {
        Glyph const& g = m_Glyphs[static_cast<std::size_t>(code)];
        SCOPED_TRACE(code);
        ASSERT_GE(g.m_X, 1);
        ASSERT_GE(g.m_Y, 1);
        ASSERT_LE(g.m_X + g.m_Width, w - 1);
        ASSERT_LE(g.m_Y + g.m_Height, h - 1);
        float ring = 0.0f;
        for (int x = g.m_X - 1; x <= g.m_X + g.m_Width; ++x)
            ring = std::max({ring, Image().At(x, g.m_Y - 1).a, Image().At(x, g.m_Y + g.m_Height).a});
        for (int y = g.m_Y - 1; y <= g.m_Y + g.m_Height; ++y)
            ring = std::max({ring, Image().At(g.m_X - 1, y).a, Image().At(g.m_X + g.m_Width, y).a});
        EXPECT_EQ(ring, 0.0f);

        for (int other = code + 1; other <= 126; ++other)
        {
            Glyph const& o = m_Glyphs[static_cast<std::size_t>(other)];
            bool same =
                o.m_X == g.m_X && o.m_Y == g.m_Y && o.m_Width == g.m_Width && o.m_Height == g.m_Height;
            bool apart = o.m_X >= g.m_X + g.m_Width || g.m_X >= o.m_X + o.m_Width ||
                         o.m_Y >= g.m_Y + g.m_Height || g.m_Y >= o.m_Y + o.m_Height;
            EXPECT_TRUE(same || apart) << "overlaps " << other;
        }
    }
}

TEST_P(FontDataTest, EveryGlyphButTheSpaceHasInk)
{
    for (int code = 32; code <= 126; ++code)
    {
        Glyph const& g = m_Glyphs[static_cast<std::size_t>(code)];
        int ink = 0;
        for (int y = g.m_Y; y < g.m_Y + g.m_Height; ++y)
            for (int x = g.m_X; x < g.m_X + g.m_Width; ++x)
            {
                Rgba t = Image().At(x, y);
                ink += t.a > 0.5f && t.Luminance() > 0.5f ? 1 : 0;
            }
        if (code == ' ')
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 0) << code;
    }
}

// The small font is drawn alpha-tested (kept where alpha > 0.5): every texel
// is either fully clear or fully drawn, so no edge is lost or jagged.
TEST_P(FontDataTest, AlphaTestedFontHasHardAlpha)
{
    if (!GetParam().m_AlphaTested)
        return;
    for (int y = 0; y < Image().GetHeight(); ++y)
        for (int x = 0; x < Image().GetWidth(); ++x)
        {
            float a = Image().At(x, y).a;
            ASSERT_TRUE(a == 0.0f || a == 1.0f) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontDataTest, ::testing::ValuesIn(Fonts),
                         [](::testing::TestParamInfo<FontCase> const& param)
                         { return std::string(param.param.m_Name[0] == '0' ? "Small" : "Big"); });

// Texts the game shows, measured with the glyph tables.
class FontLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Small = Import::ImportGlyphData(FontsDir + "04b03.gly").m_Glyphs;
        m_Big = Import::ImportGlyphData(FontsDir + "SpaceAge12.gly").m_Glyphs;
        ASSERT_GE(m_Small.size(), 127u);
        ASSERT_GE(m_Big.size(), 127u);
    }

    static int Advance(Array<Glyph> const& glyphs, std::string const& text)
    {
        int pen = 0;
        for (unsigned char c : text)
            pen += glyphs[c == '\n' ? ' ' : c].m_AdvanceX;
        return pen;
    }

    Array<Glyph> m_Small;
    Array<Glyph> m_Big;
};

// The help panel centres each line on the 320-unit wide screen.
TEST_F(FontLayoutTest, HelpTextLinesFitTheScreen)
{
    char const* const texts[] = {
        "- Sonavex - \n\nA freeware game brought to you by\nMorwin (code) and Pelloq (graphics).\n\nPress "
        "'Select' to get to the song selection.\nPress 'Menu' to exit the game.",
        "- Song Selection -\n\nSelect a song you want to play with.\n\nPress 'B' to start playing a song (or "
        "to "
        "enter a folder).\nPress 'X' to show the hiscore of the selected song.\nPress 'Menu' to return to "
        "the main "
        "menu.",
        "- Analyzing Song -\n\nThe selected song is getting analyzed to create the race track.\nThe result "
        "is then "
        "saved for later reuse.\n\nPress 'Menu' to stop analyzation.",
        "- How to Play -\n\nMove the ship using 'Left/Right' or 'A/B'.\nSkip 2 lanes by simultaneously "
        "pressing "
        "Left/A or Right/B.\n\nA blue capsule scores 100 points while a red mine takes 250.\nA full "
        "energybar "
        "absorbs the points taken by red mine.\nPress 'X+Y' to show or hide your best run's ghost.",
        "- High Scores -\n\nTop 10 scores are shown for each song separately.\n\nPress 'Up/Down' to select a "
        "character.\nPress 'Right/B' to move to the next position.\nPress 'Left/X' to move to the previous "
        "position.\nPress 'Menu' when finished.",
    };
    for (std::string text : texts)
    {
        std::size_t start = 0;
        while (start <= text.size())
        {
            std::size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            EXPECT_LE(Advance(m_Small, line), 310) << line;
            start = end + 1;
        }
    }
}

// Hiscore rows: the rank starts 4 font widths (of 8) left of the name and the
// score 15 font widths right of it; 20 of the widest name character must not
// run into the score.
TEST_F(FontLayoutTest, HiscoreNamesEndBeforeTheScore)
{
    std::string const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _";
    int widest = 0;
    for (unsigned char c : alphabet)
        widest = std::max(widest, m_Small[c].m_AdvanceX);
    EXPECT_LE(20 * widest, 15 * 8);
    EXPECT_LE(Advance(m_Small, "10."), 4 * 8 - 2);
}

// Song list lines start 140 units left of the centre and hold up to 40
// characters plus "..." and brackets; the screen ends 160 right of it.
TEST_F(FontLayoutTest, LongestSongLineFitsTheScreen)
{
    EXPECT_LE(Advance(m_Small, "[" + std::string(40, 'm') + "...]"), 300);
    EXPECT_LE(Advance(m_Small, std::string(40, 'W') + "..."), 300);
}

// The info line's pen sits 2 units above the bottom edge: its ink must stay
// on screen (the shadow may leave it).
TEST_F(FontLayoutTest, InfoLineInkStaysOnScreen)
{
    Picture image(FontsDir + "04b03.png");
    ASSERT_TRUE(image.IsLoaded());
    for (int code = 32; code <= 126; ++code)
    {
        Glyph const& g = m_Small[static_cast<std::size_t>(code)];
        for (int y = g.m_Y; y < g.m_Y + g.m_Height; ++y)
            for (int x = g.m_X; x < g.m_X + g.m_Width; ++x)
            {
                Rgba t = image.At(x, y);
                if (t.a > 0.5f && t.Luminance() > 0.5f)
                {
                    EXPECT_GE(-118 + g.m_Top - g.m_Height + (y - g.m_Y), -120) << code;
                }
            }
    }
}

TEST_F(FontLayoutTest, BigFontDigitsShareOneWidthAndTheStartTextFits)
{
    // A changing score or time must not make the read-out jitter.
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(m_Big[static_cast<unsigned char>(c)].m_AdvanceX, m_Big['0'].m_AdvanceX) << c;
    EXPECT_LE(Advance(m_Big, "PRESS SELECT TO START"), 310);
    // Lower case is set as capitals.
    EXPECT_EQ(m_Big['a'].m_X, m_Big['A'].m_X);
    EXPECT_EQ(m_Big['a'].m_Y, m_Big['A'].m_Y);
}
} // namespace
