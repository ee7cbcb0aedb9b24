#pragma once
// Builds the two game fonts: a texture with every glyph and the glyph table
// (".gly": "GLY0", then one record of nine little-endian int32 per glyph).
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace Datagen
{
// One glyph record; y counts from the image's bottom row, because the game
// loads textures bottom-up.
struct GlyphRecord
{
    std::int32_t m_Char;
    std::int32_t m_X;
    std::int32_t m_Y;
    std::int32_t m_Width;
    std::int32_t m_Height;
    std::int32_t m_AdvanceX;
    std::int32_t m_AdvanceY;
    std::int32_t m_Unused;
    std::int32_t m_Top;
};

struct Font
{
    Canvas m_Image;
    std::vector<GlyphRecord> m_Glyphs;
};

// The small pixel font: white glyphs with a one-pixel dark shadow, hard
// alpha (the game draws it alpha-tested), 8 pixels per line.
Font BuildSmallFont();
// The big display font: white-to-ice-blue glyphs with a dark outline in
// 12 x 12 cells, soft edges allowed (the game alpha-blends it).
Font BuildBigFont();

bool WriteGlyphFile(std::string const& path, std::vector<GlyphRecord> const& glyphs);
} // namespace Datagen
