#pragma once
// How much work one frame can afford beyond the console's fixed share. The
// console analyses exactly its ten blocks per frame. A PC is much faster: in
// its host build the analysis goes on while the frame has used less than about
// 12 ms (measured on the real monotonic clock), except under the virtual
// clock, where a fixed number of blocks keeps scripted runs the same on every
// run and every machine: VirtualClockBlocks, or the number that
// VELMORA_ANALYSIS_BLOCKS sets (from ten, the console's, to VirtualClockBlocks),
// so that a scripted run can analyse at the console's pace when it is measured.
// The platform gives the numbers (Velmora::Platform::GetAnalysisBudget).
#include "Velmora/System/Platform.h"

class FrameBudget
{
public:
    static constexpr int VirtualClockBlocks = Velmora::Platform::VirtualClockAnalysisBlocks;
    static constexpr long BudgetMicroseconds = Velmora::Platform::AnalysisMicroseconds;

    // Called at the start of every frame's game step.
    static void StartFrame();
    // Whether one more block fits, `done` blocks into this frame.
    static bool HasTimeForMore(int done);
};
