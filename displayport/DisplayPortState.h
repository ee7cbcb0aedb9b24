#pragma once
// The library's process-wide state and the device requests it sends. Internal:
// nothing here is exported from the shared library.
#include <cstdint>
#include <linux/ioctl.h>

namespace DisplayPort
{
// Write requests of the console's frame-buffer driver (type 'D').
const unsigned long DisplayLayerRequest = 0x402C444E;  // payload: rgbset
const unsigned long DisplayEnableRequest = 0x400C444D; // payload: DevEnable
const unsigned long DisplayStatusRequest = 0x400C4450; // payload: DevEnable {0, 1, 1}; 0 once patched
const unsigned long DisplayRotateRequest = 0x4008445A; // payload: two words, the first 6
static_assert(DisplayLayerRequest == _IOW('D', 0x4E, std::int32_t[11]), "layer request");
static_assert(DisplayEnableRequest == _IOW('D', 0x4D, std::int32_t[3]), "enable request");
static_assert(DisplayStatusRequest == _IOW('D', 0x50, std::int32_t[3]), "status request");
static_assert(DisplayRotateRequest == _IOW('D', 0x5A, std::int32_t[2]), "rotate request");

const int WindowWidth = 240;
const int WindowHeight = 320;

const std::uint32_t RegisterWindowOffset = 0xC001A000;
const std::uint32_t Block1Physical = 0x3000000;
const std::uint32_t Block1Size = 0x400000;
const std::uintptr_t Block1Hint = 0xB1000000;
const std::uint32_t Block2Physical = 0x3400000;
const std::uint32_t Block2Size = 0xC00000;
const std::uintptr_t Block2Hint = 0xB1400000;

extern int fb_fd;  // "/dev/fb0", -1 when closed
extern int fd_dev; // "/dev/ga3d", -1 when closed
extern int fd_mem; // "/dev/mem", -1 when closed
extern void* p3DE; // register window of the 3D core
extern int len3DE; // its length, two pages
extern void* mem1; // memory block 1
extern void* mem2; // memory block 2
extern std::int32_t rgbset[11];
extern std::int32_t DevEnable[3];
} // namespace DisplayPort
