#include "Velmora/Memory/Memory.h"

#include <cstdint>
#include <cstdlib>

#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
MemoryCounters s_Counters = {0, 0, 0, 0};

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
    s_Counters.m_Bytes += BlockHeaderSize + static_cast<std::size_t>(bytes);
    ++s_Counters.m_Blocks;
    if (s_Counters.m_Bytes > s_Counters.m_PeakBytes)
        s_Counters.m_PeakBytes = s_Counters.m_Bytes;
    if (s_Counters.m_Blocks > s_Counters.m_PeakBlocks)
        s_Counters.m_PeakBlocks = s_Counters.m_Blocks;
    return block + BlockHeaderSize;
}

// The block's size follows from its header: one object of the type's size,
// or as many elements as the header counts.
void FreeBlock(void* p, bool isArray)
{
    if (!p)
        return;
    BlockHeader const* header = GetBlockHeader(p);
    std::size_t const size = static_cast<std::size_t>(header->m_TypeInfo->m_TypeSize);
    s_Counters.m_Bytes -= BlockHeaderSize + (isArray ? static_cast<std::size_t>(header->m_Count) * size : size);
    --s_Counters.m_Blocks;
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

// The placement forms run when a constructor throws: the block is released
// as it was made.
void operator delete(void* p, TypeInfo const&) noexcept { FreeBlock(p, false); }
void operator delete[](void* p, int, TypeInfo const&) noexcept { FreeBlock(p, true); }
void operator delete(void* p, int, TypeInfo const&) noexcept { FreeBlock(p, true); }

namespace Velmora
{
void Delete1(void* p) { FreeBlock(p, false); }
void DeleteN(void* p) { FreeBlock(p, true); }

MemoryCounters GetMemoryCounters() { return s_Counters; }

void ResetMemoryPeaks()
{
    s_Counters.m_PeakBytes = s_Counters.m_Bytes;
    s_Counters.m_PeakBlocks = s_Counters.m_Blocks;
}

void LogMemoryCounters()
{
    Logger* log = Logger::Instance();
    if (!log)
        return;
    log->p("[D] ")
        .p("Memory: ")
        .p(static_cast<unsigned int>(s_Counters.m_Bytes))
        .p(" bytes in ")
        .p(static_cast<unsigned int>(s_Counters.m_Blocks))
        .p(" blocks in use, at most ")
        .p(static_cast<unsigned int>(s_Counters.m_PeakBytes))
        .p(" bytes in ")
        .p(static_cast<unsigned int>(s_Counters.m_PeakBlocks))
        .p(" blocks")
        .pLF();
}
} // namespace Velmora
