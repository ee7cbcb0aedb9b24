#pragma once
// Little-endian byte builder for binary fixtures (scene and model files),
// shared by the import tests and the fuzz seed writer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TestFiles
{
class ByteWriter
{
public:
    ByteWriter& U8(unsigned v)
    {
        m_Bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    ByteWriter& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    ByteWriter& I32(std::int32_t v)
    {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        return U8(u & 0xFF).U8((u >> 8) & 0xFF).U8((u >> 16) & 0xFF).U8(u >> 24);
    }
    ByteWriter& F32(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return I32(static_cast<std::int32_t>(u));
    }
    ByteWriter& F32s(std::initializer_list<float> values)
    {
        for (float f : values)
            F32(f);
        return *this;
    }
    // Four characters as stored.
    ByteWriter& Tag(char const (&tag)[5]) { return Raw(tag, 4); }
    // A scene-file string: int32 length, then the bytes.
    ByteWriter& String(std::string const& s)
    {
        I32(static_cast<std::int32_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    // A fixed-size text field padded with zero bytes (longer text is cut).
    ByteWriter& Text(std::string const& s, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            U8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
        return *this;
    }
    ByteWriter& Raw(void const* data, std::size_t size)
    {
        unsigned char const* p = static_cast<unsigned char const*>(data);
        m_Bytes.insert(m_Bytes.end(), p, p + size);
        return *this;
    }
    ByteWriter& Append(ByteWriter const& other) { return Raw(other.m_Bytes.data(), other.m_Bytes.size()); }

    std::vector<unsigned char> const& Bytes() const { return m_Bytes; }
    std::size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<unsigned char> m_Bytes;
};
} // namespace TestFiles
