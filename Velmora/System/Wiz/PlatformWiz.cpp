// The console's platform: the button registers and the OSS mixer for the
// devices, the timer and the CPU clock in the SoC register window, the display
// driver's rotation request. Linked in a console build only.
#include "Velmora/System/Platform.h"

#include <fcntl.h>

#include "Velmora/App/Wiz/AudioPlayerWiz.h"
#include "Velmora/App/Wiz/InputWiz.h"
#include "Velmora/Render/Wiz/RenderWizGL.h"
#include "Velmora/System/Wiz/SystemWiz.h"

namespace Velmora
{
namespace Platform
{
Ptr<Input> CreateInput()
{
    return NewObject<InputWiz>();
}

Ptr<AudioPlayer> CreateAudioPlayer()
{
    return NewObject<AudioPlayerWiz>();
}

bool OpenClock(System::State& state)
{
    if (!RegisterWindow::Map(state.m_MemFD, state.m_Window))
        return false;
    state.m_WindowCopy = state.m_Window;
    RegisterWindow(state.m_Window).StartTimer();
    state.m_ClockCPU = -1;
    return true;
}

void CloseClock(System::State& state)
{
    if (state.m_MemFD < 0)
        return;
    if (state.m_Window)
        RegisterWindow(state.m_Window).StopTimer();
    state.m_WindowCopy = nullptr;
    RegisterWindow::Unmap(state.m_MemFD, state.m_Window);
}

U32 GetClockTicks(System::State const& state)
{
    // Without a window (System::Init failed) there is no timer to read.
    if (!state.m_Window)
        return 0;
    return RegisterWindow(state.m_Window).ReadTimer();
}

bool IsClockVirtual()
{
    return false;
}

void SetClockCPU(System::State& state, int mhz)
{
    if (state.m_Window)
        RegisterWindow(state.m_Window).SetClockCPU(mhz);
}

void SetScreenRotation(int rotation)
{
    Velmora::SetScreenRotation(rotation, "/dev/fb0");
}

int OpenDevice(char const* path, int flags)
{
    return ::open(path, flags);
}

bool IsSilentAudioAllowed()
{
    return false;
}
} // namespace Platform
} // namespace Velmora
