#pragma once
// Reads a file's bytes front to back, mapped into memory, and decodes its
// little-endian fields. A read that runs past the end yields zeros and sets
// the failure flag, which stays set: every read after it yields zeros too, so a
// reader may read a whole record and ask once whether all of it was there.
#include <cstddef>
#include <string>

#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/MemFile.h"
#include "Velmora/Types.h"

namespace Velmora
{
class ByteReader
{
public:
    // Nothing to read.
    ByteReader();
    // The `size` bytes at `data`, which stay where they are while the reader
    // reads them.
    ByteReader(void const* data, std::size_t size);

    // Maps the whole file and reads it from its first byte; false when the
    // file cannot be opened. A file that opens but cannot be mapped (an empty
    // one) reads as no bytes.
    bool Open(std::string const& path);

    std::size_t GetSize() const { return m_Size; }
    std::size_t GetBytesLeft() const { return m_Size - m_Position; }
    // A read ran past the end.
    bool IsFailed() const { return m_Failed; }

    U8 ReadU8();
    I8 ReadI8();
    U16 ReadU16();
    U32 ReadU32();
    I32 ReadI32();
    // An IEEE single from its four bytes.
    float ReadFloat();
    // Copies `size` bytes; false, with zeros in `out`, when fewer are left.
    bool ReadBytes(void* out, std::size_t size);
    // Up to `size` bytes as text; where the bytes end first, the text holds
    // the ones left and the reader has failed.
    std::string ReadText(std::size_t size);
    // Passes over `size` bytes; false when fewer are left.
    bool Skip(std::size_t size);

    // One field by its type, for records read field by field; false once the
    // reader has failed.
    bool Read(U8& value);
    bool Read(I8& value);
    bool Read(U16& value);
    bool Read(U32& value);
    bool Read(I32& value);
    bool Read(float& value);
    template<class T, std::size_t N>
    bool Read(T (&values)[N])
    {
        for (T& value : values)
            Read(value);
        return !m_Failed;
    }

private:
    // The next `size` bytes, or null (and the reader failed, with nothing
    // left) when fewer are there.
    U8 const* Take(std::size_t size);

    // Holds the mapping that m_Data points into, when the reader opened a file.
    Ptr<MemFile> m_File;
    U8 const* m_Data;
    std::size_t m_Size;
    std::size_t m_Position;
    bool m_Failed;
};
} // namespace Velmora
