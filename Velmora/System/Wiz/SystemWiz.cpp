/*
 * Carries out the RegisterWindow sequences as fixed 32-bit writes at offsets from the caller's
 * base, and maps or unmaps the physical window through /dev/mem. Map and Unmap take the descriptor
 * and base by reference, and Unmap resets both to -1 and null whatever they held.
 */
#include "Velmora/System/Wiz/SystemWiz.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Velmora/System/Logger.h"

namespace Velmora
{
void RegisterWindow::StartTimer()
{
    Write32(TimerSetup1, 0x922u);
    Write32(TimerSetup0, 0x0Cu);
    Write32(TimerControl, 0x6Bu);
}

void RegisterWindow::StopTimer()
{
    Write32(TimerSetup0, 0x0Cu);
    Write32(TimerControl, 0x23u);
    Write32(TimerCount, 0u);
    Write32(TimerSetup0, 0u);
    Write32(TimerSetup1, 0u);
}

U32 RegisterWindow::ReadTimer()
{
    Write32(TimerControl, 0x4Bu);
    return Read(TimerCount);
}

U32 RegisterWindow::ClockSettingFor(int mhz)
{
    // 533 MHz gives m = 4797 / 27 = 177 (0xB1), so the value is 0x24B100.
    U32 m = static_cast<U32>(mhz) * 9u / 27u;
    return ((m & 0x3FFu) << 8) | 0x240000u;
}

void RegisterWindow::SetClockCPU(int mhz)
{
    Write32(ClockSetting, ClockSettingFor(mhz));
    // Bit 15 is ORed into the register's current contents, so its other bits are kept.
    Write32(ClockUpdate, Read(ClockUpdate) | 0x8000u);
}

bool RegisterWindow::Map(int& fd, void*& base)
{
    fd = open("/dev/mem", O_RDWR);
    if (fd < 0)
    {
        fd = -1;
        Logger::Instance()->p("[E] ").p("System::Init: /dev/mem open failed.").pLF();
        return false;
    }
    // The 64-bit offset keeps 0xC0000000 positive on a 32-bit system.
    void* window = mmap64(nullptr, Length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off64_t(PhysicalAddress));
    if (window == MAP_FAILED)
        return false;
    base = window;
    return true;
}

void RegisterWindow::Unmap(int& fd, void*& base)
{
    if (base)
        munmap(base, Length);
    base = nullptr;
    if (fd >= 0)
        close(fd);
    fd = -1;
}
} // namespace Velmora
