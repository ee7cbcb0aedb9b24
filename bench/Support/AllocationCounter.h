#pragma once
// Counts the heap allocations a benchmark makes while g_Counting is on. The
// program's own malloc, calloc and realloc replace the C library's (which they
// call), so every allocation of the process passes here. Include in exactly
// one file of a benchmark program.
#include <cstddef>

extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
}

namespace AllocationCounter
{
inline bool g_Counting = false;
inline long g_Allocations = 0;

} // namespace AllocationCounter

extern "C" void* malloc(std::size_t size)
{
    if (AllocationCounter::g_Counting)
        ++AllocationCounter::g_Allocations;
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    if (AllocationCounter::g_Counting)
        ++AllocationCounter::g_Allocations;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    if (AllocationCounter::g_Counting)
        ++AllocationCounter::g_Allocations;
    return __libc_realloc(p, size);
}
