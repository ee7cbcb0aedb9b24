#include "Race/RaceClock.h"

#include "Velmora/System/System.h"

using namespace Velmora;

namespace
{
// 32768 s: from here on the 16.16 seconds no longer fit 31 bits.
U64 const TicksBeyondRange = 32768ull * 1000000ull;
} // namespace

void RaceClock::Start(U32 ticks)
{
    m_LastReading = ticks;
    m_Ticks = 0;
}

void RaceClock::Advance(U32 ticks)
{
    m_Ticks += static_cast<U32>(ticks - m_LastReading);
    m_LastReading = ticks;
}

void RaceClock::MoveForwardTo(Fixed seconds)
{
    double s = static_cast<double>(seconds.ToFloat());
    // A negative count of ticks has no meaning: the clock's start is as far back as it goes.
    if (s < 0.0)
        s = 0.0;
    U64 const ticks = static_cast<U64>(s / System::TicksToSeconds);
    if (ticks > m_Ticks)
        m_Ticks = ticks;
}

Fixed RaceClock::GetTime() const
{
    if (IsBeyondRange())
        return Fixed::FromRaw(0x7FFFFFFF);
    return Fixed::FromRaw(static_cast<I32>(m_Ticks * 65536u / 1000000u));
}

bool RaceClock::IsBeyondRange() const
{
    return m_Ticks >= TicksBeyondRange;
}

U64 RaceClock::GetMilliSeconds() const
{
    return static_cast<U64>(static_cast<double>(m_Ticks) * System::TicksToMilliSeconds);
}
