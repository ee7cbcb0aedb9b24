#include "Velmora/App/Input.h"

#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostInput.h"
#else
#include "Velmora/App/Wiz/InputWiz.h"
#endif

namespace Velmora
{
Ptr<Input> Input::Create()
{
#if defined(VELMORA_PLATFORM_HOST)
    // The PC has no button registers: the buttons come from a replay script
    // or else the keyboard of the driver's window.
    return HostInput::CreateFromEnvironment();
#else
    return NewObject<InputWiz>();
#endif
}
} // namespace Velmora
