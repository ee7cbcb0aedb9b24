#pragma once
// Ogg pages of a song file as bytes: the page checksums, and the Vorbis
// identification header (channel count and sample rate) in the first page.
// Damaged songs are made from synthesised ones with these: a changed byte
// must keep its page's checksum right, or the Ogg layer drops the whole page
// before the decoder ever sees the change.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OggPages
{
constexpr std::size_t HeaderSize = 27; // "OggS" ... page segment count
constexpr std::size_t ChecksumOffset = 22;
constexpr std::size_t SegmentCountOffset = 26;

// The Ogg checksum: CRC-32, polynomial 0x04C11DB7, no reflection, start 0.
inline std::uint32_t Checksum(std::uint8_t const* data, std::size_t size)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Length of the whole page that starts at `offset` (header, segment table and
// body), or 0 when no complete page starts there.
inline std::size_t PageSize(std::uint8_t const* data, std::size_t size, std::size_t offset)
{
    if (size < HeaderSize || offset > size - HeaderSize)
        return 0;
    std::uint8_t const* page = data + offset;
    if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S')
        return 0;
    std::size_t const segments = page[SegmentCountOffset];
    std::size_t length = HeaderSize + segments;
    if (length > size - offset)
        return 0;
    for (std::size_t i = 0; i < segments; ++i)
        length += page[HeaderSize + i];
    return length <= size - offset ? length : 0;
}

// Recomputes the checksum of every complete page; bytes between pages and a
// page cut off at the end are left as they are. Returns the number of pages.
inline int FixChecksums(std::uint8_t* data, std::size_t size)
{
    int pages = 0;
    std::size_t offset = 0;
    while (offset < size)
    {
        std::size_t const length = PageSize(data, size, offset);
        if (length == 0)
        {
            ++offset;
            continue;
        }
        std::uint8_t* page = data + offset;
        for (std::size_t i = 0; i < 4; ++i)
            page[ChecksumOffset + i] = 0;
        std::uint32_t const crc = Checksum(page, length);
        for (std::size_t i = 0; i < 4; ++i)
            page[ChecksumOffset + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        ++pages;
        offset += length;
    }
    return pages;
}

inline int FixChecksums(std::vector<std::uint8_t>& bytes)
{
    return FixChecksums(bytes.data(), bytes.size());
}

// Rewrites the channel count and the sample rate of the Vorbis identification
// header (the first packet, alone on the first page) and fixes the checksums.
// False when the bytes do not start with such a page.
inline bool SetIdentification(std::vector<std::uint8_t>& bytes, std::uint8_t channels, std::uint32_t rate)
{
    std::size_t const length = PageSize(bytes.data(), bytes.size(), 0);
    if (length == 0)
        return false;
    std::size_t const body = HeaderSize + bytes[SegmentCountOffset];
    // Packet type 1, "vorbis", version (4 bytes), channels (1), rate (4).
    static char const tag[] = "\x01vorbis";
    if (length < body + 16)
        return false;
    for (std::size_t i = 0; i < 7; ++i)
    {
        if (bytes[body + i] != static_cast<std::uint8_t>(tag[i]))
            return false;
    }
    bytes[body + 11] = channels;
    for (std::size_t i = 0; i < 4; ++i)
        bytes[body + 12 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    FixChecksums(bytes);
    return true;
}
} // namespace OggPages
