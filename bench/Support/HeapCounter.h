#pragma once
// Counts the bytes the process's C++ code holds through operator new (vectors,
// strings, the engine's arrays and everything else made with new), and their
// peak: the program's own global operator new and delete replace the C++
// library's, so every library's allocations with new pass here. The bytes
// are the C library's usable sizes of the blocks. Include in exactly one file
// of a benchmark program.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace HeapCounter
{
// Other threads (the audio thread, the GL driver's) allocate too.
inline std::atomic<std::size_t> g_Bytes{0};
inline std::atomic<std::size_t> g_Peak{0};

// Starts a new measure of the peak from what is held now.
inline void ResetPeak()
{
    g_Peak = g_Bytes.load();
}

inline void* Take(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    std::size_t const now = g_Bytes += malloc_usable_size(p);
    std::size_t peak = g_Peak.load(std::memory_order_relaxed);
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
    {
    }
    return p;
}

inline void Give(void* p) noexcept
{
    if (!p)
        return;
    g_Bytes -= malloc_usable_size(p);
    std::free(p);
}
} // namespace HeapCounter

void* operator new(std::size_t size)
{
    return HeapCounter::Take(size);
}
void* operator new[](std::size_t size)
{
    return HeapCounter::Take(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    try
    {
        return HeapCounter::Take(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    HeapCounter::Give(p);
}
void operator delete[](void* p) noexcept
{
    HeapCounter::Give(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    HeapCounter::Give(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    HeapCounter::Give(p);
}
void operator delete(void* p, std::nothrow_t const&) noexcept
{
    HeapCounter::Give(p);
}
void operator delete[](void* p, std::nothrow_t const&) noexcept
{
    HeapCounter::Give(p);
}
