#pragma once
// System services: the microsecond timer, the CPU clock and sleeping.
// On the console the timer and the clock live in the SoC register window
// (mapped from /dev/mem); a host build reads the PC's clock instead. Which one
// is the platform's business (Velmora/System/Platform.h).
#include "Velmora/Types.h"

namespace Velmora
{
class System
{
public:
    struct State
    {
        int m_MemFD;        // /dev/mem descriptor, -1 when closed
        void* m_Window;     // base of the register window
        void* m_WindowCopy; // set and cleared together with m_Window
        int m_ClockCPU;     // MHz as last set, -1 after Init
    };

    // Null outside Init/Exit.
    static State* Data;

    // Factors converting tick differences (microseconds) to seconds and
    // milliseconds; single-precision constants widened to double.
    static double TicksToSeconds;
    static double TicksToMilliSeconds;

    static bool Init();
    static bool Exit();
    // 32-bit microsecond count, wrapping.
    static U32 GetSystemTimerTicks();
    static void SleepMS(unsigned int ms);
    static void SetClockCPU(int mhz);
    static int GetClockCPU();
};
} // namespace Velmora
