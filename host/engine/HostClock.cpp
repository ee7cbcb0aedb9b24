#include "host/engine/HostClock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Velmora
{
bool HostClock::s_Virtual = false;
U64 HostClock::s_Frames = 0;

void HostClock::Init()
{
    char const* value = std::getenv("VELMORA_VIRTUAL_CLOCK");
    SetVirtual(value && std::strcmp(value, "1") == 0);
}

void HostClock::SetVirtual(bool enabled)
{
    s_Virtual = enabled;
    s_Frames = 0;
}

bool HostClock::IsVirtual()
{
    return s_Virtual;
}

void HostClock::AdvanceFrame()
{
    if (s_Virtual)
        ++s_Frames;
}

U32 HostClock::GetTicks()
{
    if (s_Virtual)
    {
        // Rounded to the nearest microsecond from the frame count, so no
        // error accumulates: frame 1 is 16667 us, frame 60 is 1,000,000 us.
        U64 us = (s_Frames * 1000000u + FramesPerSecond / 2) / FramesPerSecond;
        return static_cast<U32>(us);
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    U64 us = static_cast<U64>(now.tv_sec) * 1000000u + static_cast<U64>(now.tv_nsec) / 1000u;
    return static_cast<U32>(us);
}
} // namespace Velmora
