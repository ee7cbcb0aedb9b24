#pragma once
// One entry of a font's glyph table: nine signed 32-bit values in the order of
// a glyph file's record. The table is indexed by character code.
#include "Velmora/Types.h"

namespace Velmora
{
struct Glyph
{
    I32 m_Char; // character code, -1 when the slot holds no glyph
    I32 m_X;    // rectangle in the font image, pixels
    I32 m_Y;
    I32 m_Width;
    I32 m_Height;
    I32 m_AdvanceX; // pen advance, pixels
    I32 m_AdvanceY;
    I32 m_Unused; // carried by the file, not used by layout
    I32 m_Top;    // from the pen's baseline to the glyph's top edge, pixels
};
} // namespace Velmora
