/*
 * Bodies for the abstract texture base; its pure destructor still needs the definition given here.
 */
#include "Velmora/Scene/Texture.h"

namespace Velmora
{
// All filters start linear.
Texture::Texture() : m_MinFilter(FilterLinear), m_MagFilter(FilterLinear), m_MipFilter(FilterLinear) {}

Texture::~Texture() {}

void Texture::SetTextureHandle(TextureHandle* handle)
{
    m_TextureHandle = handle;
}

void Texture::SetTextureTransform(Transform* transform)
{
    m_TextureTransform = transform;
}
} // namespace Velmora
