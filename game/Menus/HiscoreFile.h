#pragma once
// A song's hiscore file (song path + ".scr"), read and written for its
// HiscoreTable.
//
// The file, little-endian: version (int32, 1), then for each stored entry from
// the best down: score (int32, above 0), name length L (int32), L name bytes.
// Entries with a score of 0 or less are not stored.
#include <cstddef>
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Types.h"

struct HiscoreEntry
{
    std::string m_Name;
    Velmora::I32 m_Score;
};

namespace HiscoreFile
{
// Longest stored name read back; the game writes 20 bytes.
constexpr int MaxStoredNameLength = 64;

// Reads the stored entries over the first ones of `entries` (at most as many
// as it holds; the others keep what they hold). False (with a warning) when
// the file cannot be opened or has a version above 1; a short or damaged file
// gives the entries read before the damage (with a warning), and the count
// read is logged.
bool Read(std::string const& path, Velmora::Array<HiscoreEntry>& entries);
// Replaces the file with the entries down to the first without a score,
// crash-safe (the old file stays whole when the save fails). False (with an
// error line) when the file could not be written.
bool Write(std::string const& path, Velmora::Array<HiscoreEntry> const& entries);
} // namespace HiscoreFile
