#pragma once
// The console's register window: the microsecond timer and the CPU clock.
// Every sequence works on a base pointer handed in by the caller, so the same
// code drives the mapped /dev/mem window on the console and a plain buffer in
// the unit tests.

#include "Velmora/Memory/Memory.h"
#include "Velmora/Types.h"

namespace Velmora
{
class RegisterWindow
{
public:
    // Physical placement of the window and the registers used inside it.
    static constexpr U32 PhysicalAddress = 0xC0000000u;
    static constexpr U32 Length = 0x20000u;
    static constexpr U32 TimerCount = 0x1980u;
    static constexpr U32 TimerControl = 0x1988u;
    static constexpr U32 TimerSetup0 = 0x19C0u;
    static constexpr U32 TimerSetup1 = 0x19C4u;
    static constexpr U32 ClockSetting = 0xF004u;
    static constexpr U32 ClockUpdate = 0xF07Cu;

    // One register write, in the order it happened (for traces).
    struct Write
    {
        U32 m_Offset;
        U32 m_Value;
        bool operator==(Write const& other) const
        {
            return m_Offset == other.m_Offset && m_Value == other.m_Value;
        }
    };

    explicit RegisterWindow(void* base = nullptr) : m_Base(static_cast<volatile U8*>(base)), m_Trace(nullptr)
    {
    }

    void SetBase(void* base) { m_Base = static_cast<volatile U8*>(base); }
    void* GetBase() const { return const_cast<U8*>(m_Base); }
    bool IsOpen() const { return m_Base != nullptr; }

    // When set, every write is also appended to the trace.
    void SetTrace(Array<Write>* trace) { m_Trace = trace; }

    U32 Read(U32 offset) const { return *reinterpret_cast<volatile U32 const*>(m_Base + offset); }
    void Write32(U32 offset, U32 value)
    {
        if (m_Trace)
            m_Trace->push_back(Write{offset, value});
        *reinterpret_cast<volatile U32*>(m_Base + offset) = value;
    }

    // Programs the free-running microsecond timer.
    void StartTimer();
    // Stops the timer and clears its registers.
    void StopTimer();
    // Latches the count (control 0x4B) and reads it.
    U32 ReadTimer();
    // Writes the PLL setting for the clock in MHz and requests the update.
    void SetClockCPU(int mhz);

    // The value written to the clock setting register for a clock in MHz.
    static U32 ClockSettingFor(int mhz);

    // Opens /dev/mem and maps the window read/write, shared. On failure the
    // descriptor or the base stays as it was (-1 / null). Console only.
    static bool Map(int& fd, void*& base);
    static void Unmap(int& fd, void*& base);

private:
    volatile U8* m_Base;
    Array<Write>* m_Trace;
};
} // namespace Velmora
