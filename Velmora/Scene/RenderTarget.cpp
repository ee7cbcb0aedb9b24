#include "Velmora/Scene/RenderTarget.h"

namespace Velmora
{
RenderTarget::RenderTarget() : m_Width(0), m_Height(0) {}

RenderTarget::~RenderTarget() {}

Fixed RenderTarget::GetAspect() const
{
    // The Fixed division gives raw 0x7FFFFFFF for a zero height.
    return Fixed(m_Width) / Fixed(m_Height);
}
} // namespace Velmora
