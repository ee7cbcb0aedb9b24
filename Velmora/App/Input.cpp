/*
 * Input::Create defers to the platform, which builds its uninitialised input device.
 */
#include "Velmora/App/Input.h"

#include "Velmora/System/Platform.h"

namespace Velmora
{
Ptr<Input> Input::Create()
{
    return Platform::CreateInput();
}
} // namespace Velmora
