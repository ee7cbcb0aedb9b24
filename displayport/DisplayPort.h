#pragma once
// libdisplayport: the services the console's GL ES driver needs from the system.
// The driver looks every function up by its plain C name, so these names, the
// "Initalize" spelling included, must never change. Neither the game nor the
// engine calls them.
#include <stdint.h>

#ifdef __cplusplus
#define DISPLAYPORT_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define DISPLAYPORT_EXPORT __attribute__((visibility("default")))
#endif

// The memory description GLESOAL_Initalize fills: seven words, one pointer wide
// (32 bits on the console), in this order.
enum
{
    GLESOAL_MEMINFO_REGISTERS = 0,       // mapped register window of the 3D core
    GLESOAL_MEMINFO_BLOCK1 = 1,          // mapped memory block 1
    GLESOAL_MEMINFO_BLOCK1_PHYSICAL = 2, // its physical address
    GLESOAL_MEMINFO_BLOCK1_TAG = 3,      // 3
    GLESOAL_MEMINFO_BLOCK2 = 4,          // mapped memory block 2
    GLESOAL_MEMINFO_BLOCK2_PHYSICAL = 5, // its physical address
    GLESOAL_MEMINFO_BLOCK2_TAG = 6,      // 12
    GLESOAL_MEMINFO_WORDS = 7
};

// Opens the devices, maps the register window and the two memory blocks and
// fills memoryInfo (GLESOAL_MEMINFO_WORDS words). Returns 1; a device that cannot
// be opened or mapped ends the process.
DISPLAYPORT_EXPORT int GLESOAL_Initalize(uintptr_t* memoryInfo);
// Takes the display layer down, releases the mappings, closes /dev/mem and /dev/fb0.
DISPLAYPORT_EXPORT void GLESOAL_Finalize(void);
DISPLAYPORT_EXPORT void GLESOAL_SetWindow(void* window);
// Always 240 x 320, the portrait panel.
DISPLAYPORT_EXPORT void GLESOAL_GetWindowSize(int* width, int* height);
DISPLAYPORT_EXPORT int GLESOAL_GetDisplayDirection(void);
DISPLAYPORT_EXPORT void GLESOAL_Sleep(unsigned int milliseconds);
// Shows the frame buffer at the given physical address.
DISPLAYPORT_EXPORT void GLESOAL_SetDisplayAddress(uint32_t address);
DISPLAYPORT_EXPORT void GLESOAL_SwapBufferCallback(void);
// Blocks until the display controller has taken the last address over.
DISPLAYPORT_EXPORT void GLESOAL_WaitForDisplayAddressPatched(void);

DISPLAYPORT_EXPORT void OS_InitFakeOS(void);
DISPLAYPORT_EXPORT void OS_GetWindowSize(void* window, int* width, int* height);
DISPLAYPORT_EXPORT void OS_Sleep(unsigned int milliseconds);
// Milliseconds of the wall clock, wrapping at 32 bits.
DISPLAYPORT_EXPORT uint32_t OS_GetTickCount(void);
// A 16384-byte native window block from malloc; the caller frees it.
DISPLAYPORT_EXPORT void* OS_CreateWindow(void);
