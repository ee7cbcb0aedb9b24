#include "Storage/DurableFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

// A process id of ten digits at most, or 0 when `digits` gives none.
long ParseProcessId(std::string const& digits)
{
    // Ten digits hold every process id.
    if (digits.empty() || digits.size() > 10)
        return 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return 0;
    }
    long long const id = std::strtoll(digits.c_str(), nullptr, 10);
    return id > 0 && id <= INT_MAX ? static_cast<long>(id) : 0;
}

// The process id in "<base>.<digits>.tmp" (the name earlier versions gave the
// temporary of `base`), or 0 when `name` is not such a name.
long GetNamedTemporaryOwner(std::string const& name, std::string const& base)
{
    static std::string const suffix = ".tmp";
    std::string::size_type const first = base.size() + 1;
    if (name.size() <= first + suffix.size() || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    return ParseProcessId(name.substr(first, name.size() - suffix.size() - first));
}

// Follows `path` while it is a symbolic link: the file a write must replace.
// A link to nothing gives the path it points to, so the write creates it.
std::string GetWriteTarget(std::string path)
{
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char target[4096];
        ssize_t const length = ::readlink(path.c_str(), target, sizeof(target) - 1);
        if (length <= 0)
            return path;
        std::string const next(target, static_cast<std::size_t>(length));
        path = next[0] == '/' ? next : GetFolder(path) + "/" + next;
    }
    return path;
}

// Counts temporary names, so that two writes of one process never meet.
unsigned long g_Written = 0;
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

long GetTemporaryOwner(std::string const& name)
{
    static std::string const prefix = ".durable.";
    static std::string const suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    std::string const middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::string::size_type const dot = middle.find('.');
    if (dot == std::string::npos || dot + 1 >= middle.size() ||
        middle.find_first_not_of("0123456789", dot + 1) != std::string::npos || middle.size() - dot - 1 > 10)
        return 0;
    return ParseProcessId(middle.substr(0, dot));
}

int RemoveStaleTemporaries(std::string const& path)
{
    std::string const target = GetWriteTarget(path);
    std::string const folder = GetFolder(target);
    std::string const base = GetBaseName(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    long const self = static_cast<long>(::getpid());
    int removed = 0;
    while (dirent* entry = ::readdir(dir))
    {
        long owner = GetTemporaryOwner(entry->d_name);
        bool const named = owner == 0;
        if (named)
            owner = GetNamedTemporaryOwner(entry->d_name, base);
        if (owner == 0)
            continue;
        // This process makes no such names: one with its id was left by an
        // earlier process that had the same id.
        bool const leftOver = named && owner == self;
        // Only a process that is gone can no longer finish its write; a
        // process of another user answers EPERM and keeps its file.
        if (!leftOver && (owner == self || ::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH))
            continue;
        if (::unlink((folder + "/" + entry->d_name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

Result Write(std::string const& path, void const* data, std::size_t size)
{
    // A link stays a link: the file it points to is replaced.
    std::string const target = GetWriteTarget(path);
    RemoveStaleTemporaries(target);

    // The temporary's name does not grow with the file's: a name near the
    // system's limit would otherwise leave no room for it.
    std::string const prefix =
        GetFolder(target) + "/.durable." + std::to_string(static_cast<long>(::getpid())) + ".";
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = prefix + std::to_string(g_Written++ % 1000000000ul) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name left over by an earlier process with the same id is
        // worth another try.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return CannotCreate;

    // The file keeps its permission bits (the new one gets the usual ones).
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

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
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return CannotWrite;
    }

    int const folder = ::open(GetFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
