#include "Velmora/Import/ByteReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace Velmora
{
namespace
{
// Where an empty reader points, so that no arithmetic is done on null.
U8 const s_NoBytes = 0;
} // namespace

ByteReader::ByteReader() : m_Data(&s_NoBytes), m_Size(0), m_Position(0), m_Failed(false) {}

ByteReader::ByteReader(void const* data, std::size_t size)
    : m_Data(data ? static_cast<U8 const*>(data) : &s_NoBytes), m_Size(data ? size : 0), m_Position(0),
      m_Failed(false)
{
}

bool ByteReader::Open(std::string const& path)
{
    *this = ByteReader();
    Ptr<MemFile> file = MemFile::Create();
    void const* data = file->Map(path);
    if (!data)
    {
        // Nothing can be mapped from an empty file, yet it is there: the
        // readers then report a damaged header, not a missing file (a folder
        // too). Opened without waiting: a FIFO (refused by the mapping with
        // its log line) would wait for a writer for ever.
        int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status;
        bool const pipe = ::fstat(fd, &status) != 0 || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
        ::close(fd);
        return !pipe;
    }
    *this = ByteReader(data, file->Size());
    m_File = file;
    return true;
}

U8 const* ByteReader::Take(std::size_t size)
{
    if (m_Failed || size > m_Size - m_Position)
    {
        m_Failed = true;
        m_Position = m_Size;
        return nullptr;
    }
    U8 const* bytes = m_Data + m_Position;
    m_Position += size;
    return bytes;
}

U8 ByteReader::ReadU8()
{
    U8 const* p = Take(1);
    return p ? p[0] : 0;
}

I8 ByteReader::ReadI8()
{
    return static_cast<I8>(ReadU8());
}

U16 ByteReader::ReadU16()
{
    U8 const* p = Take(2);
    return p ? static_cast<U16>(p[0] | p[1] << 8) : 0;
}

U32 ByteReader::ReadU32()
{
    U8 const* p = Take(4);
    if (!p)
        return 0;
    return static_cast<U32>(p[0]) | static_cast<U32>(p[1]) << 8 | static_cast<U32>(p[2]) << 16 |
           static_cast<U32>(p[3]) << 24;
}

I32 ByteReader::ReadI32()
{
    return static_cast<I32>(ReadU32());
}

float ByteReader::ReadFloat()
{
    U32 const bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool ByteReader::ReadBytes(void* out, std::size_t size)
{
    U8 const* p = Take(size);
    if (!p)
    {
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, p, size);
    return true;
}

std::string ByteReader::ReadText(std::size_t size)
{
    std::size_t const n = size < GetBytesLeft() ? size : GetBytesLeft();
    U8 const* p = Take(n);
    std::string text = p ? std::string(reinterpret_cast<char const*>(p), n) : std::string();
    if (n < size)
        Take(size - n); // fails: the text ended early
    return text;
}

bool ByteReader::Skip(std::size_t size)
{
    return Take(size) != nullptr;
}

bool ByteReader::Read(U8& value)
{
    value = ReadU8();
    return !m_Failed;
}

bool ByteReader::Read(I8& value)
{
    value = ReadI8();
    return !m_Failed;
}

bool ByteReader::Read(U16& value)
{
    value = ReadU16();
    return !m_Failed;
}

bool ByteReader::Read(U32& value)
{
    value = ReadU32();
    return !m_Failed;
}

bool ByteReader::Read(I32& value)
{
    value = ReadI32();
    return !m_Failed;
}

bool ByteReader::Read(float& value)
{
    value = ReadFloat();
    return !m_Failed;
}
} // namespace Velmora
