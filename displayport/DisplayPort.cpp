/*
 * Implements the system services the GL ES driver calls. GLESOAL_Initalize opens the frame buffer,
 * the 3D core device and physical memory, sends a rotation request, maps the register window and
 * two memory blocks, and reports their addresses in the caller's seven-word array. Showing a frame
 * fills the shared layer record rgbset and enables the layer through two frame-buffer requests;
 * GLESOAL_Finalize resends that same record with its enable word cleared before it releases the
 * mappings. Every device access goes through the swappable SystemCalls table, and the layer, wait
 * and finalize functions all use the fb_fd that initialisation opened.
 */
#include "displayport/DisplayPort.h"

#include "displayport/DisplayPortState.h"
#include "displayport/SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace DisplayPort
{
int fb_fd = -1;
int fd_dev = -1;
int fd_mem = -1;
void* p3DE = nullptr;
int len3DE = 0;
void* mem1 = nullptr;
void* mem2 = nullptr;
// Last layer record sent; GLESOAL_Finalize resends it with only word 8 changed, so it must still
// hold what ProgramLayer wrote.
std::int32_t rgbset[11] = {};
// Payload shared by the enable and status requests; each caller sets all three words before
// sending.
std::int32_t DevEnable[3] = {};

namespace
{
const int DeviceFlags = O_RDWR | O_SYNC;
const int MapProtection = PROT_READ | PROT_WRITE;
const int MapFlags = MAP_SHARED | MAP_LOCKED | MAP_POPULATE;
static_assert(MapFlags == 0xA001, "the 3D core's driver expects locked, pre-faulted shared mappings");

// Fills the layer record for the given frame buffer and shows it.
void ProgramLayer(std::uint32_t address)
{
    // Words 1, 4 and 5 take the address and the 240 x 320 window size; the other words are the
    // same for every frame.
    const std::int32_t layer[11] = {
        0, static_cast<std::int32_t>(address), 0, 0, WindowWidth, WindowHeight, 2, 4096, 1, 0, 1};
    for (int i = 0; i < 11; ++i)
    {
        rgbset[i] = layer[i];
    }
    SystemCalls& sys = GetSystemCalls();
    sys.Ioctl(fb_fd, DisplayLayerRequest, rgbset);
    // {0, 1, 1} turns the layer on; GLESOAL_Finalize sends {0, 0, 1} to take it down.
    DevEnable[0] = 0;
    DevEnable[1] = 1;
    DevEnable[2] = 1;
    sys.Ioctl(fb_fd, DisplayEnableRequest, DevEnable);
}

// Sends the same fixed payload both right after /dev/fb0 opens and again just before it closes.
void SendRotation()
{
    std::int32_t rotation[2] = {6, 0};
    GetSystemCalls().Ioctl(fb_fd, DisplayRotateRequest, rotation);
}

void* MapOrNull(void* hint, std::size_t length, int fd, std::uint32_t offset)
{
    void* address =
        GetSystemCalls().Mmap(hint, length, MapProtection, MapFlags, fd, static_cast<off_t>(offset));
    // MAP_FAILED becomes nullptr so that the failure checks and Unmap can test the pointer alone.
    return address == MAP_FAILED ? nullptr : address;
}

void Unmap(void*& address, std::size_t length)
{
    // A null address, left by a failed map or an earlier release, makes this a no-op.
    if (address)
    {
        GetSystemCalls().Munmap(address, length);
        address = nullptr;
    }
}

void CloseDevice(int& fd)
{
    if (fd >= 0)
    {
        GetSystemCalls().Close(fd);
        fd = -1;
    }
}
} // namespace
} // namespace DisplayPort

using namespace DisplayPort;

// C linkage comes from the declarations in DisplayPort.h.

