#include "Velmora/Memory/Memory.h"

#include <cstdlib>

using namespace Velmora;

namespace
{
void* AllocateBlock(std::size_t bytes, TypeInfo const& ti, I32 count)
{
    char* block = static_cast<char*>(std::malloc(BlockHeaderSize + bytes));
    // The assertion texts are part of the log format: keep them unspaced.
    // clang-format off
    VELMORA_ASSERT(block!=0);
    // clang-format on
    BlockHeader* header = reinterpret_cast<BlockHeader*>(block + BlockHeaderSize - sizeof(BlockHeader));
    header->m_Marker = BlockMarker;
    header->m_RefCount = 0;
    header->m_TypeInfo = &ti;
    header->m_Count = count;
    return block + BlockHeaderSize;
}

void FreeBlock(void* p)
{
    if (p)
        std::free(static_cast<char*>(p) - BlockHeaderSize);
}
} // namespace

// The header struct sits right in front of the object; on a 64-bit host the
// padding lies before it, so the block starts BlockHeaderSize bytes before.
static_assert(BlockHeaderSize >= sizeof(BlockHeader), "header must fit");

void* operator new(std::size_t b, TypeInfo const& ti)
{
    // clang-format off
    VELMORA_ASSERT((I32)b==ti.m_TypeSize);
    // clang-format on
    return AllocateBlock(static_cast<std::size_t>(ti.m_TypeSize), ti, 0);
}

void* operator new[](std::size_t size, int count, TypeInfo const& ti)
{
    std::size_t elements = static_cast<std::size_t>(count) * static_cast<std::size_t>(ti.m_TypeSize);
    char* objects = static_cast<char*>(AllocateBlock(elements, ti, count));
    // A request larger than the elements leaves room for an array cookie in
    // front of them; the elements still start right after the header.
    return objects + elements - size;
}

void operator delete(void* p, TypeInfo const&) noexcept { FreeBlock(p); }
void operator delete[](void* p, int, TypeInfo const&) noexcept { FreeBlock(p); }
void operator delete(void* p, int, TypeInfo const&) noexcept { FreeBlock(p); }

namespace Velmora
{
void Delete1(void* p) { FreeBlock(p); }
void DeleteN(void* p) { FreeBlock(p); }
} // namespace Velmora
