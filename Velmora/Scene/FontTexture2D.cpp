/*
 * A new font texture has an empty glyph table and a zero font size.
 */
#include "Velmora/Scene/FontTexture2D.h"

namespace Velmora
{
FontTexture2D::FontTexture2D() : m_FontSize(Fixed(0), Fixed(0)) {}

FontTexture2D::~FontTexture2D() {}
} // namespace Velmora
