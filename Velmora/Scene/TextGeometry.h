#pragma once
// One line of text laid out from the glyph table of the shader's font
// texture, rebuilt right before drawing after the text or alignment changed.
// Coordinates are pixels; the pen starts at the origin on the baseline.
#include <string>

#include "Velmora/Scene/Glyph.h"
#include "Velmora/Scene/PolygonGeometry.h"

namespace Velmora
{
class TextGeometry : public PolygonGeometry
{
    VELMORA_CLASS_ID(PolygonGeometry, "TXG0")

public:
    enum TextAlignment : I32
    {
        AlignStart = 0,
        AlignCenter = 1,
        AlignEnd = 2
    };

    // Indices are 16 bits wide and each glyph takes four vertices.
    static constexpr int MaxGlyphs = 16384;

    static TextGeometry* Create() { return NewObject<TextGeometry>(); }

    TextGeometry();
    ~TextGeometry() override;

    void UpdateDrawable() override;

    void SetText(std::string text);
    std::string GetText() const { return m_Text; }
    void SetAlignX(TextAlignment align);
    void SetAlignY(TextAlignment align);
    TextAlignment GetAlignX() const { return m_AlignX; }
    TextAlignment GetAlignY() const { return m_AlignY; }

    bool IsChanged() const { return m_Changed != 0; }

private:
    std::string m_Text;
    TextAlignment m_AlignX = AlignStart;
    TextAlignment m_AlignY = AlignStart;
    U8 m_Changed = 0;
    // The font's table, copied per rebuild; keeps its capacity between rebuilds.
    Array<Glyph> m_Glyphs;
};
} // namespace Velmora
