#pragma once
// The PC's stand-in for the console's microsecond timer: the monotonic clock
// in microseconds, cut to 32 bits so that it wraps like the hardware counter.
//
// With VELMORA_VIRTUAL_CLOCK=1 in the environment (read by Init), the clock is
// virtual instead: it starts at 0 and only moves when AdvanceFrame is called,
// by exactly 1/60 s per frame (16667 or 16666 us, the fraction carried, so 60
// frames are exactly 1,000,000 us). Deterministic runs use it.
#include "Velmora/Types.h"

namespace Velmora
{
class HostClock
{
public:
    // Reads VELMORA_VIRTUAL_CLOCK and resets the virtual clock to 0.
    static void Init();
    // Switches the virtual clock on or off; switching resets it to 0.
    static void SetVirtual(bool enabled);
    static bool IsVirtual();
    // One frame of the virtual clock; nothing when the clock is real.
    static void AdvanceFrame();
    // Microseconds, 32-bit, wrapping.
    static U32 GetTicks();

    static constexpr U32 FramesPerSecond = 60;

private:
    static bool s_Virtual;
    static U64 s_Frames;
};
} // namespace Velmora
