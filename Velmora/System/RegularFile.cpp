#include "Velmora/System/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace RegularFile
{
int Open(std::string const& path)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
    int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        if (Logger* log = Logger::Instance())
            log->p("[E] ").p("\"").p(path).p("\" is not a regular file.").pLF();
        return -1;
    }
    // Reading a regular file never waits anyway; the flag goes so that the
    // descriptor behaves as any other.
    int const flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE* OpenStream(std::string const& path)
{
    int const fd = Open(path);
    if (fd < 0)
        return nullptr;
    FILE* stream = ::fdopen(fd, "rb");
    if (!stream)
        ::close(fd);
    return stream;
}

bool CanRead(std::string const& path)
{
    int const fd = Open(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
} // namespace RegularFile
} // namespace Velmora
