#pragma once
// In a console build System::Init maps the console's register window from
// /dev/mem and starts its timer. Tests that do so run only on the console,
// which says so with VELMORA_ON_CONSOLE=1; elsewhere (a PC running the ARM
// build under emulation) the same physical addresses belong to other devices,
// so those tests are skipped. In a host build they always run.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace TestSupport
{
inline bool IsOffTheConsole()
{
#if defined(VELMORA_PLATFORM_HOST)
    return false;
#else
    char const* console = std::getenv("VELMORA_ON_CONSOLE");
    return !(console && std::strcmp(console, "1") == 0);
#endif
}
} // namespace TestSupport

#define VELMORA_SKIP_OFF_THE_CONSOLE()                                                                       \
    if (TestSupport::IsOffTheConsole())                                                                      \
    GTEST_SKIP() << "console build off the console: System::Init would map /dev/mem "                        \
                    "(set VELMORA_ON_CONSOLE=1 on the console)"
