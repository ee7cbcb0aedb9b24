/*
 * Holds the display library's table of system call pointers: a constant table of the real calls
 * and a writable copy, s_Current, that GetSystemCalls hands out by reference. Tests overwrite
 * entries in that copy, and ResetSystemCalls copies the real table back over it.
 */
#include "displayport/SystemCalls.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace DisplayPort
{
namespace
{
// Wraps the variadic open so that it fits the table's fixed signature, as RealIoctl does for
// ioctl.
int RealOpen(const char* path, int flags)
{
    return ::open(path, flags);
}

int RealIoctl(int fd, unsigned long request, void* payload)
{
    return ::ioctl(fd, request, payload);
}

int RealGetTimeOfDay(timeval* time)
{
    return ::gettimeofday(time, nullptr);
}

void RealExit(int status)
{
    std::exit(status);
}

const SystemCalls s_Default = {RealOpen, ::close,  RealIoctl,        ::mmap,
                               ::munmap, ::usleep, RealGetTimeOfDay, RealExit};
SystemCalls s_Current = s_Default;
} // namespace

SystemCalls& GetSystemCalls()
{
    return s_Current;
}

const SystemCalls& GetDefaultSystemCalls()
{
    return s_Default;
}

void ResetSystemCalls()
{
    s_Current = s_Default;
}
} // namespace DisplayPort
