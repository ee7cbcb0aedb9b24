#pragma once
// What the engine asks of the machine it runs on, in one place: the devices,
// the microsecond clock, the song analysis's share of a frame, the display's
// rotation and the console's device files. Each platform implements all of it
// once: the console in Velmora/System/Wiz/PlatformWiz.cpp, the PC in
// host/engine/HostPlatform.cpp. The build links exactly one of the two, so the
// rest of the engine (and the game) never asks which platform it is on.
#include <string>

#include "Velmora/Memory/Ptr.h"
#include "Velmora/Types.h"

namespace Velmora
{
class AudioPlayer;
class Input;

namespace Platform
{
// The devices that Input::Create and AudioPlayer::Create hand out, not yet
// initialised.
Ptr<Input> CreateInput();
Ptr<AudioPlayer> CreateAudioPlayer();

// The clock behind System. OpenClock is System::Init's part: it starts the
// microsecond timer (false when it cannot); the console's register window that
// holds the timer is the console's own business. CloseClock is System::Exit's
// part and undoes it.
bool OpenClock();
void CloseClock();
// Microseconds, 32-bit, wrapping; 0 when there is no timer to read.
U32 GetClockTicks();
// True when the clock is the PC's virtual clock (VELMORA_VIRTUAL_CLOCK=1):
// it moves exactly 1/60 s per frame, so runs repeat bit for bit. Never on the
// console.
bool IsClockVirtual();
// Programs the CPU clock in MHz where the engine may set it (the console).
void SetClockCPU(int mhz);

// How much a frame may spend on the song analysis beyond the blocks that
// every platform analyses per frame (ConsoleAnalysisBlocks, the console's
// pace). At most one of the two is set; neither on the console, which
// analyses its own blocks only.
struct AnalysisBudget
{
    // Blocks per frame in all, exactly: the PC under the virtual clock, so
    // that scripted runs are the same on every run and every machine.
    int m_Blocks;
    // Otherwise more blocks while the frame has used less than this many
    // microseconds of the monotonic clock: the PC's real clock.
    long m_Microseconds;
};
constexpr int ConsoleAnalysisBlocks = 10;
// The PC's values: under the virtual clock VirtualClockAnalysisBlocks, or the
// number that VELMORA_ANALYSIS_BLOCKS sets from ConsoleAnalysisBlocks to
// VirtualClockAnalysisBlocks (so that a scripted run can analyse at the
// console's pace when it is measured); otherwise AnalysisMicroseconds.
constexpr int VirtualClockAnalysisBlocks = 64;
constexpr long AnalysisMicroseconds = 12000;
AnalysisBudget GetAnalysisBudget();

// Asks the display to turn (the console's frame-buffer device).
void SetScreenRotation(int rotation);

// Opens one of the console's device files (the OSS mixer); a PC build never
// touches them: -1 with errno ENODEV.
int OpenDevice(char const* path, int flags);

// Whether SDL may fall back to its silent output when no sound output opens,
// so that a PC without a sound card still runs the program.
bool IsSilentAudioAllowed();

// Where the game's files live. The console runs from its own folder: the
// data set is "./Data/", the songs are in "./Music/", a song's track and
// hiscore files lie beside it, and its settings are compiled in. A PC
// program is installed and started from anywhere (host/engine/HostFolders).

// What goes before "Data/..." in a data file's path: "" for the working
// folder, else a folder ending in '/'.
std::string GetDataFolder();
// The folder the song selection starts in (ending in '/'). `named` is a folder
// given on the command line, or empty.
std::string GetMusicFolder(std::string const& named);
// The file `ending` (".trk", ".scr") that belongs to the song at `songPath`:
// beside the song, or where the platform keeps it when the song's folder
// cannot be written. `forWriting`: the file is about to be written, so the
// folders it goes into are made.
std::string GetSongFilePath(std::string const& songPath, char const* ending, bool forWriting);
// Where else the GL ES driver may be, after the working folder and /lib:
// a path to try, or "" (the console's driver is one of those two).
std::string GetDriverPath(char const* name);
// The name of the key that stands for a console button (Input::Button...)
// where a keyboard stands in for the buttons (a PC's, "Space", "Esc"); ""
// on the console, whose buttons are the ones the screens name.
std::string GetButtonKeyName(U32 button);

// The game pad beside the keyboard, where there is one (a PC's): the pad
// button (0, 1, ...) that stands for a console button, -1 for none (and
// always on the console, whose buttons are its own), and the dead zone
// around its stick's centre (0 to 32000 of 32767).
void SetPadButton(U32 button, int padButton);
int GetPadButton(U32 button);
void SetPadDeadZone(int deadZone);
int GetPadDeadZone();

// The window the frames are shown in, where there is one (a PC's): its size
// when it is not full screen, and whether it is.
struct WindowState
{
    int m_Width;
    int m_Height;
    bool m_FullScreen;
};
// Names the window and sets its size (0 x 0: as it is) and full screen. The
// console has no window: nothing happens.
void SetWindow(char const* title, WindowState const& state);
// False when there is no window.
bool GetWindowState(WindowState& state);

// The file the player's settings are kept in between runs; empty where there
// is none (the console's settings are compiled in).
std::string GetSettingsPath();
} // namespace Platform
} // namespace Velmora
