#pragma once
// The frames of a profiled run: for each frame the instructions each region
// executed in it, and the state of the program (a label) the frame belongs
// to; with the per-state figures the profiler reports.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Regions.h"

namespace ArmProfile
{
constexpr std::size_t RegionCount = static_cast<std::size_t>(Region::Count);
typedef std::array<std::uint64_t, RegionCount> RegionCounts;

// The value at the nearest rank: the smallest value that at least
// `percent` % of the values do not exceed (0 for no values).
std::uint64_t Percentile(std::vector<std::uint64_t> values, double percent);

class FrameLog
{
public:
    FrameLog();

    // The program entered a state: the frame under way and those after it
    // belong to it.
    void Enter(std::string const& label);
    // The frame under way ended; `totals` are the instructions of its thread
    // so far, by region.
    void EndFrame(RegionCounts const& totals);

    std::size_t GetFrameCount() const { return m_Frames.size(); }
    // The label index of the frame under way (the labels in order of first use).
    std::size_t GetCurrentLabel() const { return m_Current; }
    std::vector<std::string> const& GetLabels() const { return m_Labels; }

    struct Stats
    {
        std::string m_Label;
        std::size_t m_Frames = 0;  // all frames of the state
        std::size_t m_Entries = 0; // frames that entered it
        // Over the frames that did not enter it: game and engine, and all but the driver.
        std::uint64_t m_OwnMedian = 0, m_OwnP99 = 0, m_OwnMax = 0;
        std::uint64_t m_NonDriverMedian = 0, m_NonDriverP99 = 0, m_NonDriverMax = 0;
        RegionCounts m_Mean = {}; // per frame, by region, over the same frames
        // The most expensive frame that entered the state.
        std::uint64_t m_EntryOwn = 0, m_EntryNonDriver = 0;
        // From the start of the run to the end of the first frame of the state.
        std::size_t m_FirstFrame = 0; // counted from 1
        RegionCounts m_ToFirst = {};
    };
    std::vector<Stats> Summarise() const;

    // The report's tables.
    std::string Report() const;
    // One line per frame: number, label, whether it entered the label, the
    // regions' instructions.
    void WriteCsv(std::FILE* file) const;

private:
    struct Frame
    {
        std::size_t m_Label;
        bool m_Entered;
        RegionCounts m_Counts;
    };

    std::vector<std::string> m_Labels;
    std::size_t m_Current = 0;
    bool m_Entered = false;
    RegionCounts m_Last = {};
    std::vector<Frame> m_Frames;
};

std::uint64_t NonDriver(RegionCounts const& counts);
} // namespace ArmProfile
