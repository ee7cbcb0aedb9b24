#include "Flow/FrameBudget.h"

#if defined(VELMORA_PLATFORM_HOST)
#include <time.h>

#include <cstdlib>

#include "Flow/MainApp.h"
#include "Velmora/System/Platform.h"

namespace
{
long long s_FrameStart = 0;

long long NowMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int BlocksUnderVirtualClock()
{
    static int const blocks = [] {
        char const* text = std::getenv("VELMORA_ANALYSIS_BLOCKS");
        int const n = text && *text ? std::atoi(text) : FrameBudget::VirtualClockBlocks;
        return n >= MainApp::ConvertBlocksPerFrame && n <= FrameBudget::VirtualClockBlocks
                   ? n
                   : FrameBudget::VirtualClockBlocks;
    }();
    return blocks;
}
} // namespace

void FrameBudget::StartFrame()
{
    s_FrameStart = NowMicroseconds();
}

bool FrameBudget::HasTimeForMore(int done)
{
    if (Velmora::Platform::IsClockVirtual())
        return done < BlocksUnderVirtualClock();
    return NowMicroseconds() - s_FrameStart < BudgetMicroseconds;
}
#else
void FrameBudget::StartFrame() {}

bool FrameBudget::HasTimeForMore(int done)
{
    (void)done;
    return false;
}
#endif
