#pragma once
// Reader for glyph files (".gly"): the glyph rectangles and metrics that go
// with a font image.
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/Glyph.h"

namespace Velmora
{
struct GlyphData
{
    // -1 when the header could not be read, 0 for version '0', otherwise the
    // value stored after the version byte.
    I32 m_HeaderValue;
    // Indexed by character code; slots no record filled have m_Char == -1.
    Array<Glyph> m_Glyphs;
};

namespace Import
{
// Character codes outside 0 ... MaxGlyphCode are skipped with a warning, so a
// damaged file cannot ask for a huge table.
constexpr I32 MaxGlyphCode = 65535;

GlyphData ImportGlyphData(std::string path);
} // namespace Import
} // namespace Velmora
