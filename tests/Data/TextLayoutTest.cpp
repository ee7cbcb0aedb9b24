// The game's read-outs laid out by the engine's own text geometry with the
// generated fonts: where the glyph quads land on the 320 x 240 interface and
// what their texture coordinates pick from the font image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "tests/Data/DataFiles.h"

using namespace DataFiles;
using namespace Velmora;

namespace
{
struct Box
{
    float x0, y0, x1, y1;
};

struct Layout
{
    Array<Vector3T<float>> m_Vertices;
    Array<Vector2T<float>> m_UVs;
    Box m_Bounds;
};

class TextLayoutTest : public ::testing::Test
{
protected:
    Ptr<Shader> MakeFontShader(std::string const& name)
    {
        Ptr<FontTexture2D> font = FontTexture2D::Create();
        Ptr<Image> image = Import::ImportPNG(FontsDir + name + ".png", true);
        EXPECT_TRUE(image) << name;
        font->SetImage(image);
        font->SetGlyphData(Import::ImportGlyphData(FontsDir + name + ".gly").m_Glyphs);
        Ptr<Shader> shader = Shader::Create();
        shader->SetTexture(0, font);
        return shader;
    }

    // Lays out a text at pen (px, py) and returns its quads in interface units.
    Layout Place(Shader* shader, std::string const& text, TextGeometry::TextAlignment align, float px,
                 float py)
    {
        Ptr<TextGeometry> geometry = TextGeometry::Create();
        geometry->SetShader(shader);
        geometry->SetAlignX(align);
        geometry->SetText(text);
        geometry->UpdateDrawable();
        Layout out;
        geometry->GetVertexArray(out.m_Vertices);
        geometry->GetTexCoordArray(0, out.m_UVs);
        out.m_Bounds = Box{1e9f, 1e9f, -1e9f, -1e9f};
        for (Vector3T<float>& v : out.m_Vertices)
        {
            v.x += px;
            v.y += py;
            out.m_Bounds = Box{std::min(out.m_Bounds.x0, v.x), std::min(out.m_Bounds.y0, v.y),
                               std::max(out.m_Bounds.x1, v.x), std::max(out.m_Bounds.y1, v.y)};
        }
        return out;
    }

    void ExpectInside(Layout const& layout, Box const& area, std::string const& what)
    {
        ASSERT_FALSE(layout.m_Vertices.empty()) << what;
        EXPECT_GE(layout.m_Bounds.x0, area.x0) << what;
        EXPECT_GE(layout.m_Bounds.y0, area.y0) << what;
        EXPECT_LE(layout.m_Bounds.x1, area.x1) << what;
        EXPECT_LE(layout.m_Bounds.y1, area.y1) << what;
    }

    Ptr<Shader> m_Big = MakeFontShader("SpaceAge12");
    Ptr<Shader> m_Small = MakeFontShader("04b03");
};

// Score and time hang from y = 111 inside the band the energy bar and the
// time frame share (y 92 ... 112): the score from x = -152 up to the energy
// cells (x = -80), the time ending at x = 152 and clear of the frame's label.
TEST_F(TextLayoutTest, RaceReadoutsStayInsideTheirFrames)
{
    ExpectInside(Place(m_Big, "00000", TextGeometry::AlignStart, -152.0f, 111.0f), Box{-152, 92, -80, 112},
                 "score");
    ExpectInside(Place(m_Big, "88:88", TextGeometry::AlignEnd, 152.0f, 111.0f), Box{88, 92, 152, 112},
                 "time");
}

TEST_F(TextLayoutTest, MenuTextsStayOnTheScreen)
{
    Box const screen{-160, -120, 160, 120};
    ExpectInside(Place(m_Big, "PRESS SELECT TO START", TextGeometry::AlignCenter, 0.0f, -80.0f), screen,
                 "start");
    // The info line's pen sits 2 units above the bottom edge; only the
    // shadow row under descenders may leave the screen.
    Layout info = Place(m_Small, "Volume 20 - 60 fps - gjpqy", TextGeometry::AlignCenter, 0.0f, -118.0f);
    ExpectInside(info, Box{-160, -121, 160, 120}, "info");
}

// Every quad of a text picks a glyph from the font image: its texture
// rectangle lies inside the image and holds drawn texels.
TEST_F(TextLayoutTest, QuadsPickInkFromTheFontImage)
{
    for (Shader* shader : {m_Big.Get(), m_Small.Get()})
    {
        auto* font = static_cast<FontTexture2D*>(shader->GetTexture(0));
        Image const* image = font->GetImage();
        ASSERT_TRUE(image);
        Layout layout = Place(shader, "Sonavex2.0!", TextGeometry::AlignStart, 0.0f, 0.0f);
        ASSERT_EQ(layout.m_UVs.size(), 4u * 11u);
        int bpp = Image::GetBytesPerPixel(image->GetFormat());
        for (std::size_t q = 0; q + 3 < layout.m_UVs.size(); q += 4)
        {
            // Corners A and C span the glyph rectangle.
            Vector2T<float> a = layout.m_UVs[q], c = layout.m_UVs[q + 2];
            int x0 = static_cast<int>(a.x * image->GetWidth() + 0.5f),
                y0 = static_cast<int>(a.y * image->GetHeight() + 0.5f);
            int x1 = static_cast<int>(c.x * image->GetWidth() + 0.5f),
                y1 = static_cast<int>(c.y * image->GetHeight() + 0.5f);
            ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= image->GetWidth() && y1 <= image->GetHeight());
            int ink = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    ink += image->GetDataPtr()[(static_cast<std::size_t>(y) * image->GetWidth() + x) * bpp +
                                               bpp - 1] > 128;
            EXPECT_GT(ink, 0) << "quad " << q / 4;
        }
    }
}
} // namespace
