#pragma once
// The importers read files by path, so every input is written to a scratch
// file of this process first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Velmora/System/Logger.h"

namespace Fuzz
{
// Quiet logging: the importers log every damaged field.
inline void Init()
{
    Velmora::Logger::Init("/dev/null");
}

// Writes the input to /tmp/velmora-fuzz-<pid><suffix> and returns that path.
inline std::string WriteInput(std::uint8_t const* data, std::size_t size, char const* suffix)
{
    static std::string const path = "/tmp/velmora-fuzz-" + std::to_string(getpid()) + suffix;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return path;
    if (size)
        std::fwrite(data, 1, size, fp);
    std::fclose(fp);
    return path;
}
} // namespace Fuzz
