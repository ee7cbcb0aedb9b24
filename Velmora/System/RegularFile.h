#pragma once
// Opening the files a player puts on the memory card (songs, track files,
// hiscore tables) for reading. Anything there may be something else under a
// song's name: a FIFO, whose open would wait for a writer for ever, a device,
// a folder. The file is opened without waiting and refused, with a log line,
// unless it is a regular file.
#include <cstdio>
#include <string>

namespace Velmora
{
namespace RegularFile
{
// A descriptor of `path` opened read-only (blocking reads, closed on exec), or
// -1 when it cannot be opened or is no regular file ("[E] "<path>" is not a
// regular file." in the log for the latter).
int Open(std::string const& path);
// The same as a stream for reading; null when refused.
FILE* OpenStream(std::string const& path);
// True when `path` can be opened for reading and is a regular file (refused
// as Open refuses it); for code that hands the path on to a library.
bool CanRead(std::string const& path);
} // namespace RegularFile
} // namespace Velmora
