/*
 * Tests text layout. FontShader builds a shader whose texture unit 0 is a FontTexture2D with a
 * hand-made 128-entry glyph table and, optionally, a 128 × 64 image. UpdateDrawable turns each
 * character into one quad of four vertices and six indices. Its texture coordinates are the glyph
 * rectangle divided by the image size. The tests cover positions, skipped codes, alignment
 * offsets, change tracking, failures that keep the old geometry, and the MaxGlyphs cap.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"

using namespace Velmora;

namespace
{
// A 128 × 64 font image with a 128-entry table: 'A' (10 × 12 at 0, 0,
// advance 10, top 12), 'B' (8 × 8 at 16, 32, advance 40, top 10), a space
// (advance 50) and 'v', which also moves the pen down by 4.
Shader* FontShader(bool withImage = true)
{
    // Every entry starts with code -1. Only the four entries set below are real glyphs, so 'x' and
    // every other code stays without one.
    Array<Glyph> glyphs(128, Glyph{-1, 0, 0, 0, 0, 0, 0, 0, 0});
    glyphs['A'] = Glyph{'A', 0, 0, 10, 12, 10, 0, 0, 12};
    glyphs['B'] = Glyph{'B', 16, 32, 8, 8, 40, 0, 0, 10};
    glyphs[' '] = Glyph{' ', 0, 0, 0, 0, 50, 0, 0, 0};
    glyphs['v'] = Glyph{'v', 0, 0, 4, 4, 4, -4, 0, 4};
    FontTexture2D* font = FontTexture2D::Create();
    font->SetGlyphData(glyphs);
    if (withImage)
    {
        Image* image = Image::Create();
        // The image size is what texture coordinates are divided by, for example 16 / 128 = 0.125.
        image->Allocate(Image::FormatLuminanceAlpha, 128, 64);
        font->SetImage(image);
    }
    Shader* shader = Shader::Create();
    shader->SetTexture(0, font);
    return shader;
}

// Text builds the geometry with a fresh font shader and lays it out at once.
Ptr<TextGeometry> Text(std::string const& text)
{
    Ptr<TextGeometry> g = TextGeometry::Create();
    g->SetShader(FontShader());
    g->SetText(text);
    g->UpdateDrawable();
    return g;
}

// Xs lists the x of each vertex in order, four per quad.
std::vector<float> Xs(TextGeometry const& g)
{
    std::vector<float> out;
    for (Vector3T<float> const& v : g.m_Data->m_Vertices)
        out.push_back(v.x);
    return out;
}
} // namespace

TEST(TextGeometry, LaysOutOneQuadPerGlyph)
{
    Ptr<TextGeometry> g = Text("AB");
    // Each quad runs bottom-left, bottom-right, top-right, top-left. B's top is 10 and its height
    // 8, so it spans y 2 to 10.
    PolygonGeometryData const& d = *g->m_Data;
    // A: baseline at 0, top 12, height 12. B starts at the pen (10), top 10, height 8.
    EXPECT_EQ(d.m_Vertices, (Array<Vector3T<float>>{{0, 0, 0},
                                                    {10, 0, 0},
                                                    {10, 12, 0},
                                                    {0, 12, 0},
                                                    {10, 2, 0},
                                                    {18, 2, 0},
                                                    {18, 10, 0},
                                                    {10, 10, 0}}));
    // Each glyph adds 0, 1, 2, 2, 3, 0, offset by 4 for its own vertices.
    EXPECT_EQ(d.m_Indices, (Array<unsigned short>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    // B's texture rectangle: (16, 32) to (24, 40) in a 128 × 64 image.
    ASSERT_EQ(d.m_TexCoords[0].size(), 8u);
    // B's first corner: 16 / 128 = 0.125 and 32 / 64 = 0.5.
    EXPECT_EQ(d.m_TexCoords[0][4], Vector2T<float>(0.125f, 0.5f));
    // B's opposite corner: (16 + 8) / 128 = 0.1875 and (32 + 8) / 64 = 0.625.
    EXPECT_EQ(d.m_TexCoords[0][6], Vector2T<float>(0.1875f, 0.625f));
    // A's fourth vertex: 0 / 128 and 12 / 64 = 0.1875.
    EXPECT_EQ(d.m_TexCoords[0][3], Vector2T<float>(0.0f, 0.1875f));
    // Two triangles per glyph.
    EXPECT_EQ(g->GetNumPrimitives(), 4);
    // UpdateDrawable clears the changed flag.
    EXPECT_FALSE(g->IsChanged());
    EXPECT_TRUE(g->Is(MakeClassID("TXG0")));
}

TEST(TextGeometry, LineFeedIsASpaceAndUnknownCodesAreSkipped)
{
    // '\n' advances like a space (50); 'x' has no glyph, code 200 is beyond
    // the table: neither moves the pen.
    Ptr<TextGeometry> g = Text("A\nx\xC8"
                               "A");
    // Three quads: the A's and the line feed. The line feed's quad has no size (x 10 four times)
    // because the space glyph is 0 × 0. The second A starts at 10 + 50 = 60.
    EXPECT_EQ(g->m_Data->m_Vertices.size(), 12u);
    EXPECT_EQ(Xs(*g), (std::vector<float>{0, 10, 10, 0, 10, 10, 10, 10, 60, 70, 70, 60}));
    for (Vector3T<float> const& v : g->m_Data->m_Vertices)
        EXPECT_GE(v.y, 0.0f); // one line: nothing moved down
}

TEST(TextGeometry, AlignmentMovesTheLineByItsAdvance)
{
    struct Case
    {
        TextGeometry::TextAlignment x, y;
        float dx, dy;
    };
    // "BvB": advances 40 + 4 + 40 = 84 across and -4 down.
    Case const cases[] = {
        {TextGeometry::AlignStart, TextGeometry::AlignStart, 0, 0},
        {TextGeometry::AlignCenter, TextGeometry::AlignStart, -42, 0},
        {TextGeometry::AlignEnd, TextGeometry::AlignStart, -84, 0},
        {TextGeometry::AlignStart, TextGeometry::AlignCenter, 0, 2},
        {TextGeometry::AlignEnd, TextGeometry::AlignEnd, -84, 4},
    };
    Ptr<TextGeometry> plain = Text("BvB");
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "/" << c.y);
        Ptr<TextGeometry> g = TextGeometry::Create();
        g->SetShader(FontShader());
        g->SetText("BvB");
        g->SetAlignX(c.x);
        g->SetAlignY(c.y);
        g->UpdateDrawable();
        // Alignment only shifts the vertices; their count and order match the unaligned layout.
        ASSERT_EQ(g->m_Data->m_Vertices.size(), plain->m_Data->m_Vertices.size());
        for (std::size_t i = 0; i < plain->m_Data->m_Vertices.size(); ++i)
        {
            EXPECT_EQ(g->m_Data->m_Vertices[i].x, plain->m_Data->m_Vertices[i].x + c.dx);
            EXPECT_EQ(g->m_Data->m_Vertices[i].y, plain->m_Data->m_Vertices[i].y + c.dy);
        }
    }
}

TEST(TextGeometry, CentreOfAHundredPixelLineIsMinusFifty)
{
    Ptr<TextGeometry> g = TextGeometry::Create();
    g->SetShader(FontShader());
    g->SetText("BAAB"); // advances 40 + 10 + 10 + 40 = 100 pixels
    g->SetAlignX(TextGeometry::AlignCenter);
    g->UpdateDrawable();
    // Half of 100 is 50, so the first vertex sits at -50.
    EXPECT_EQ(Xs(*g).front(), -50.0f);
    EXPECT_EQ(Xs(*g).back(), 60.0f - 50.0f); // the last B starts at 60
}

TEST(TextGeometry, RebuildsOnlyAfterARealChange)
{
    Ptr<TextGeometry> g = TextGeometry::Create();
    // A new geometry is unchanged. Setting the empty text and AlignStart, the values it already
    // has, does not mark it changed.
    EXPECT_FALSE(g->IsChanged());
    g->SetText("");
    g->SetAlignX(TextGeometry::AlignStart);
    g->SetAlignY(TextGeometry::AlignStart);
    EXPECT_FALSE(g->IsChanged());
    g->SetShader(FontShader());
    g->SetText("A");
    EXPECT_TRUE(g->IsChanged());
    g->UpdateDrawable();
    // Setting the same text again is not a change.
    g->SetText("A");
    EXPECT_FALSE(g->IsChanged());
    g->SetAlignX(TextGeometry::AlignEnd);
    EXPECT_TRUE(g->IsChanged());
    g->UpdateDrawable();
    g->SetAlignX(TextGeometry::AlignEnd);
    EXPECT_FALSE(g->IsChanged());
}

TEST(TextGeometry, NeedsAFontTextureWithAnImage)
{
    Shader* plain = Shader::Create();
    struct Case
    {
        const char* name;
        Shader* shader;
        const char* message;
    };
    // Each case lacks one requirement and logs only that one error.
    Case const cases[] = {
        {"no shader", nullptr, "[E] TextGeometry::UpdateGeometry: need shader to build geometry.\n"},
        {"no font", plain,
         "[E] TextGeometry::UpdateGeometry: Shader needs to have FontTexture2D at pass 0.\n"},
        {"no image", FontShader(false), "[E] TextGeometry::UpdateGeometry: FontTexture2D has no image.\n"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The geometry is first built with a good font, so it has four vertices before the failing
        // update.
        Ptr<TextGeometry> g = Text("A"); // built once with a good font
        g->SetShader(c.shader);
        g->SetText("AB");
        EXPECT_EQ(TestSupport::CaptureLog([&] { g->UpdateDrawable(); }), c.message);
        // A failed update leaves the changed flag set, so the next update builds again.
        EXPECT_TRUE(g->IsChanged());
        // The previous data stays and is still drawn.
        EXPECT_EQ(g->m_Data->m_Vertices.size(), 4u);
        g->SetShader(FontShader());
        g->UpdateDrawable();
        // Eight vertices: two quads for "AB".
        EXPECT_EQ(g->m_Data->m_Vertices.size(), 8u);
    }
}

TEST(TextGeometry, VeryLongTextStopsWhereSixteenBitIndicesEnd)
{
    Ptr<TextGeometry> g = TextGeometry::Create();
    g->SetShader(FontShader());
    // Ten characters more than the cap.
    g->SetText(std::string(TextGeometry::MaxGlyphs + 10, 'A'));
    std::string const log = TestSupport::CaptureLog([&] { g->UpdateDrawable(); });
    EXPECT_EQ(log, "[W] TextGeometry::UpdateGeometry: text cut after 16384 glyphs.\n");
    // 16384 glyphs × 4 vertices = 65536, so the highest index, 65535, still fits in an unsigned
    // short.
    EXPECT_EQ(g->m_Data->m_Vertices.size(), 65536u);
    // The last quad starts at 4 × 16383 = 65532, and its index list ends where it began.
    EXPECT_EQ(g->m_Data->m_Indices.back(), 65532);
    EXPECT_EQ(g->GetNumPrimitives(), 2 * TextGeometry::MaxGlyphs);
}
