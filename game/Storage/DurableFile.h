#pragma once
// Files that must survive the console being switched off at any moment (track
// files, hiscore tables) are never written in place: the bytes go to a
// temporary file ".durable.<pid>.<n>.tmp" in the same folder (a name of its
// own length, whatever the file's), which is flushed, synced and renamed over
// the old file; the rename is synced too, and then the whole system. A save
// that fails or is cut off leaves the old file as it was. The temporary name
// begins with '.' and ends in ".tmp", so it is neither a song, nor a track
// file, nor a hiscore table, and the browser does not list it. The new file
// keeps the old one's permission bits; a path that is a symbolic link has the
// file it points to replaced, and stays a link.
#include <cstddef>
#include <string>

namespace DurableFile
{
enum Result
{
    Written = 0,
    CannotCreate = -1, // the temporary file could not be created
    CannotWrite = -2   // writing, syncing or renaming it failed
};

// Writes `size` bytes at `data` as the whole new content of `path`. Nothing is
// left behind on failure. Temporary files of the same path left by processes
// that no longer exist are removed first.
Result Write(std::string const& path, void const* data, std::size_t size);

// Removes the temporary files in the folder of `path` (".durable.<pid>.<n>.tmp",
// and "<path>.<pid>.tmp" as earlier versions named them) when the process
// whose id they give no longer exists (it was killed in the middle of a
// write). The files of running processes, this one included, stay. Returns how
// many files were removed.
int RemoveStaleTemporaries(std::string const& path);

// The process id a temporary file name ".durable.<pid>.<n>.tmp" gives, or 0
// when `name` is no such name.
long GetTemporaryOwner(std::string const& name);

// The folder that holds `path` ("." for a bare name).
std::string GetFolder(std::string const& path);
} // namespace DurableFile
