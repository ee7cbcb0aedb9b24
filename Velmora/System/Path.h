#pragma once
// Path splitting. '/' is the separator; a '\' counts only in a path that holds
// no '/' at all (file names written on another system).
#include <string>

namespace Velmora
{
// The text after the last separator; the whole input without one.
std::string ExtractFilename(std::string path);
// The text up to and including the last separator; the whole input without one.
std::string ExtractFilepath(std::string path);
// The file name without its last extension ("name.tar.gz" -> "name.tar").
std::string ExtractFilenameExt(std::string path);
} // namespace Velmora
