/*
 * Splits paths with plain string searches; each function takes its argument by value and returns a
 * new string.
 */
#include "Velmora/System/Path.h"

#include <utility>

namespace Velmora
{
namespace
{
std::string::size_type FindLastSeparator(std::string const& path)
{
    // Any '/' wins, so "a\b/c" is split after the '/'.
    std::string::size_type pos = path.rfind('/');
    if (pos == std::string::npos)
        pos = path.rfind('\\');
    return pos;
}
} // namespace

std::string ExtractFilename(std::string path)
{
    std::string::size_type pos = FindLastSeparator(path);
    if (pos == std::string::npos)
        return path;
    return path.substr(pos + 1);
}

std::string ExtractFilepath(std::string path)
{
    std::string::size_type pos = FindLastSeparator(path);
    if (pos == std::string::npos)
        return path;
    return path.substr(0, pos + 1);
}

std::string ExtractFilenameExt(std::string path)
{
    std::string name = ExtractFilename(std::move(path));
    // The dot is searched for only in the file name, so a dot in a folder name is ignored; ".cfg"
    // comes back empty.
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return name.substr(0, dot);
}
} // namespace Velmora
