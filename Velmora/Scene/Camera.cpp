/*
 * Holds a camera's settings, which start at a field of view of 60, clipping from 1 to 1000 and
 * identity matrices until the draw traversal writes them.
 */
#include "Velmora/Scene/Camera.h"

namespace Velmora
{
Camera::Camera() : m_FOV(60), m_Near(1), m_Far(1000)
{
    m_ViewMatrix.MakeIdentity();
    m_ProjectionMatrix.MakeIdentity();
}

Camera::~Camera() {}

void Camera::SetClipping(Vector2T<Fixed> const& clipping)
{
    m_Near = clipping.x;
    m_Far = clipping.y;
}

Vector2T<Fixed> Camera::GetClipping() const
{
    return Vector2T<Fixed>(m_Near, m_Far);
}

void Camera::SetRenderTarget(RenderTarget* target)
{
    m_RenderTarget = target;
}
} // namespace Velmora
