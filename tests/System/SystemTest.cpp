/*
 * Drives RegisterWindow against a plain word buffer whose writes are traced, then checks System
 * start-up, shutdown, CPU clock bookkeeping and the 32-bit microsecond timer through a per-test
 * log file. The fake window records every write as an offset and value pair, so tests compare both
 * the write order and the final buffer contents. SystemTest opens a fresh log for each test and
 * always calls System::Exit in TearDown, so each test can assert that Data starts out null. On
 * host builds the virtual clock is checked frame by frame, including its wrap at 2^32.
 */
#include "Velmora/System/System.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Velmora/System/Logger.h"
#include "Velmora/System/Wiz/SystemWiz.h"
#include "tests/Support/ConsoleOnly.h"
#include "tests/Support/TestBasics.h"
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostClock.h"
#endif

using namespace Velmora;

namespace
{
typedef RegisterWindow::Write W;

// A plain buffer standing in for the mapped window, filled with a pattern so
// that stray writes show up.
struct FakeWindow
{
    // Every word starts as 0xA5A5A5A5 so any write shows up in CountChanged; a write of that same
    // value would go unseen.
    FakeWindow() : m_Words(RegisterWindow::Length / 4, 0xA5A5A5A5u), m_Window(m_Words.data())
    {
        m_Window.SetTrace(&m_Trace);
    }
    // Maps a byte offset to its word, so offsets must be multiples of 4 below Length.
    U32& At(U32 offset) { return m_Words[offset / 4]; }
    int CountChanged() const
    {
        int n = 0;
        for (U32 w : m_Words)
            n += w != 0xA5A5A5A5u;
        return n;
    }

    Array<U32> m_Words;
    Array<W> m_Trace;
    // Declared after m_Words, so the buffer already exists when the constructor passes
    // m_Words.data() to this window.
    RegisterWindow m_Window;
};

TEST(RegisterWindowTest, StartTimerProgramsSetupThenControl)
{
    FakeWindow fake;
    fake.m_Window.StartTimer();
    Array<W> expected = {{0x19C4, 0x922}, {0x19C0, 0x0C}, {0x1988, 0x6B}};
    EXPECT_EQ(fake.m_Trace, expected);
    EXPECT_EQ(fake.At(0x19C4), 0x922u);
    EXPECT_EQ(fake.At(0x19C0), 0x0Cu);
    EXPECT_EQ(fake.At(0x1988), 0x6Bu);
    // Exactly three changed words proves StartTimer touches nothing outside its three registers.
    EXPECT_EQ(fake.CountChanged(), 3);
}

TEST(RegisterWindowTest, StopTimerClearsInOrder)
{
    FakeWindow fake;
    fake.m_Window.StopTimer();
    Array<W> expected = {{0x19C0, 0x0C}, {0x1988, 0x23}, {0x1980, 0}, {0x19C0, 0}, {0x19C4, 0}};
    EXPECT_EQ(fake.m_Trace, expected);
    EXPECT_EQ(fake.At(0x1988), 0x23u);
    EXPECT_EQ(fake.At(0x1980), 0u);
    EXPECT_EQ(fake.At(0x19C0), 0u);
    EXPECT_EQ(fake.At(0x19C4), 0u);
    // Five writes but only four changed words, because 0x19C0 is written twice and ends at 0.
    EXPECT_EQ(fake.CountChanged(), 4);
}

TEST(RegisterWindowTest, ReadTimerLatchesThenReadsCount)
{
    FakeWindow fake;
    fake.At(0x1980) = 0xFFFFFFF0u;
    EXPECT_EQ(fake.m_Window.ReadTimer(), 0xFFFFFFF0u);
    fake.At(0x1980) = 7u;
    EXPECT_EQ(fake.m_Window.ReadTimer(), 7u);
    // The trace holds only writes: each ReadTimer first writes 0x4B to 0x1988, then returns
    // whatever 0x1980 holds.
    Array<W> expected = {{0x1988, 0x4B}, {0x1988, 0x4B}};
    EXPECT_EQ(fake.m_Trace, expected);
}

TEST(RegisterWindowTest, SetClockCPUWritesSettingThenUpdateBit)
{
    struct Case
    {
        int m_MHz;
        U32 m_Setting;
    };
    // Following the rule in the comment below, 533 * 9 / 27 = 177 = 0xB1, which is shifted left 8
    // onto 0x240000 to give 0x24B100.
    const Case cases[] = {
        {533, 0x24B100u},
        {200, 0x244200u},
        {0, 0x240000u},
        {27, 0x240900u},
        // 4000 * 9 / 27 = 1333 = 0x535, only ten bits kept.
        {4000, 0x253500u},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_MHz);
        FakeWindow fake;
        // The prefilled value shows that 0xF07C is read, modified and written back: bit 0x8000 is
        // set and the other bits are kept.
        fake.At(0xF07C) = 0x12340001u;
        fake.m_Window.SetClockCPU(c.m_MHz);
        EXPECT_EQ(RegisterWindow::ClockSettingFor(c.m_MHz), c.m_Setting);
        Array<W> expected = {{0xF004, c.m_Setting}, {0xF07C, 0x12348001u}};
        EXPECT_EQ(fake.m_Trace, expected);
        EXPECT_EQ(fake.At(0xF004), c.m_Setting);
        EXPECT_EQ(fake.At(0xF07C), 0x12348001u);
    }
}

