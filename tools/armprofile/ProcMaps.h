#pragma once
// The mappings of a process as /proc/PID/maps lists them.
#include <cstdint>
#include <string>
#include <vector>

namespace ArmProfile
{
struct Mapping
{
    std::uint64_t m_Start = 0;
    std::uint64_t m_End = 0;
    std::uint64_t m_Offset = 0; // in the file
    bool m_Executable = false;
    bool m_Accessible = false; // readable, writable or executable
    std::string m_Path; // empty for anonymous memory; "[stack]" and the like as listed
};

// One mapping per well-formed line; others are skipped.
std::vector<Mapping> ParseMaps(std::string const& text);
// This process's mappings.
std::vector<Mapping> ReadOwnMaps();
} // namespace ArmProfile
