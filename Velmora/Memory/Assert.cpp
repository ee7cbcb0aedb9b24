/*
 * Reports a failed VELMORA_ASSERT as one "[E] file(line)expression" line, through the logger if
 * there is one or stderr otherwise, then aborts.
 */
#include "Velmora/Memory/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "Velmora/System/Logger.h"

namespace Velmora
{
void Assert(char const* expression, char const* file, int line)
{
    Logger* log = Logger::Instance();
    if (log)
    {
        log->p("[E] ").p(file).p("(").p(line).p(")").p(expression).pLF();
        log->Exit(); // flushes the line before the process ends
    }
    else
    {
        std::fprintf(stderr, "[E] %s(%d)%s\n", file, line, expression);
    }
    std::abort();
}
} // namespace Velmora
