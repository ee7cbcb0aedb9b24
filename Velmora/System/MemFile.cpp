#include "Velmora/System/MemFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Velmora/Memory/Memory.h"
#include "Velmora/System/RegularFile.h"

namespace Velmora
{
MemFile* MemFile::Create()
{
    return NewObject<MemFileWiz>();
}

MemFileWiz::~MemFileWiz()
{
    Release();
}

void MemFileWiz::Release()
{
    if (m_Data)
        munmap(m_Data, m_Size);
    m_Data = nullptr;
    if (m_FD >= 0)
        close(m_FD);
    m_FD = -1;
    m_Size = 0;
}

void* MemFileWiz::Map(std::string path)
{
    // A second Map replaces the first view instead of leaking it.
    Release();
    m_FD = RegularFile::Open(path);
    if (m_FD < 0)
    {
        m_FD = -1;
        return nullptr;
    }
    // Only regular files have a size worth mapping; the size must fit the
    // 32-bit field.
    struct stat info;
    if (fstat(m_FD, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    off_t end = lseek(m_FD, 0, SEEK_END);
    if (end <= 0 || static_cast<U64>(end) > 0xFFFFFFFFu)
        return nullptr;
    m_Size = static_cast<U32>(end);
    void* data = mmap(nullptr, m_Size, PROT_READ, MAP_PRIVATE, m_FD, 0);
    if (data == MAP_FAILED)
        return nullptr;
    m_Data = data;
    return m_Data;
}
} // namespace Velmora
