/*
 * Empty constructor and destructor of the single-image texture.
 */
#include "Velmora/Scene/Texture2D.h"

namespace Velmora
{
Texture2D::Texture2D() {}

Texture2D::~Texture2D() {}
} // namespace Velmora