// Compares doubles bit for bit so that any rounding change in the tick factors fails; memcpy
// avoids type punning through pointers.
U64 Bits(double value)
{
    U64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VELMORA_SKIP_OFF_THE_CONSOLE();
        Logger::Init(m_LogPath.c_str());
    }
    void TearDown() override
    {
        // Runs even when a test fails midway, so the next test still starts with Data null.
        System::Exit();
        Logger::Exit();
    }
    // The log lines written so far, without the banner.
    std::string Log()
    {
        // The logger is closed so the file can be read in full, then reopened on a separate file
        // so later lines are not mixed into the text already returned.
        Logger::Exit();
        std::string text = TestSupport::ReadText(m_LogPath);
        Logger::Init((m_LogPath + ".more").c_str());
        return text.size() >= 49 ? text.substr(49) : text;
    }

    TestSupport::TempDir m_Dir;
    std::string const m_LogPath = m_Dir.File("system.log");
    TestSupport::EnvSetting m_Clock{"VELMORA_VIRTUAL_CLOCK", nullptr};
};

TEST_F(SystemTest, InitSetsStateAndTickFactors)
{
    ASSERT_EQ(System::Data, nullptr);
    EXPECT_TRUE(System::Init());
    ASSERT_NE(System::Data, nullptr);
    EXPECT_EQ(Bits(System::TicksToSeconds), 0x3EB0C6F7A0000000ull);
    EXPECT_EQ(Bits(System::TicksToMilliSeconds), 0x3F50624DE0000000ull);
    EXPECT_EQ(System::GetClockCPU(), -1);
#if defined(VELMORA_PLATFORM_HOST)
    // A host build never touches /dev/mem.
    EXPECT_EQ(System::Data->m_MemFD, -1);
    EXPECT_EQ(System::Data->m_Window, nullptr);
    EXPECT_EQ(System::Data->m_WindowCopy, nullptr);
#endif
    EXPECT_TRUE(System::Exit());
    EXPECT_EQ(System::Data, nullptr);
    // A second Exit with Data already null still reports success.
    EXPECT_TRUE(System::Exit());
    EXPECT_EQ(Log(), "[D] System::Init.\n");
}

TEST_F(SystemTest, SetClockCPULogsAndRecordsNegativeIgnored)
{
    ASSERT_TRUE(System::Init());
    // Negative values leave the recorded clock alone and write no log line; only 533 and 200
    // appear below.
    System::SetClockCPU(-1);
    EXPECT_EQ(System::GetClockCPU(), -1);
    System::SetClockCPU(533);
    EXPECT_EQ(System::GetClockCPU(), 533);
    System::SetClockCPU(-5);
    EXPECT_EQ(System::GetClockCPU(), 533);
    System::SetClockCPU(200);
    EXPECT_EQ(System::GetClockCPU(), 200);
    EXPECT_EQ(Log(), "[D] System::Init.\n[I] System::SetClockCPU:533\n[I] System::SetClockCPU:200\n");
    // Init starts over with an unknown clock.
    ASSERT_TRUE(System::Init());
    EXPECT_EQ(System::GetClockCPU(), -1);
}

