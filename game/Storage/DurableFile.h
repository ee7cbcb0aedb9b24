#pragma once
// Files that must survive the console being switched off at any moment (track
// files, hiscore tables) are never written in place: the bytes go to a
// temporary file "<path>.<pid>.tmp" in the same folder, which is flushed,
// synced and renamed over the old file; the rename is synced too, and then the
// whole system. A save that fails or is cut off leaves the old file as it was.
// The temporary name ends in ".tmp", so it is neither a song, nor a track file,
// nor a hiscore table.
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

// Removes "<path>.<digits>.tmp" in the folder of `path` when the process whose
// id the digits give no longer exists (it was killed in the middle of a
// write). The files of running processes, this one included, stay. Returns how
// many files were removed.
int RemoveStaleTemporaries(std::string const& path);

// The folder that holds `path` ("." for a bare name).
std::string GetFolder(std::string const& path);
} // namespace DurableFile
