#pragma once
// The library's only way to the system: every device, mapping, sleep, clock read
// and exit goes through this table. It starts out with the real calls; tests swap
// in simulated devices. Not exported from the shared library.
#include <cstddef>
#include <sys/time.h>
#include <sys/types.h>

namespace DisplayPort
{
struct SystemCalls
{
    int (*Open)(const char* path, int flags);
    int (*Close)(int fd);
    int (*Ioctl)(int fd, unsigned long request, void* payload);
    void* (*Mmap)(void* hint, std::size_t length, int protection, int flags, int fd, off_t offset);
    int (*Munmap)(void* address, std::size_t length);
    int (*Usleep)(useconds_t microseconds);
    int (*GetTimeOfDay)(timeval* time);
    // Must not return: the real one ends the process.
    void (*Exit)(int status);
};

// The table in use, writable.
SystemCalls& GetSystemCalls();
// The real system calls.
const SystemCalls& GetDefaultSystemCalls();
void ResetSystemCalls();
} // namespace DisplayPort
