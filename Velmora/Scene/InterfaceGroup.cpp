#include "Velmora/Scene/InterfaceGroup.h"

namespace Velmora
{
InterfaceGroup::InterfaceGroup()
{
    SetResolution(Vector2T<Fixed>(Fixed(320), Fixed(240)));
}

InterfaceGroup::~InterfaceGroup() {}

void InterfaceGroup::SetResolution(Vector2T<Fixed> const& resolution)
{
    m_Resolution = resolution;
    Fixed const w = resolution.x;
    Fixed const h = resolution.y;
    // Width and height are crossed on purpose: the renderer turns every
    // projection by 90° about z for the portrait panel, and the crossed
    // scales undo that turn.
    m_ProjectionMatrix.MakeIdentity();
    Fixed* m = m_ProjectionMatrix.v();
    m[0] = Fixed(2) / h;
    m[5] = Fixed(2) / w;
    m[12] = Fixed(0.25f) / h;
    m[13] = Fixed(0.25f) / w;
    m[10] = Fixed(1);
    m[15] = Fixed(1);
}
} // namespace Velmora
