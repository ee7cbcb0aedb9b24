/*
 * Builds little-endian byte images for saving and reads the start of a file into memory.
 * ByteWriter appends each value's bytes to one array in call order. Save hands that array whole to
 * DurableFile::Write. ReadStart opens the file through RegularFile and reads it with plain POSIX
 * calls.
 */
#include "Storage/ByteFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Velmora/System/RegularFile.h"

using namespace Velmora;

void ByteWriter::PutU8(U8 value)
{
    m_Bytes.push_back(value);
}

void ByteWriter::PutU16(U16 value)
{
    // The low byte comes first, so 0x1234 is written as 0x34, 0x12.
    PutU8(static_cast<U8>(value));
    PutU8(static_cast<U8>(value >> 8));
}

void ByteWriter::PutU32(U32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        PutU8(static_cast<U8>(value >> shift));
}

void ByteWriter::PutI32(I32 value)
{
    // The cast keeps the two's-complement bits, so -1 is written as FF FF FF FF.
    PutU32(static_cast<U32>(value));
}

void ByteWriter::PutFloat(float value)
{
    U32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(bits);
}

void ByteWriter::PutBytes(void const* data, std::size_t size)
{
    U8 const* const bytes = static_cast<U8 const*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
}

DurableFile::Result ByteWriter::Save(std::string const& path) const
{
    return DurableFile::Write(path, m_Bytes.data(), m_Bytes.size());
}

bool ByteFile::ReadStart(std::string const& path, std::size_t limit, Array<U8>& bytes, long long& fileSize)
{
    bytes.clear();
    fileSize = 0;
    int const fd = RegularFile::Open(path);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) == 0)
        fileSize = static_cast<long long>(status.st_size);
    // A size of 0, as fstat gives for a FIFO or leaves when it fails, reads up to `limit` instead.
    std::size_t const wanted = fileSize > 0 && static_cast<unsigned long long>(fileSize) < limit
                                   ? static_cast<std::size_t>(fileSize)
                                   : limit;
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted)
    {
        ssize_t const n = ::read(fd, bytes.data() + got, wanted - got);
        // A read cut short by a signal is tried again; a return of 0 is the end of the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}
