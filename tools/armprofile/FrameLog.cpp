/*
 * Turns the running instruction totals of a profiled thread into per-frame counts grouped by
 * program state, then condenses them into report tables and a per-frame CSV. Enter names the state
 * for the frame under way. EndFrame subtracts the previous totals from the new ones to get that
 * frame's counts. Summarise walks the stored frames in order and builds one Stats per label. A
 * frame flagged as entering a state stays out of the percentiles and means and only feeds the
 * entry columns, so a state's one-off setup cost does not skew its steady figures. Report and
 * WriteCsv only read the log.
 */
#include "FrameLog.h"

#include <algorithm>
#include <cmath>

namespace ArmProfile
{
std::uint64_t Percentile(std::vector<std::uint64_t> values, double percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: with 4 values, 50 gives rank ceil(2.0) = 2, the second smallest; 99 gives
    // ceil(3.96) = 4, the largest; 0 gives rank 0, which falls to the first value.
    double const rank = std::ceil(percent / 100.0 * static_cast<double>(values.size()));
    std::size_t const index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    // The min keeps a percent above 100 on the last value.
    return values[std::min(index, values.size() - 1)];
}

// Sums every region except the GL driver; the report's all-drv and all-but-drv columns are this
// figure.
std::uint64_t NonDriver(RegionCounts const& counts)
{
    std::uint64_t sum = 0;
    for (std::size_t r = 0; r < RegionCount; ++r)
        if (r != static_cast<std::size_t>(Region::GLDriver))
            sum += counts[r];
    return sum;
}

// Label index 0 is the state that frames belong to before any Enter call.
FrameLog::FrameLog() : m_Labels{"start"} {}

void FrameLog::Enter(std::string const& label)
{
    auto const known = std::find(m_Labels.begin(), m_Labels.end(), label);
    // The index is taken before push_back, so for a new label it equals the old size, which is
    // exactly where the label lands.
    m_Current = static_cast<std::size_t>(known - m_Labels.begin());
    if (known == m_Labels.end())
        m_Labels.push_back(label);
    // EndFrame clears this flag, so only the frame under way when Enter was called is marked as
    // entering; a second Enter in the same frame just moves that frame to the newer label.
    m_Entered = true;
}

void FrameLog::EndFrame(RegionCounts const& totals)
{
    Frame frame;
    frame.m_Label = m_Current;
    frame.m_Entered = m_Entered;
    // The totals are cumulative, so a frame's counts are the difference from the totals at the
    // previous EndFrame; the first frame is measured from zero.
    for (std::size_t r = 0; r < RegionCount; ++r)
        frame.m_Counts[r] = totals[r] - m_Last[r];
    m_Last = totals;
    m_Entered = false;
    m_Frames.push_back(frame);
}

std::vector<FrameLog::Stats> FrameLog::Summarise() const
{
    std::vector<Stats> all(m_Labels.size());
    std::vector<std::vector<std::uint64_t>> own(m_Labels.size()), nonDriver(m_Labels.size());
    std::vector<RegionCounts> sums(m_Labels.size(), RegionCounts{});
    // running adds up every frame in order whatever its label, so m_ToFirst gets the whole run's
    // counts up to and including a state's first frame.
    RegionCounts running = {};
    for (std::size_t i = 0; i < m_Frames.size(); ++i)
    {
        Frame const& f = m_Frames[i];
        Stats& s = all[f.m_Label];
        for (std::size_t r = 0; r < RegionCount; ++r)
            running[r] += f.m_Counts[r];
        ++s.m_Frames;
        // A zero m_FirstFrame means the state has not been seen yet; storing it counted from 1
        // keeps frame index 0 apart from that unset value.
        if (s.m_FirstFrame == 0)
        {
            s.m_FirstFrame = i + 1;
            s.m_ToFirst = running;
        }
        std::uint64_t const o = f.m_Counts[static_cast<std::size_t>(Region::GameEngine)];
        std::uint64_t const n = NonDriver(f.m_Counts);
        if (f.m_Entered)
        {
            ++s.m_Entries;
            // Only a strictly larger non-driver count replaces the kept entry frame, so among
            // equal ones the earliest stays, and its own count is taken from that same frame.
            if (n > s.m_EntryNonDriver)
            {
                s.m_EntryOwn = o;
                s.m_EntryNonDriver = n;
            }
            // Entry frames skip the steady lists and sums below.
            continue;
        }
        own[f.m_Label].push_back(o);
        nonDriver[f.m_Label].push_back(n);
        for (std::size_t r = 0; r < RegionCount; ++r)
            sums[f.m_Label][r] += f.m_Counts[r];
    }
    for (std::size_t l = 0; l < all.size(); ++l)
    {
        Stats& s = all[l];
        s.m_Label = m_Labels[l];
        s.m_OwnMedian = Percentile(own[l], 50);
        s.m_OwnP99 = Percentile(own[l], 99);
        s.m_OwnMax = Percentile(own[l], 100);
        s.m_NonDriverMedian = Percentile(nonDriver[l], 50);
        s.m_NonDriverP99 = Percentile(nonDriver[l], 99);
        s.m_NonDriverMax = Percentile(nonDriver[l], 100);
        // Means divide by the steady, non-entry frames only, and a state whose every frame was an
        // entry frame keeps zero means instead of dividing by zero; the division truncates, so a
        // sum of 7 over 2 frames gives 3.
        std::size_t const steady = own[l].size();
        for (std::size_t r = 0; r < RegionCount && steady > 0; ++r)
            s.m_Mean[r] = sums[l][r] / steady;
    }
    return all;
}

std::string FrameLog::Report() const
{
    std::vector<Stats> const all = Summarise();
    std::string text;
    char line[512];
    // Each row is formatted into the fixed 512-byte buffer, and snprintf cuts a longer line short
    // rather than write past it.
    std::snprintf(line, sizeof(line),
                  "Instructions per frame by state (the frame that enters a state apart; median, 99th percentile, "
                  "maximum):\n%-12s %7s %11s %11s %11s %11s %11s %11s %11s %11s\n",
                  "state", "frames", "own med", "own p99", "own max", "all-drv med", "all-drv p99", "all-drv max",
                  "entry own", "entry a-d");
    text += line;
    for (Stats const& s : all)
    {
        // A label has no frame when a later Enter moved the frame under way to another label
        // before it ended, as happens to "start" when the first state is entered during the first
        // frame.
        if (s.m_Frames == 0)
            continue;
        std::snprintf(line, sizeof(line), "%-12s %7zu %11llu %11llu %11llu %11llu %11llu %11llu %11llu %11llu\n",
                      s.m_Label.c_str(), s.m_Frames, static_cast<unsigned long long>(s.m_OwnMedian),
                      static_cast<unsigned long long>(s.m_OwnP99), static_cast<unsigned long long>(s.m_OwnMax),
                      static_cast<unsigned long long>(s.m_NonDriverMedian),
                      static_cast<unsigned long long>(s.m_NonDriverP99),
                      static_cast<unsigned long long>(s.m_NonDriverMax), static_cast<unsigned long long>(s.m_EntryOwn),
                      static_cast<unsigned long long>(s.m_EntryNonDriver));
        text += line;
    }

    text += "\nMean instructions per frame by region (the same frames):\n";
    std::snprintf(line, sizeof(line), "%-12s", "state");
    text += line;
    for (std::size_t r = 0; r < RegionCount; ++r)
    {
        std::snprintf(line, sizeof(line), " %12s", GetRegionName(static_cast<Region>(r)));
        text += line;
    }
    text += "\n";
    for (Stats const& s : all)
    {
        // A state whose every frame was an entry frame has no steady frames, so it has no means to
        // show.
        if (s.m_Frames == s.m_Entries)
            continue;
        std::snprintf(line, sizeof(line), "%-12s", s.m_Label.c_str());
        text += line;
        for (std::size_t r = 0; r < RegionCount; ++r)
        {
            std::snprintf(line, sizeof(line), " %12llu", static_cast<unsigned long long>(s.m_Mean[r]));
            text += line;
        }
        text += "\n";
    }

    text += "\nFrom the start to the end of the first frame of each state:\n";
    std::snprintf(line, sizeof(line), "%-12s %7s %14s %14s %14s\n", "state", "frame", "own", "all but drv", "all");
    text += line;
    for (Stats const& s : all)
    {
        if (s.m_Frames == 0)
            continue;
        std::uint64_t all_ = 0;
        // all_ is the total over every region, the driver included.
        for (std::uint64_t c : s.m_ToFirst)
            all_ += c;
        std::snprintf(line, sizeof(line), "%-12s %7zu %14llu %14llu %14llu\n", s.m_Label.c_str(), s.m_FirstFrame,
                      static_cast<unsigned long long>(s.m_ToFirst[static_cast<std::size_t>(Region::GameEngine)]),
                      static_cast<unsigned long long>(NonDriver(s.m_ToFirst)), static_cast<unsigned long long>(all_));
        text += line;
    }
    return text;
}

void FrameLog::WriteCsv(std::FILE* file) const
{
    // The header lists the regions in enum order, the same order each row writes m_Counts in.
    std::fprintf(file, "frame,state,entered");
    for (std::size_t r = 0; r < RegionCount; ++r)
        std::fprintf(file, ",%s", GetRegionName(static_cast<Region>(r)));
    std::fprintf(file, "\n");
    for (std::size_t i = 0; i < m_Frames.size(); ++i)
    {
        Frame const& f = m_Frames[i];
        // Frame numbers count from 1, matching m_FirstFrame in the report; entered is 1 only for
        // the frame that entered its state.
        std::fprintf(file, "%zu,%s,%d", i + 1, m_Labels[f.m_Label].c_str(), f.m_Entered ? 1 : 0);
        for (std::uint64_t c : f.m_Counts)
            std::fprintf(file, ",%llu", static_cast<unsigned long long>(c));
        std::fprintf(file, "\n");
    }
}
} // namespace ArmProfile
