#include "Velmora/Render/Render.h"

namespace Velmora
{
Render::~Render() {}

RenderPolygonHandle::~RenderPolygonHandle() {}
} // namespace Velmora
