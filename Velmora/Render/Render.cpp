#include "Velmora/Render/Render.h"

#include "Velmora/Render/Wiz/RenderWizGL.h"

namespace Velmora
{
// The console's GL ES renderer on every platform: on a PC the same code drives
// the host build of the driver.
Render* Render::Create()
{
    return NewObject<RenderWizGL>();
}

Render::~Render() {}

TextureHandle::~TextureHandle() {}

RenderPolygonHandle::~RenderPolygonHandle() {}
} // namespace Velmora
