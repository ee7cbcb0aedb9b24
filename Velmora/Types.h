#pragma once
// Fixed-width integer aliases used throughout the engine.
#include <cstdint>

namespace Velmora
{
typedef std::int8_t I8;
typedef std::uint8_t U8;
typedef std::int16_t I16;
typedef std::uint16_t U16;
typedef std::int32_t I32;
typedef std::uint32_t U32;
typedef std::int64_t I64;
typedef std::uint64_t U64;
typedef float F32;
} // namespace Velmora
