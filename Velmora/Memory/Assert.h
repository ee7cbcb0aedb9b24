#pragma once
// Fatal checks for programming errors: one "[E] " line, then abort().

namespace Velmora
{
[[noreturn]] void Assert(char const* expression, char const* file, int line);
} // namespace Velmora

#define VELMORA_ASSERT(expr) ((expr) ? (void)0 : ::Velmora::Assert(#expr, __FILE__, __LINE__))
