#include "FrameLog.h"

#include <gtest/gtest.h>

using ArmProfile::FrameLog;
using ArmProfile::Percentile;
using ArmProfile::Region;
using ArmProfile::RegionCounts;

namespace
{
TEST(FrameLog, PercentilesTakeTheNearestRank)
{
    struct Case
    {
        std::vector<std::uint64_t> m_Values;
        double m_Percent;
        std::uint64_t m_Expected;
    };
    std::vector<std::uint64_t> hundred;
    for (std::uint64_t i = 100; i >= 1; --i)
        hundred.push_back(i);
    Case const cases[] = {
        {{}, 50, 0},
        {{7}, 50, 7},
        {{7}, 99, 7},
        {{3, 1, 2}, 50, 2},
        {{4, 1, 3, 2}, 50, 2}, // the lower of the two middle values
        {hundred, 50, 50},
        {hundred, 99, 99},
        {hundred, 100, 100},
        {hundred, 0, 1},
        {{5, 5, 5, 1000}, 99, 1000},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Percentile(c.m_Values, c.m_Percent), c.m_Expected) << c.m_Percent;
}

// Running totals of a thread: `own` in the program's region, `driver` in the driver's.
RegionCounts Totals(std::uint64_t own, std::uint64_t driver, std::uint64_t softFloat = 0)
{
    RegionCounts counts = {};
    counts[static_cast<std::size_t>(Region::GameEngine)] = own;
    counts[static_cast<std::size_t>(Region::GLDriver)] = driver;
    counts[static_cast<std::size_t>(Region::SoftFloat)] = softFloat;
    return counts;
}

TEST(FrameLog, FramesTakeTheDifferencesAndTheStateTheyEnteredOrContinued)
{
    FrameLog log;
    log.EndFrame(Totals(1000, 500));           // start: 1000 own
    log.Enter("Init");
    log.EndFrame(Totals(1500, 600));           // Init entered: 500 own, 100 driver
    log.Enter("Menu");
    log.EndFrame(Totals(4500, 700, 10));       // Menu entered: 3000 own, 10 soft-float
    for (std::uint64_t i = 1; i <= 4; ++i)     // four Menu frames of 100, 200, 300, 400 own
        log.EndFrame(Totals(4500 + 100 * i * (i + 1) / 2, 700 + 1000 * i, 10 + 2 * i));
    log.Enter("Play");
    log.Enter("Menu"); // a state left within the frame: the last one counts
    log.EndFrame(Totals(6000, 5000, 18));

    std::vector<FrameLog::Stats> const stats = log.Summarise();
    ASSERT_EQ(stats.size(), 4u);
    EXPECT_EQ(stats[0].m_Label, "start");
    EXPECT_EQ(stats[0].m_Frames, 1u);
    EXPECT_EQ(stats[0].m_OwnMedian, 1000u);

    FrameLog::Stats const& init = stats[1];
    EXPECT_EQ(init.m_Entries, 1u);
    EXPECT_EQ(init.m_EntryOwn, 500u);
    EXPECT_EQ(init.m_FirstFrame, 2u);
    EXPECT_EQ(init.m_ToFirst[static_cast<std::size_t>(Region::GameEngine)], 1500u);
    EXPECT_EQ(init.m_ToFirst[static_cast<std::size_t>(Region::GLDriver)], 600u);

    FrameLog::Stats const& menu = stats[2];
    EXPECT_EQ(menu.m_Label, "Menu");
    EXPECT_EQ(menu.m_Frames, 6u);
    EXPECT_EQ(menu.m_Entries, 2u);
    // The entering frames (3000 and 500 own) stay out of the figures of the steady frames.
    EXPECT_EQ(menu.m_OwnMedian, 200u);
    EXPECT_EQ(menu.m_OwnP99, 400u);
    EXPECT_EQ(menu.m_OwnMax, 400u);
    // All but the driver: own plus soft-float.
    EXPECT_EQ(menu.m_NonDriverMedian, 202u);
    EXPECT_EQ(menu.m_NonDriverMax, 402u);
    EXPECT_EQ(menu.m_Mean[static_cast<std::size_t>(Region::GameEngine)], 250u);
    EXPECT_EQ(menu.m_Mean[static_cast<std::size_t>(Region::GLDriver)], 1000u);
    EXPECT_EQ(menu.m_EntryOwn, 3000u);
    EXPECT_EQ(menu.m_EntryNonDriver, 3010u);
    EXPECT_EQ(menu.m_FirstFrame, 3u);
    EXPECT_EQ(menu.m_ToFirst[static_cast<std::size_t>(Region::GameEngine)], 4500u);

    // Entered only within another frame: no frame of its own.
    EXPECT_EQ(stats[3].m_Label, "Play");
    EXPECT_EQ(stats[3].m_Frames, 0u);

    std::string const report = log.Report();
    EXPECT_NE(report.find("Menu"), std::string::npos);
    EXPECT_EQ(report.find("Play"), std::string::npos) << report;
}

TEST(FrameLog, TheCsvHasALinePerFrame)
{
    FrameLog log;
    log.Enter("Race");
    log.EndFrame(Totals(10, 20));
    log.EndFrame(Totals(15, 20));
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    ASSERT_NE(file, nullptr);
    log.WriteCsv(file);
    std::fclose(file);
    std::string const csv(text, size);
    std::free(text);
    EXPECT_EQ(csv, "frame,state,entered,game+engine,soft-float,int helpers,C library,decoders,GL driver,rest\n"
                   "1,Race,1,10,0,0,0,0,20,0\n"
                   "2,Race,0,5,0,0,0,0,0,0\n");
}
} // namespace