TEST_F(SystemTest, TimerIsA32BitMicrosecondCounter)
{
    static_assert(std::is_same<decltype(System::GetSystemTimerTicks()), U32>::value, "32-bit ticks");
    ASSERT_TRUE(System::Init());
    U32 previous = System::GetSystemTimerTicks();
    for (int i = 0; i < 1000; ++i)
    {
        U32 now = System::GetSystemTimerTicks();
        // Differences are taken modulo 2^32, so a wrap is not a step back.
        ASSERT_LT(now - previous, 0x80000000u);
        previous = now;
    }
    U32 before = System::GetSystemTimerTicks();
    System::SleepMS(20);
    U32 slept = System::GetSystemTimerTicks() - before;
    EXPECT_GE(slept, 20000u);
    // 20 ms is 20000 ticks; the 5-second ceiling catches a timer running in the wrong unit.
    EXPECT_LT(slept, 5000000u);
    EXPECT_GE(slept * System::TicksToMilliSeconds, 19.99);
}

#if defined(VELMORA_PLATFORM_HOST)
TEST_F(SystemTest, VirtualClockAdvancesOneSixtiethPerFrame)
{
    TestSupport::EnvSetting clock("VELMORA_VIRTUAL_CLOCK", "1");
    ASSERT_TRUE(System::Init());
    EXPECT_TRUE(HostClock::IsVirtual());
    EXPECT_EQ(System::GetSystemTimerTicks(), 0u);
    // Sleeping does not advance the virtual clock; only AdvanceFrame does.
    System::SleepMS(5);
    EXPECT_EQ(System::GetSystemTimerTicks(), 0u);

    HostClock::AdvanceFrame();
    EXPECT_EQ(System::GetSystemTimerTicks(), 16667u);
    HostClock::AdvanceFrame();
    // The ticks come from the frame count, not from adding a rounded step: two frames are 33333.3
    // us, rounding to 33333 rather than 2 * 16667.
    EXPECT_EQ(System::GetSystemTimerTicks(), 33333u);
    for (int i = 2; i < 60; ++i)
        HostClock::AdvanceFrame();
    EXPECT_EQ(System::GetSystemTimerTicks(), 1000000u);
    for (int i = 0; i < 60 * 59; ++i)
        HostClock::AdvanceFrame();
    EXPECT_EQ(System::GetSystemTimerTicks(), 60000000u);

    // Init starts the virtual clock over.
    ASSERT_TRUE(System::Init());
    EXPECT_EQ(System::GetSystemTimerTicks(), 0u);
}

TEST_F(SystemTest, VirtualClockWrapsAt32Bits)
{
    // Switched on directly, without Init, and switched off at the end so later tests use the real
    // clock.
    HostClock::SetVirtual(true);
    // Frame 257698 is 4294966667 us; frame 257699 is 2^32 + 16037 us.
    for (int i = 0; i < 257698; ++i)
        HostClock::AdvanceFrame();
    U32 last = HostClock::GetTicks();
    EXPECT_EQ(last, 4294966667u);
    HostClock::AdvanceFrame();
    U32 wrapped = HostClock::GetTicks();
    EXPECT_EQ(wrapped, 16037u);
    // Across the wrap the modulo-2^32 difference is still one frame of 16666 us.
    EXPECT_EQ(wrapped - last, 16666u);
    HostClock::SetVirtual(false);
}

TEST_F(SystemTest, RealClockUnlessVariableIsOne)
{
    // Any value other than "1" keeps the real clock.
    TestSupport::EnvSetting clock("VELMORA_VIRTUAL_CLOCK", "0");
    ASSERT_TRUE(System::Init());
    EXPECT_FALSE(HostClock::IsVirtual());
    U32 before = System::GetSystemTimerTicks();
    HostClock::AdvanceFrame(); // no effect on the real clock
    System::SleepMS(2);
    EXPECT_GE(System::GetSystemTimerTicks() - before, 2000u);
}
#endif
} // namespace
