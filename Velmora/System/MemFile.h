#pragma once
// A read-only view of a whole file, mapped into memory. Allocated through the
// engine's typed allocation and released through a Ptr (it is not an Object).
#include <string>

#include "Velmora/Types.h"

namespace Velmora
{
class MemFile
{
public:
    // A new platform file with nothing mapped.
    static MemFile* Create();

    // Maps the whole file; returns its first byte, or null when the file
    // cannot be opened, is empty or cannot be mapped.
    virtual void* Map(std::string path) = 0;
    // Size in bytes of the file last mapped (0 when none).
    virtual U32 Size() = 0;
    virtual ~MemFile() {}
};

class MemFileWiz : public MemFile
{
public:
    MemFileWiz() : m_FD(-1), m_Size(0), m_Data(nullptr) {}
    ~MemFileWiz() override;

    void* Map(std::string path) override;
    U32 Size() override { return m_Size; }

private:
    void Release();

    int m_FD;
    U32 m_Size;
    void* m_Data;
};
} // namespace Velmora
