/*
 * Tests FontTexture2D. The glyph table is copied on both set and get, so neither the caller's
 * array nor a returned array shares storage with the font. The tests also check that the font size
 * starts at zero and that the class casts to its Texture2D and Texture bases.
 */
#include "Velmora/Scene/FontTexture2D.h"

#include <gtest/gtest.h>

using namespace Velmora;

namespace
{
TEST(FontTexture2DTest, GlyphTableIsCopiedInAndOut)
{
    Ptr<FontTexture2D> font = FontTexture2D::Create();
    Array<Glyph> out;
    font->GetGlyphData(out);
    // A new font returns an empty glyph table.
    EXPECT_TRUE(out.empty());

    Array<Glyph> glyphs(3, Glyph{-1, 0, 0, 0, 0, 0, 0, 0, 0});
    // As the checks show, m_Char comes first, m_X and m_Y follow, and m_Top is last.
    glyphs[2] = Glyph{2, 10, 20, 8, 12, 9, 0, 0, 11};
    font->SetGlyphData(glyphs);
    glyphs[2].m_X = 99; // the font keeps its own copy

    font->GetGlyphData(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_Char, -1);
    EXPECT_EQ(out[2].m_Char, 2);
    EXPECT_EQ(out[2].m_X, 10);
    EXPECT_EQ(out[2].m_Top, 11);

    // Changing a returned copy leaves the font's own table unchanged, as the second read shows.
    out[2].m_Y = 77;
    Array<Glyph> again;
    font->GetGlyphData(again);
    EXPECT_EQ(again[2].m_Y, 20);
}

TEST(FontTexture2DTest, FontSizeStartsAtZero)
{
    Ptr<FontTexture2D> font = FontTexture2D::Create();
    EXPECT_EQ(font->GetFontSize(), Vector2T<Fixed>(Fixed(0), Fixed(0)));
    font->SetFontSize(Vector2T<Fixed>(Fixed(12), Fixed(12)));
    EXPECT_EQ(font->GetFontSize(), Vector2T<Fixed>(Fixed(12), Fixed(12)));
}

TEST(FontTexture2DTest, IsATexture2D)
{
    Ptr<FontTexture2D> font = FontTexture2D::Create();
    Object* object = font;
    EXPECT_EQ(object->Cast<FontTexture2D>(), font.Get());
    // Casting through the Object base reaches both parent classes at the font's own address.
    EXPECT_EQ(object->Cast<Texture2D>(), font.Get());
    EXPECT_EQ(object->Cast<Texture>(), font.Get());
    EXPECT_TRUE(font->Is(Object::ID));
    EXPECT_EQ(FontTexture2D::ID, MakeClassID("TF20"));
}
} // namespace
