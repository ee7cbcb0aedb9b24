// The song clock: 64-bit sums of the timer's unsigned differences, read as
// 16.16 seconds the way the frame clock reads them.
#include <gtest/gtest.h>

#include "Race/RaceClock.h"
#include "Velmora/System/System.h"

using Velmora::Fixed;
using Velmora::U32;
using Velmora::U64;

namespace
{
Fixed Seconds(U64 ticks)
{
    return Fixed::FromRaw(static_cast<Velmora::I32>(ticks * 65536u / 1000000u));
}

class RaceClockTest : public ::testing::Test
{
protected:
    void SetUp() override { Velmora::System::Init(); }
};
} // namespace

TEST_F(RaceClockTest, CountsOnAcrossTheTimersWrapAndPastItsRange)
{
    struct Case
    {
        char const* m_What;
        U32 m_Start;
        U64 m_Ticks; // since the start, reached in readings 0.1 s apart
    } const cases[] = {
        {"a short race", 1000u, 90000000ull},
        {"the timer wraps during the race", 0xFFF00000u, 30000000ull},
        {"longer than 2^32 microseconds", 5u, 5000000000ull},
        {"the longest time a track file holds", 0x80000000u, 32767000000ull},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        RaceClock clock;
        clock.Start(c.m_Start);
        EXPECT_EQ(clock.GetTime(), Fixed(0));
        U64 done = 0;
        while (done < c.m_Ticks)
        {
            // The long cases jump in large readings: any difference below 2^32 counts in full.
            U64 const step = c.m_Ticks > 1000000000ull ? 1000000000ull : 100000ull;
            done = done + step > c.m_Ticks ? c.m_Ticks : done + step;
            clock.Advance(c.m_Start + static_cast<U32>(done));
        }
        EXPECT_EQ(clock.GetTicks(), c.m_Ticks);
        EXPECT_EQ(clock.GetTime(), Seconds(c.m_Ticks));
        EXPECT_FALSE(clock.IsBeyondRange());
        // Through the timer's factor for milliseconds (a float's 0.001): at most a few over.
        EXPECT_GE(clock.GetMilliSeconds(), c.m_Ticks / 1000u);
        EXPECT_LE(clock.GetMilliSeconds(), c.m_Ticks / 1000u + 2u);
    }
}

TEST_F(RaceClockTest, BeyondTheLargest16_16ValueItStaysThereAndSaysSo)
{
    RaceClock clock;
    clock.Start(0);
    U64 const edge = 32768ull * 1000000ull;
    for (U64 ticks = 0; ticks + 1000000000ull < edge; ticks += 1000000000ull)
        clock.Advance(static_cast<U32>(ticks + 1000000000ull));
    clock.Advance(static_cast<U32>(edge - 1));
    EXPECT_FALSE(clock.IsBeyondRange());
    EXPECT_EQ(clock.GetTime().GetRaw(), 0x7FFFFFFF);
    clock.Advance(static_cast<U32>(edge));
    EXPECT_TRUE(clock.IsBeyondRange());
    EXPECT_EQ(clock.GetTime().GetRaw(), 0x7FFFFFFF);
    clock.Advance(static_cast<U32>(edge + 3600000000ull));
    EXPECT_EQ(clock.GetTime().GetRaw(), 0x7FFFFFFF);
}

TEST_F(RaceClockTest, MovesForwardOnlyAndNeverBelowZero)
{
    struct Case
    {
        char const* m_What;
        U64 m_Ticks;       // the clock's reading
        Fixed m_Target;    // moved forward to
        U64 m_ExpectTicks; // afterwards
    } const cases[] = {
        {"before the target", 30000000ull, Fixed(198), 198000000ull},
        {"beyond 2^32 microseconds", 10000000ull, Fixed(4998), 4998000000ull},
        {"already past the target", 199500000ull, Fixed(198), 199500000ull},
        {"exactly at the target", 198000000ull, Fixed(198), 198000000ull},
        {"a negative target", 1000000ull, Fixed(-1), 1000000ull},
        {"a negative target at the start", 0ull, Fixed(-1), 0ull},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        RaceClock clock;
        clock.Start(7u);
        clock.Advance(7u + static_cast<U32>(c.m_Ticks));
        clock.MoveForwardTo(c.m_Target);
        // Seconds become ticks through the timer's factor (a float's 1e-6):
        // a few ticks over, the same 16.16 time.
        U64 const moved = clock.GetTicks();
        EXPECT_GE(moved, c.m_ExpectTicks);
        EXPECT_LE(moved, c.m_ExpectTicks + 100u);
        EXPECT_EQ(clock.GetTime(), Seconds(c.m_ExpectTicks));
        // The next reading counts on from there.
        clock.Advance(7u + static_cast<U32>(c.m_Ticks) + 16667u);
        EXPECT_EQ(clock.GetTicks(), moved + 16667u);
    }
}
