/*
 * Decides, block by block, whether the frame's analysis may go on: under a time budget, by the
 * monotonic clock against the start that StartFrame stamped, so StartFrame must run first each
 * frame; otherwise by counting blocks against the platform's number.
 */
#include "Flow/FrameBudget.h"

#include <time.h>

#include "Flow/MainApp.h"

static_assert(MainApp::ConvertBlocksPerFrame == Velmora::Platform::ConsoleAnalysisBlocks,
              "every frame analyses the console's blocks; the platform's budget is counted from them");

namespace
{
long long s_FrameStart = 0;

long long NowMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Only differences of this value are used, so the clock's origin does not matter.
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
} // namespace

void FrameBudget::StartFrame()
{
    // Only a budget in time needs the frame's start.
    if (Velmora::Platform::GetAnalysisBudget().m_Microseconds > 0)
        s_FrameStart = NowMicroseconds();
}

bool FrameBudget::HasTimeForMore(int done)
{
    Velmora::Platform::AnalysisBudget const budget = Velmora::Platform::GetAnalysisBudget();
    if (budget.m_Microseconds > 0)
        return NowMicroseconds() - s_FrameStart < budget.m_Microseconds;
    return done < budget.m_Blocks;
}
