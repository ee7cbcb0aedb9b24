#pragma once
// A font image with the glyph table that text layout reads.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Glyph.h"
#include "Velmora/Scene/Texture2D.h"

namespace Velmora
{
class FontTexture2D : public Texture2D
{
    VELMORA_CLASS_ID(Texture2D, "TF20")

public:
    static FontTexture2D* Create() { return NewObject<FontTexture2D>(); }
    FontTexture2D();
    ~FontTexture2D() override;

    // The table is indexed by character code; both copy.
    void SetGlyphData(Array<Glyph> const& glyphs) { m_Glyphs = glyphs; }
    void GetGlyphData(Array<Glyph>& glyphs) const { glyphs = m_Glyphs; }

    void SetFontSize(Vector2T<Fixed> const& size) { m_FontSize = size; }
    Vector2T<Fixed> GetFontSize() const { return m_FontSize; }

private:
    Array<Glyph> m_Glyphs;
    Vector2T<Fixed> m_FontSize;
};
} // namespace Velmora
