/*
 * A new drawable has no shader and a colour multiplier of (1, 1, 1, 1).
 */
#include "Velmora/Scene/Drawable.h"

namespace Velmora
{
Drawable::Drawable() : m_ColorMul(1.0f, 1.0f, 1.0f, 1.0f) {}

Drawable::~Drawable() {}

void Drawable::SetShader(Shader* shader)
{
    m_Shader = shader;
}
} // namespace Velmora
