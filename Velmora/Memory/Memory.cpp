#include "Velmora/Memory/Memory.h"

#include <cstdint>
#include <cstdlib>

using namespace Velmora;

namespace
{
// Sizes are counted in 64 bits: on the console size_t has 32, and a block
// that cannot be addressed is an exhausted heap, not a smaller block.
void* AllocateBlock(U64 bytes, TypeInfo const& ti, I32 count)
{
    char* block = nullptr;
    if (bytes <= SIZE_MAX - BlockHeaderSize)
        block = static_cast<char*>(std::malloc(BlockHeaderSize + static_cast<std::size_t>(bytes)));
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
    return AllocateBlock(static_cast<U64>(ti.m_TypeSize), ti, 0);
}

void* operator new[](std::size_t size, int count, TypeInfo const& ti)
{
    // A negative count or size asks for more than any heap holds.
    U64 elements = ~U64(0);
    if (count >= 0 && ti.m_TypeSize >= 0)
        elements = static_cast<U64>(count) * static_cast<U64>(ti.m_TypeSize);
    char* objects = static_cast<char*>(AllocateBlock(elements, ti, count));
    // A request larger than the elements leaves room for an array cookie in
    // front of them; the elements still start right after the header.
    return objects + static_cast<std::size_t>(elements) - size;
}

void operator delete(void* p, TypeInfo const&) noexcept { FreeBlock(p); }
void operator delete[](void* p, int, TypeInfo const&) noexcept { FreeBlock(p); }
void operator delete(void* p, int, TypeInfo const&) noexcept { FreeBlock(p); }

namespace Velmora
{
void Delete1(void* p) { FreeBlock(p); }
void DeleteN(void* p) { FreeBlock(p); }
} // namespace Velmora