int GLESOAL_Initalize(uintptr_t* memoryInfo)
{
    // Checked before any device is opened, so a missing array leaves nothing open.
    if (!memoryInfo)
    {
        std::fputs("error: GLESOAL_Initalize: no memory description given\n", stderr);
        return 0;
    }
    SystemCalls& sys = GetSystemCalls();

    fb_fd = sys.Open("/dev/fb0", O_RDWR);
    if (fb_fd < 0)
    {
        std::puts("error: failed to open /dev/fb0");
        // A failure must not look like success to whoever started the process.
        sys.Exit(-1);
        // Reached only if the installed Exit returns; the same holds for every return 0 below.
        return 0;
    }
    // The rotation goes to the frame buffer before the 3D devices are opened.
    SendRotation();

    // Two pages, e.g. 8192 bytes with 4096-byte pages; Unmap is later given this same length.
    len3DE = 2 * static_cast<int>(sysconf(_SC_PAGESIZE));

    fd_dev = sys.Open("/dev/ga3d", DeviceFlags);
    if (fd_dev < 0)
    {
        std::perror("open /dev/ga3d failed");
        sys.Exit(-1);
        return 0;
    }
    fd_mem = sys.Open("/dev/mem", DeviceFlags);
    if (fd_mem < 0)
    {
        std::perror("open /dev/mem failed");
        sys.Exit(-1);
        return 0;
    }

    // The register window comes from the /dev/ga3d descriptor, the two blocks below from /dev/mem.
    p3DE = MapOrNull(nullptr, static_cast<std::size_t>(len3DE), fd_dev, RegisterWindowOffset);
    if (!p3DE)
    {
        std::printf("mmap 0x%08x failed\n", RegisterWindowOffset);
        sys.Exit(-1);
        return 0;
    }
    // Without MAP_FIXED the hint is only a preference, so the kernel may place the block
    // elsewhere; the real address is what goes into memoryInfo.
    mem1 = MapOrNull(reinterpret_cast<void*>(Block1Hint), Block1Size, fd_mem, Block1Physical);
    if (!mem1)
    {
        // Releases what was mapped so far before exiting; a failure of mem2 below releases mem1 as
        // well.
        Unmap(p3DE, static_cast<std::size_t>(len3DE));
        std::printf("mmap 0x%08x failed\n", Block1Physical);
        sys.Exit(-1);
        return 0;
    }
    mem2 = MapOrNull(reinterpret_cast<void*>(Block2Hint), Block2Size, fd_mem, Block2Physical);
    if (!mem2)
    {
        Unmap(p3DE, static_cast<std::size_t>(len3DE));
        Unmap(mem1, Block1Size);
        std::printf("mmap 0x%08x failed\n", Block2Physical);
        sys.Exit(-1);
        return 0;
    }

    // Virtual addresses go to slots 0, 1 and 4, physical addresses to 2 and 5.
    memoryInfo[GLESOAL_MEMINFO_REGISTERS] = reinterpret_cast<uintptr_t>(p3DE);
    memoryInfo[GLESOAL_MEMINFO_BLOCK1] = reinterpret_cast<uintptr_t>(mem1);
    memoryInfo[GLESOAL_MEMINFO_BLOCK1_PHYSICAL] = Block1Physical;
    memoryInfo[GLESOAL_MEMINFO_BLOCK1_TAG] = 3;
    memoryInfo[GLESOAL_MEMINFO_BLOCK2] = reinterpret_cast<uintptr_t>(mem2);
    memoryInfo[GLESOAL_MEMINFO_BLOCK2_PHYSICAL] = Block2Physical;
    memoryInfo[GLESOAL_MEMINFO_BLOCK2_TAG] = 12;
    return 1;
}

void GLESOAL_Finalize(void)
{
    SystemCalls& sys = GetSystemCalls();
    // Only the layer's enable word changes; the rest goes out as last programmed.
    rgbset[8] = 0;
    sys.Ioctl(fb_fd, DisplayLayerRequest, rgbset);
    DevEnable[0] = 0;
    DevEnable[1] = 0;
    DevEnable[2] = 1;
    sys.Ioctl(fb_fd, DisplayEnableRequest, DevEnable);

    // Released regions and descriptors are forgotten, so that a second call
    // cannot unmap or close something the process has reused since.
    Unmap(p3DE, static_cast<std::size_t>(len3DE));
    Unmap(mem1, Block1Size);
    Unmap(mem2, Block2Size);
    CloseDevice(fd_mem);
    // Needs fb_fd, so it must come before fb_fd is closed on the next line.
    SendRotation();
    CloseDevice(fb_fd);
    // /dev/ga3d stays open: the 3D core's driver keeps its state for the process.
}

void GLESOAL_SetWindow(void* window) {}

void GLESOAL_GetWindowSize(int* width, int* height)
{
    if (width)
    {
        *width = WindowWidth;
    }
    if (height)
    {
        *height = WindowHeight;
    }
}

int GLESOAL_GetDisplayDirection(void)
{
    return 0;
}

void GLESOAL_Sleep(unsigned int milliseconds)
{
    SystemCalls& sys = GetSystemCalls();
    // Counted in 64 bits so that a long sleep does not wrap into a short one.
    std::uint64_t remaining = static_cast<std::uint64_t>(milliseconds) * 1000u;
    // Zero milliseconds still sleeps once, for one microsecond.
    if (remaining == 0)
    {
        sys.Usleep(1);
        return;
    }
    while (remaining > 0)
    {
        // Chunks of at most 0xFFFFFFFF microseconds: 5000 ms is one call of 5,000,000, while the
        // largest argument, 4294967295 ms, takes exactly 1000 calls.
        const std::uint64_t step = remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : remaining;
        sys.Usleep(static_cast<useconds_t>(step));
        remaining -= step;
    }
}

void GLESOAL_SetDisplayAddress(uint32_t address)
{
    ProgramLayer(address);
}

void GLESOAL_SwapBufferCallback(void)
{
    // Address 0 goes into the layer record and the layer stays enabled.
    ProgramLayer(0);
}

void GLESOAL_WaitForDisplayAddressPatched(void)
{
    SystemCalls& sys = GetSystemCalls();
    DevEnable[0] = 0;
    DevEnable[1] = 1;
    DevEnable[2] = 1;
    // Polls every 10 microseconds for as long as the status request returns anything but 0.
    while (sys.Ioctl(fb_fd, DisplayStatusRequest, DevEnable) != 0)
    {
        sys.Usleep(10);
    }
}

void OS_InitFakeOS(void) {}

void OS_GetWindowSize(void* window, int* width, int* height)
{
    // The window argument is not used.
    GLESOAL_GetWindowSize(width, height);
}

void OS_Sleep(unsigned int milliseconds)
{
    GLESOAL_Sleep(milliseconds);
}

uint32_t OS_GetTickCount(void)
{
    timeval now = {};
    // E.g. tv_sec 5 and tv_usec 250000 give 5 * 1000 + 250 = 5250.
    GetSystemCalls().GetTimeOfDay(&now);
    // Unsigned arithmetic: the count wraps at 32 bits like the console's.
    return static_cast<std::uint32_t>(now.tv_sec) * 1000u + static_cast<std::uint32_t>(now.tv_usec) / 1000u;
}

void* OS_CreateWindow(void)
{
    return std::malloc(16384);
}
