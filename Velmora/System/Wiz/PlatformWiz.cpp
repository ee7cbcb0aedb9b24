// The console's platform: the button registers and the OSS mixer for the
// devices, the timer and the CPU clock in the SoC register window, the display
// driver's rotation request. Linked in a console build only.
#include "Velmora/System/Platform.h"

#include <fcntl.h>

#include "Velmora/App/Wiz/AudioPlayerWiz.h"
#include "Velmora/App/Wiz/InputWiz.h"
#include "Velmora/Render/Wiz/RenderWizGL.h"
#include "Velmora/System/System.h"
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

// The timer and the CPU clock live in the SoC register window, which
// System::Init maps into its state (System::Data, set before OpenClock and
// cleared after CloseClock).
bool OpenClock()
{
    System::State& state = *System::Data;
    if (!RegisterWindow::Map(state.m_MemFD, state.m_Window))
        return false;
    state.m_WindowCopy = state.m_Window;
    RegisterWindow(state.m_Window).StartTimer();
    return true;
}

void CloseClock()
{
    System::State* state = System::Data;
    if (!state || state->m_MemFD < 0)
        return;
    if (state->m_Window)
        RegisterWindow(state->m_Window).StopTimer();
    state->m_WindowCopy = nullptr;
    RegisterWindow::Unmap(state->m_MemFD, state->m_Window);
}

U32 GetClockTicks()
{
    // Without a window (outside Init and Exit, or Init failed) there is no
    // timer to read.
    if (!System::Data || !System::Data->m_Window)
        return 0;
    return RegisterWindow(System::Data->m_Window).ReadTimer();
}

bool IsClockVirtual()
{
    return false;
}

void SetClockCPU(int mhz)
{
    if (System::Data && System::Data->m_Window)
        RegisterWindow(System::Data->m_Window).SetClockCPU(mhz);
}

AnalysisBudget GetAnalysisBudget()
{
    // The console analyses its own blocks per frame and no more.
    return AnalysisBudget{0, 0};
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

std::string GetDataFolder()
{
    return std::string();
}

std::string GetMusicFolder(std::string const&)
{
    return "./Music/";
}

std::string GetSongFilePath(std::string const& songPath, char const* ending, bool)
{
    return songPath + ending;
}

std::string GetDriverPath(char const*)
{
    return std::string();
}

std::string GetButtonKeyName(U32)
{
    return std::string();
}

void SetPadButton(U32, int) {}

int GetPadButton(U32)
{
    return -1;
}

void SetPadDeadZone(int) {}

int GetPadDeadZone()
{
    return -1;
}

void SetWindow(char const*, WindowState const&) {}

bool GetWindowState(WindowState&)
{
    return false;
}

std::string GetSettingsPath()
{
    return std::string();
}
} // namespace Platform
} // namespace Velmora
