#pragma once
// The song clock of a race: the timer's microseconds since the music started,
// added up reading by reading as unsigned differences in 64 bits, so that
// neither the 32-bit timer's wrap nor a song of any length the track format
// holds can wrap it.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Types.h"

class RaceClock
{
public:
    // The clock reads 0 at these timer ticks.
    void Start(Velmora::U32 ticks);
    // Counts on to a timer reading; the span since the last reading is the
    // unsigned difference, whatever the timer did in between.
    void Advance(Velmora::U32 ticks);
    // Moves the clock on to `seconds` if it reads less; a clock already past
    // that point keeps its time.
    void MoveForwardTo(Velmora::Fixed seconds);

    // Seconds as the frame clock reads them: the microseconds scaled to 16.16
    // in integers, truncated, so that the song clock advances exactly as the
    // frames' delta times add up. Past the largest 16.16 value it stays there.
    Velmora::Fixed GetTime() const;
    // True once the clock is beyond what GetTime can show.
    bool IsBeyondRange() const;
    Velmora::U64 GetTicks() const { return m_Ticks; }
    // Whole milliseconds, for the read-out.
    Velmora::U64 GetMilliSeconds() const;

private:
    Velmora::U32 m_LastReading = 0;
    Velmora::U64 m_Ticks = 0;
};
