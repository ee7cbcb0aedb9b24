#pragma once
// The game's own little-endian files (track files, hiscore tables): written as
// a whole from a ByteWriter through DurableFile, read back through the
// engine's ByteReader over the bytes ReadStart took from the file.
#include <cstddef>
#include <string>

#include "Storage/DurableFile.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Types.h"

namespace ByteFile
{
// Reads at most `limit` bytes from the start of `path` into `bytes`, the file
// opened as RegularFile opens the player's files (anything but a regular file
// refused with its log line, a FIFO without waiting); `fileSize` gets the size
// of the whole file. A format whose reader never reads past `limit` bytes
// reads a file of any size the same way, and a damaged or foreign file never
// costs more memory than that. False when the file cannot be opened; a read
// error ends the bytes where it happened, as a short file.
bool ReadStart(std::string const& path, std::size_t limit, Velmora::Array<Velmora::U8>& bytes,
               long long& fileSize);
} // namespace ByteFile

// A file's bytes collected in order, 16- and 32-bit values little-endian.
class ByteWriter
{
public:
    void PutU8(Velmora::U8 value);
    void PutU16(Velmora::U16 value);
    void PutU32(Velmora::U32 value);
    void PutI32(Velmora::I32 value);
    // An IEEE single as its four bytes.
    void PutFloat(float value);
    void PutBytes(void const* data, std::size_t size);
    void PutText(std::string const& text) { PutBytes(text.data(), text.size()); }

    Velmora::Array<Velmora::U8> const& GetBytes() const { return m_Bytes; }
    // The bytes as the whole new content of `path`, crash-safe (DurableFile).
    DurableFile::Result Save(std::string const& path) const;

private:
    Velmora::Array<Velmora::U8> m_Bytes;
};
