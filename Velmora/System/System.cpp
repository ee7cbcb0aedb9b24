/*
 * Keeps the system state in a file-local struct that System::Data points at from Init to Exit, so
 * the platform layer can open the clock into it and read it. Timer reads, sleeping and CPU clock
 * changes go to the platform, and the last clock set is recorded for GetClockCPU.
 */
#include "Velmora/System/System.h"

#include <ctime>

#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

namespace Velmora
{
namespace
{
System::State s_State = {-1, nullptr, nullptr, -1};
} // namespace

System::State* System::Data = nullptr;
double System::TicksToSeconds = 0.0;
double System::TicksToMilliSeconds = 0.0;

bool System::Init()
{
    Logger::Instance()->p("[D] ").p("System::Init.").pLF();
    TicksToSeconds = static_cast<double>(0.000001f);
    TicksToMilliSeconds = static_cast<double>(0.001f);
    // Set before OpenClock, which fills the state through Data.
    Data = &s_State;
    if (!Platform::OpenClock())
        return false;
    s_State.m_ClockCPU = -1;
    return true;
}

bool System::Exit()
{
    Platform::CloseClock();
    Data = nullptr;
    return true;
}

U32 System::GetSystemTimerTicks()
{
    return Platform::GetClockTicks();
}

void System::SleepMS(unsigned int ms)
{
    // Same as usleep(ms * 1000), without the product overflowing 32 bits.
    timespec duration;
    duration.tv_sec = static_cast<time_t>(ms / 1000u);
    // 2500 ms gives 2 s and 500000000 ns.
    duration.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
    nanosleep(&duration, nullptr);
}

void System::SetClockCPU(int mhz)
{
    if (mhz < 0)
        return;
    Logger::Instance()->p("[I] ").p("System::SetClockCPU:").p(mhz).pLF();
    Platform::SetClockCPU(mhz);
    s_State.m_ClockCPU = mhz;
}

int System::GetClockCPU()
{
    return s_State.m_ClockCPU;
}
} // namespace Velmora
