#include "Velmora/System/System.h"

#include <ctime>

#include "Velmora/System/Logger.h"

#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostClock.h"
#endif

namespace Velmora
{
namespace
{
System::State s_State = {-1, nullptr, nullptr, -1, RegisterWindow()};

// The console's start-up: map the register window and start the timer. Built
// on every platform so that it keeps compiling; only the console calls it.
[[maybe_unused]] bool InitRegisterWindow()
{
    if (!RegisterWindow::Map(s_State.m_MemFD, s_State.m_Window))
        return false;
    s_State.m_WindowCopy = s_State.m_Window;
    s_State.m_Registers.SetBase(s_State.m_Window);
    s_State.m_Registers.StartTimer();
    s_State.m_ClockCPU = -1;
    return true;
}

// Without a window (Init failed) there is no timer to read.
[[maybe_unused]] U32 ReadRegisterWindowTicks()
{
    if (!s_State.m_Registers.IsOpen())
        return 0;
    return s_State.m_Registers.ReadTimer();
}
} // namespace

System::State* System::Data = nullptr;
double System::TicksToSeconds = 0.0;
double System::TicksToMilliSeconds = 0.0;

bool System::Init()
{
    Logger::Instance()->p("[D] ").p("System::Init.").pLF();
    TicksToSeconds = static_cast<double>(0.000001f);
    TicksToMilliSeconds = static_cast<double>(0.001f);
    Data = &s_State;
#if defined(VELMORA_PLATFORM_HOST)
    // The PC has no register window: the timer is the host's clock.
    HostClock::Init();
    s_State.m_ClockCPU = -1;
    return true;
#else
    return InitRegisterWindow();
#endif
}

bool System::Exit()
{
    if (s_State.m_MemFD >= 0)
    {
        if (s_State.m_Registers.IsOpen())
            s_State.m_Registers.StopTimer();
        s_State.m_Registers.SetBase(nullptr);
        s_State.m_WindowCopy = nullptr;
        RegisterWindow::Unmap(s_State.m_MemFD, s_State.m_Window);
    }
    Data = nullptr;
    return true;
}

U32 System::GetSystemTimerTicks()
{
#if defined(VELMORA_PLATFORM_HOST)
    return HostClock::GetTicks();
#else
    return ReadRegisterWindowTicks();
#endif
}

void System::SleepMS(unsigned int ms)
{
    // Same as usleep(ms * 1000), without the product overflowing 32 bits.
    timespec duration;
    duration.tv_sec = static_cast<time_t>(ms / 1000u);
    duration.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
    nanosleep(&duration, nullptr);
}

void System::SetClockCPU(int mhz)
{
    if (mhz < 0)
        return;
    Logger::Instance()->p("[I] ").p("System::SetClockCPU:").p(mhz).pLF();
    // The PC's clock is not ours to set; the value is only recorded there.
    if (s_State.m_Registers.IsOpen())
        s_State.m_Registers.SetClockCPU(mhz);
    s_State.m_ClockCPU = mhz;
}

int System::GetClockCPU()
{
    return s_State.m_ClockCPU;
}
} // namespace Velmora
