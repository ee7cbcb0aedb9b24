#include "Storage/DurableFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace DurableFile
{
namespace
{
std::string GetBaseName(std::string const& path)
{
    std::string::size_type const slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id in "<base>.<digits>.tmp", or 0 when `name` is not such a name
// or the digits give no possible process id.
long GetTemporaryOwner(std::string const& name, std::string const& base)
{
    static std::string const suffix = ".tmp";
    std::string::size_type const first = base.size() + 1;
    if (name.size() <= first + suffix.size() || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    std::string const digits = name.substr(first, name.size() - suffix.size() - first);
    // Ten digits hold every process id.
    if (digits.size() > 10)
        return 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return 0;
    }
    long long const id = std::strtoll(digits.c_str(), nullptr, 10);
    return id > 0 && id <= INT_MAX ? static_cast<long>(id) : 0;
}
} // namespace

std::string GetFolder(std::string const& path)
{
    std::string::size_type const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

int RemoveStaleTemporaries(std::string const& path)
{
    std::string const folder = GetFolder(path);
    std::string const base = GetBaseName(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    long const self = static_cast<long>(::getpid());
    int removed = 0;
    while (dirent* entry = ::readdir(dir))
    {
        long const owner = GetTemporaryOwner(entry->d_name, base);
        if (owner == 0 || owner == self)
            continue;
        // Only a process that is gone can no longer finish its write; a
        // process of another user answers EPERM and keeps its file.
        if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlink((folder + "/" + entry->d_name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

Result Write(std::string const& path, void const* data, std::size_t size)
{
    RemoveStaleTemporaries(path);

    std::string const temporary = path + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
    {
        // Left over by an earlier process with the same id that was cut off.
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0)
        return CannotCreate;

    FILE* stream = ::fdopen(fd, "wb");
    if (!stream)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        return CannotCreate;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, stream) == size;
    ok = std::fflush(stream) == 0 && ok;
    ok = ::fsync(::fileno(stream)) == 0 && ok;
    ok = std::fclose(stream) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return CannotWrite;
    }

    int const folder = ::open(GetFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    // Everything else the game wrote goes to storage as well: the console may be
    // switched off at any moment.
    ::sync();
    return Written;
}
} // namespace DurableFile
