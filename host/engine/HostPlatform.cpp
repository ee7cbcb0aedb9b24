// The PC's platform: the buttons from a replay script or the keyboard of the
// driver's window, SDL_mixer's software volume, the monotonic (or virtual)
// clock for the console's timer, the song analysis's larger share of a
// frame, and the folders of an installed desktop program. The console's
// device files are never opened.
// Joins libvelmora in a host build only.
#include "Velmora/System/Platform.h"

#include <cerrno>
#include <cstdlib>

#include "Velmora/App/SDL/AudioPlayerSDL.h"
#include "Velmora/System/Logger.h"
#include "host/engine/HostClock.h"
#include "host/engine/HostFolders.h"
#include "host/engine/HostInput.h"
#include "host/engine/HostPad.h"
#include "host/engine/HostWindow.h"
#include "host/engine/KeyboardInput.h"

namespace Velmora
{
namespace Platform
{
Ptr<Input> CreateInput()
{
    // The PC has no button registers: the buttons come from a replay script
    // or else the keyboard of the driver's window.
    return HostInput::CreateFromEnvironment();
}

Ptr<AudioPlayer> CreateAudioPlayer()
{
    // A PC has no hardware mixer of ours to drive: SDL_mixer's software
    // volume does the job.
    return NewObject<AudioPlayerSDL>();
}

bool OpenClock()
{
    // The PC has no register window: the timer is the host's clock.
    HostClock::Init();
    return true;
}

void CloseClock() {}

U32 GetClockTicks()
{
    return HostClock::GetTicks();
}

bool IsClockVirtual()
{
    return HostClock::IsVirtual();
}

void SetClockCPU(int)
{
    // The PC's clock is not ours to set; System only records the value.
}

AnalysisBudget GetAnalysisBudget()
{
    if (!HostClock::IsVirtual())
        return AnalysisBudget{0, AnalysisMicroseconds};
    // Read once, the first time the virtual clock asks.
    static int const blocks = []
    {
        char const* text = std::getenv("VELMORA_ANALYSIS_BLOCKS");
        int const n = text && *text ? std::atoi(text) : VirtualClockAnalysisBlocks;
        return n >= ConsoleAnalysisBlocks && n <= VirtualClockAnalysisBlocks ? n : VirtualClockAnalysisBlocks;
    }();
    return AnalysisBudget{blocks, 0};
}

void SetScreenRotation(int rotation)
{
    // The host driver presents every frame upright; the PC's own frame-buffer
    // device, where there is one, is not ours to turn.
    Logger::Instance()->p("[D] ").p("SetScreenRotation: ").p(rotation).pLF();
}

int OpenDevice(char const*, int)
{
    errno = ENODEV;
    return -1;
}

bool IsSilentAudioAllowed()
{
    return true;
}

std::string GetDataFolder()
{
    // Looked for once: the program does not move while it runs.
    static std::string const folder = HostFolders::FindDataFolder(HostFolders::GetProgramFolder());
    return folder;
}

std::string GetMusicFolder(std::string const& named)
{
    return HostFolders::FindMusicFolder(named);
}

std::string GetSongFilePath(std::string const& songPath, char const* ending, bool forWriting)
{
    return HostFolders::GetSongFilePath(songPath, ending, forWriting);
}

std::string GetDriverPath(char const* name)
{
    // An installed program's driver is in the prefix's lib/.
    std::string const program = HostFolders::GetProgramFolder();
    return program.empty() ? std::string() : program + "/../lib/" + name;
}

std::string GetButtonKeyName(U32 button)
{
    // The first key of the keyboard table for the button, by its short name.
    int count = 0;
    KeyboardInput::Key const* keys = KeyboardInput::GetKeyMap(count);
    for (int i = 0; i < count; ++i)
        if (keys[i].m_Mask == button)
            return keys[i].m_Hint;
    return std::string();
}

void SetPadButton(U32 button, int padButton)
{
    HostPad::GetMapping().SetButton(button, padButton);
}

int GetPadButton(U32 button)
{
    return HostPad::GetMapping().GetButton(button);
}

void SetPadDeadZone(int deadZone)
{
    HostPad::GetMapping().SetDeadZone(deadZone);
}

int GetPadDeadZone()
{
    return HostPad::GetMapping().GetDeadZone();
}

void SetWindow(char const* title, WindowState const& state)
{
    HostWindow::Set(title, state.m_Width, state.m_Height, state.m_FullScreen);
}

bool GetWindowState(WindowState& state)
{
    return HostWindow::Get(state.m_Width, state.m_Height, state.m_FullScreen);
}

std::string GetSettingsPath()
{
    std::string const config = HostFolders::GetConfigHome();
    return config.empty() ? std::string() : config + "/sonavex/settings";
}
} // namespace Platform
} // namespace Velmora
