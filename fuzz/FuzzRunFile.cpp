// Best runs (".run"): the reader on the bytes and on the file, and what a run
// that is taken must hold: lanes in -2 ... 2, times that never go backwards,
// scores of 0 and above, and the very bytes again when it is written back.
#include <cstring>

#include "Race/RunFile.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    BestRun run;
    bool const taken = RunFile::Decode(data, size, "fuzz", run);
    if (!taken)
    {
        if (!run.m_Lanes.empty() || !run.m_Scores.empty())
            __builtin_trap();
    }
    else
    {
        Fixed last(0);
        for (LaneMark const& mark : run.m_Lanes)
        {
            if (mark.m_Lane < -2 || mark.m_Lane > 2 || mark.m_Time < last)
                __builtin_trap();
            last = mark.m_Time;
        }
        last = Fixed(0);
        for (ScoreMark const& mark : run.m_Scores)
        {
            if (mark.m_Score < 0 || mark.m_Time < last)
                __builtin_trap();
            last = mark.m_Time;
        }
        Array<U8> const again = RunFile::Encode(run);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
            __builtin_trap();
    }
    // The file reader takes the same bytes the same way.
    std::string const path = Fuzz::WriteInput(data, size, ".run");
    BestRun read;
    if (RunFile::Read(path, read) != taken || read.m_Lanes.size() != run.m_Lanes.size() ||
        read.m_Scores.size() != run.m_Scores.size())
        __builtin_trap();
    return 0;
}
