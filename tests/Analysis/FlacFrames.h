#pragma once
// The frames of a FLAC file as bytes, with their checksums: a byte changed
// inside a frame must keep the frame's checksums right, or libFLAC drops the
// frame before it decodes a sample of it (the fuzz target uses this, as the
// Ogg target keeps page checksums right).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FlacFrames
{
// CRC-8 of a frame header: polynomial 0x07, start 0.
inline std::uint8_t HeaderChecksum(std::uint8_t const* data, std::size_t size)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// CRC-16 of a whole frame: polynomial 0x8005, start 0.
inline std::uint16_t FrameChecksum(std::uint8_t const* data, std::size_t size)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

// Offset after the metadata blocks ("fLaC", then blocks until the one marked
// last), or 0 when the file does not start that way.
inline std::size_t AudioStart(std::vector<std::uint8_t> const& bytes)
{
    if (bytes.size() < 4 || bytes[0] != 'f' || bytes[1] != 'L' || bytes[2] != 'a' || bytes[3] != 'C')
        return 0;
    std::size_t offset = 4;
    while (offset + 4 <= bytes.size())
    {
        bool const last = (bytes[offset] & 0x80) != 0;
        offset += 4 + (static_cast<std::size_t>(bytes[offset + 1]) << 16 |
                       static_cast<std::size_t>(bytes[offset + 2]) << 8 | bytes[offset + 3]);
        if (last)
            return offset <= bytes.size() ? offset : 0;
    }
    return 0;
}

// Length of the frame header (without its CRC-8) that starts at 'offset', or
// 0 when no plausible one starts there.
inline std::size_t HeaderSize(std::vector<std::uint8_t> const& bytes, std::size_t offset)
{
    if (offset + 6 > bytes.size())
        return 0;
    std::uint8_t const* h = bytes.data() + offset;
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xF8)
        return 0;
    unsigned const blockCode = h[2] >> 4;
    unsigned const rateCode = h[2] & 0x0F;
    unsigned const channels = h[3] >> 4;
    if (blockCode == 0 || rateCode == 15 || channels > 10 || (h[3] & 1))
        return 0;
    std::size_t size = 4;
    // The frame or sample number, UTF-8 style: 1 to 7 bytes.
    unsigned char const first = h[4];
    std::size_t length;
    if ((first & 0x80) == 0)
        length = 1;
    else if ((first & 0xE0) == 0xC0)
        length = 2;
    else if ((first & 0xF0) == 0xE0)
        length = 3;
    else if ((first & 0xF8) == 0xF0)
        length = 4;
    else if ((first & 0xFC) == 0xF8)
        length = 5;
    else if ((first & 0xFE) == 0xFC)
        length = 6;
    else if (first == 0xFE)
        length = 7;
    else
        return 0;
    size += length;
    if (blockCode == 6)
        size += 1;
    else if (blockCode == 7)
        size += 2;
    if (rateCode == 12)
        size += 1;
    else if (rateCode == 13 || rateCode == 14)
        size += 2;
    return offset + size + 1 <= bytes.size() ? size : 0;
}

// Recomputes both checksums of every frame, each frame taken to run to the
// next plausible frame header (or the end of the file).
inline void FixChecksums(std::vector<std::uint8_t>& bytes)
{
    std::size_t const start = AudioStart(bytes);
    if (start == 0)
        return;
    std::vector<std::size_t> frames;
    for (std::size_t i = start; i + 1 < bytes.size(); ++i)
        if (HeaderSize(bytes, i) > 0)
            frames.push_back(i);
    for (std::size_t k = 0; k < frames.size(); ++k)
    {
        std::size_t const begin = frames[k];
        std::size_t const end = k + 1 < frames.size() ? frames[k + 1] : bytes.size();
        std::size_t const header = HeaderSize(bytes, begin);
        bytes[begin + header] = HeaderChecksum(bytes.data() + begin, header);
        if (end - begin >= header + 3)
        {
            std::uint16_t const crc = FrameChecksum(bytes.data() + begin, end - begin - 2);
            bytes[end - 2] = static_cast<std::uint8_t>(crc >> 8);
            bytes[end - 1] = static_cast<std::uint8_t>(crc);
        }
    }
}
} // namespace FlacFrames
