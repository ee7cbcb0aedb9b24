// A stand-in GL ES driver for the loader tests: every entry point the engine
// imports, as an empty function under the entry point's symbol name. One
// variant hides glDeleteBuffers through its version script.
#include "Velmora/Render/Wiz/GLAPI.h"

#define TEST_DRIVER_ENTRY(name)                                                                              \
    extern "C" __attribute__((visibility("default"))) int TestDriver_##name() __asm__(#name);                \
    extern "C" int TestDriver_##name()                                                                       \
    {                                                                                                        \
        return 0;                                                                                            \
    }
VELMORA_GLAPI_ENTRY_POINTS(TEST_DRIVER_ENTRY)
