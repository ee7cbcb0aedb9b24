#pragma once
// What the engine asks of the machine it runs on, in one place: the devices,
// the microsecond clock with the console's register window, the display's
// rotation and the console's device files. Each platform implements all of it
// once: the console in Velmora/System/Wiz/PlatformWiz.cpp, the PC in
// host/engine/HostPlatform.cpp. The build links exactly one of the two, so the
// rest of the engine (and the game) never asks which platform it is on.
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/System.h"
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

// The clock behind System. OpenClock is System::Init's part: the console maps
// its register window from /dev/mem into `state` and starts the microsecond
// timer there (false when it cannot); the PC has no window and starts its own
// clock. CloseClock is System::Exit's part and undoes it.
bool OpenClock(System::State& state);
void CloseClock(System::State& state);
// Microseconds, 32-bit, wrapping; 0 when there is no timer to read.
U32 GetClockTicks(System::State const& state);
// True when the clock is the PC's virtual clock (VELMORA_VIRTUAL_CLOCK=1):
// it moves exactly 1/60 s per frame, so runs repeat bit for bit. Never on the
// console.
bool IsClockVirtual();
// Programs the CPU clock in MHz where the engine may set it (the console).
void SetClockCPU(System::State& state, int mhz);

// Asks the display to turn (the console's frame-buffer device).
void SetScreenRotation(int rotation);

// Opens one of the console's device files (the OSS mixer); a PC build never
// touches them: -1 with errno ENODEV.
int OpenDevice(char const* path, int flags);

// Whether SDL may fall back to its silent output when no sound output opens,
// so that a PC without a sound card still runs the program.
bool IsSilentAudioAllowed();
} // namespace Platform
} // namespace Velmora
