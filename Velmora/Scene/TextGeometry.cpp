/*
 * Turns a text string into one textured quad per character, using the glyph rectangles of the
 * FontTexture2D in texture unit 0 of the geometry's shader. The setters mark the geometry changed
 * only when a value really differs. UpdateDrawable then rebuilds vertices, texture coordinates and
 * indices in the shared polygon block, shifts them for alignment and flags the arrays for the
 * renderer. If any precondition fails, m_Changed stays set, so the next update tries again.
 */
#include "Velmora/Scene/TextGeometry.h"

#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
void LogError(const char* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}

// Offset of an aligned line: nothing, back by half the advance, or back by all of it.
Fixed AlignOffset(TextGeometry::TextAlignment align, Fixed advance)
{
    switch (align)
    {
    case TextGeometry::AlignCenter:
        // For a line whose advances sum to 40, centring gives -20 and end alignment gives -40.
        return -(advance * Fixed(0.5f));
    case TextGeometry::AlignEnd:
        return -advance;
    default:
        return Fixed(0);
    }
}
} // namespace

TextGeometry::TextGeometry() {}

TextGeometry::~TextGeometry() {}

void TextGeometry::SetText(std::string text)
{
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    m_Changed = 1;
}

void TextGeometry::SetAlignX(TextAlignment align)
{
    if (align == m_AlignX)
        return;
    m_AlignX = align;
    m_Changed = 1;
}

void TextGeometry::SetAlignY(TextAlignment align)
{
    if (align == m_AlignY)
        return;
    m_AlignY = align;
    m_Changed = 1;
}

void TextGeometry::UpdateDrawable()
{
    if (!m_Changed)
        return;

    if (!m_Shader)
    {
        LogError("TextGeometry::UpdateGeometry: need shader to build geometry.");
        return;
    }
    Texture* texture = m_Shader->GetTexture(0);
    FontTexture2D* font = texture ? texture->Cast<FontTexture2D>() : nullptr;
    if (!font)
    {
        LogError("TextGeometry::UpdateGeometry: Shader needs to have FontTexture2D at pass 0.");
        return;
    }
    int const imageWidth = font->GetImageWidth();
    int const imageHeight = font->GetImageHeight();
    if (imageWidth <= 0 || imageHeight <= 0)
    {
        // Texture coordinates are pixel positions divided by the image size.
        LogError("TextGeometry::UpdateGeometry: FontTexture2D has no image.");
        return;
    }

    PolygonGeometryData& d = *m_Data;
    d.m_Vertices.clear();
    d.m_TexCoords[0].clear();
    d.m_Indices.clear();
    d.m_Normals.clear();

    font->GetGlyphData(m_Glyphs);
    std::size_t const numGlyphs = m_Glyphs.size();

    // Pixel-to-texture scales, truncated to Fixed.
    Fixed const su(1.0f / static_cast<float>(imageWidth));
    Fixed const sv(1.0f / static_cast<float>(imageHeight));

    Fixed px(0);
    Fixed py(0);
    int laidOut = 0;
    // Each byte of the text is one character. px and py are the pen position, which starts at the
    // origin.
    for (unsigned char const* p = reinterpret_cast<unsigned char const*>(m_Text.c_str()); *p; ++p)
    {
        // No line breaking: a line feed is a space.
        unsigned char const c = *p == '\n' ? ' ' : *p;
        // The glyph table is indexed by character byte. Bytes beyond its size, and glyphs with a
        // negative m_Char, are skipped and do not move the pen.
        if (c >= numGlyphs)
            continue;
        Glyph const& g = m_Glyphs[c];
        if (g.m_Char < 0)
            continue;
        // This check runs only once a drawable glyph is found, so skipped trailing bytes never
        // trigger the warning.
        if (laidOut == MaxGlyphs)
        {
            Logger::Instance()
                ->p("[W] ")
                .p("TextGeometry::UpdateGeometry: text cut after ")
                .p(MaxGlyphs)
                .p(" glyphs.")
                .pLF();
            break;
        }

        Fixed const left = px;
        Fixed const right = px + Fixed(g.m_Width);
        // m_Top is measured up from the pen, and the quad spans from there down by the glyph
        // height.
        Fixed const top = py + Fixed(g.m_Top);
        Fixed const bottom = top - Fixed(g.m_Height);
        // This is the index of the quad's first vertex. Each glyph adds four vertices, so the
        // third glyph starts at 8.
        unsigned short const base = static_cast<unsigned short>(d.m_Vertices.size());
        d.m_Vertices.push_back(Vector3T<float>(left.ToFloat(), bottom.ToFloat(), 0.0f));
        d.m_Vertices.push_back(Vector3T<float>(right.ToFloat(), bottom.ToFloat(), 0.0f));
        d.m_Vertices.push_back(Vector3T<float>(right.ToFloat(), top.ToFloat(), 0.0f));
        d.m_Vertices.push_back(Vector3T<float>(left.ToFloat(), top.ToFloat(), 0.0f));

        // For a 256-pixel-wide image, su is about 1/256, so a glyph at x 32 that is 8 pixels wide
        // maps to u from about 0.125 to 0.156.
        Fixed const u0 = Fixed(g.m_X) * su;
        Fixed const v0 = Fixed(g.m_Y) * sv;
        Fixed const u1 = u0 + Fixed(g.m_Width) * su;
        Fixed const v1 = v0 + Fixed(g.m_Height) * sv;
        d.m_TexCoords[0].push_back(Vector2T<float>(u0.ToFloat(), v0.ToFloat()));
        d.m_TexCoords[0].push_back(Vector2T<float>(u1.ToFloat(), v0.ToFloat()));
        d.m_TexCoords[0].push_back(Vector2T<float>(u1.ToFloat(), v1.ToFloat()));
        d.m_TexCoords[0].push_back(Vector2T<float>(u0.ToFloat(), v1.ToFloat()));

        // Two triangles per quad: bottom-left, bottom-right, top-right, then top-right, top-left,
        // bottom-left.
        unsigned short const quad[6] = {0, 1, 2, 2, 3, 0};
        for (unsigned short q : quad)
            d.m_Indices.push_back(static_cast<unsigned short>(base + q));

        px += Fixed(g.m_AdvanceX);
        py += Fixed(g.m_AdvanceY);
        ++laidOut;
    }

    // Alignment moves the whole line by its summed advance; with no vertical
    // advances the vertical alignment has nothing to act on.
    Fixed const ex = AlignOffset(m_AlignX, px);
    Fixed const ey = AlignOffset(m_AlignY, py);
    // The vertex pass is skipped when both offsets are zero, as with start alignment or a line
    // with no advance.
    if (ex != Fixed(0) || ey != Fixed(0))
    {
        for (Vector3T<float>& v : d.m_Vertices)
        {
            v.x = (Fixed(v.x) + ex).ToFloat();
            v.y = (Fixed(v.y) + ey).ToFloat();
        }
    }

    // Each glyph contributes two triangles, so three glyphs give 18 indices and 6 primitives.
    d.m_PrimitiveCount = static_cast<I32>(d.m_Indices.size() / 3);
    d.m_ChangedMask |= PolygonGeometryData::ChangedIndices | PolygonGeometryData::ChangedVertices |
                       PolygonGeometryData::ChangedNormals | PolygonGeometryData::ChangedTexCoords;
    m_Changed = 0;
}
} // namespace Velmora
