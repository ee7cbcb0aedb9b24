#include "Velmora/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "Velmora/Memory/Ptr.h"

using namespace Velmora;

namespace
{
struct Plain
{
    int m_A = 1;
    double m_B = 2.0;
};

// Records the order in which elements are destroyed.
struct Tracked
{
    static int s_Next;
    static int s_Order[8];
    int m_Index = -1;
    ~Tracked()
    {
        if (m_Index >= 0)
            s_Order[s_Next++] = m_Index;
    }
};
int Tracked::s_Next = 0;
int Tracked::s_Order[8];

struct Throwing
{
    Throwing() { throw std::runtime_error("constructor failed"); }
};

TEST(MemoryTest, SingleObjectHeader)
{
    Plain* p = NewObject<Plain>();
    BlockHeader* header = GetBlockHeader(p);
    EXPECT_EQ(header->m_Marker, BlockMarker);
    EXPECT_EQ(header->m_Marker, 0xBABEB00Bu);
    EXPECT_EQ(header->m_RefCount, 0);
    EXPECT_EQ(header->m_TypeInfo, &TypeInfoT<Plain>::S_TypeInfo_1);
    EXPECT_EQ(header->m_Count, 0);
    EXPECT_EQ(TypeInfoT<Plain>::S_TypeInfo_1.m_TypeSize, static_cast<I32>(sizeof(Plain)));
    // The object follows the header, aligned for any type as malloc's blocks
    // are (16 bytes on x86-64, 8 on 32-bit ARM).
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
    EXPECT_LE(reinterpret_cast<char*>(header) + sizeof(BlockHeader), reinterpret_cast<char*>(p));
    EXPECT_EQ(p->m_A, 1);
    EXPECT_EQ(p->m_B, 2.0);
    Ptr<Plain> hold(p);
    EXPECT_EQ(GetRefCount(p), 1);
}

TEST(MemoryTest, ByteArrayHeaderCountAndRelease)
{
    for (int n : {1, 7, 320 * 240 * 4})
    {
        SCOPED_TRACE(n);
        unsigned char* bytes = NewByteArray(n);
        BlockHeader* header = GetBlockHeader(bytes);
        EXPECT_EQ(header->m_Marker, BlockMarker);
        EXPECT_EQ(header->m_RefCount, 0);
        EXPECT_EQ(header->m_Count, n);
        EXPECT_EQ(header->m_TypeInfo, &TypeInfoT<unsigned char>::S_TypeInfo_N);
        bytes[0] = 0x11;
        bytes[n - 1] = 0x22; // the whole range is usable
        Ptr<unsigned char> hold(bytes);
        Ptr<unsigned char> second(hold);
        EXPECT_EQ(GetRefCount(bytes), 2);
        second = nullptr;
        EXPECT_EQ(GetRefCount(bytes), 1);
        // Dropping the last Ptr frees the block (checked by the leak sanitizer).
    }
}

TEST(MemoryTest, ArrayWithRoomForACountStillStartsAfterHeader)
{
    TypeInfo const& ti = TypeInfoT<Plain>::S_TypeInfo_N;
    std::size_t elements = 3 * sizeof(Plain);
    // A request 8 bytes larger than the elements: the pointer moves back by 8.
    char* p = static_cast<char*>(operator new[](elements + 8, 3, ti));
    char* first = p + 8;
    BlockHeader* header = GetBlockHeader(first);
    EXPECT_EQ(header->m_Marker, BlockMarker);
    EXPECT_EQ(header->m_Count, 3);
    EXPECT_EQ(header->m_TypeInfo, &ti);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % alignof(std::max_align_t), 0u);
    DeleteN(first);
}

TEST(MemoryTest, DestructNDestroysLastToFirst)
{
    TypeInfo const& ti = TypeInfoT<Tracked>::S_TypeInfo_N;
    void* raw = operator new[](4 * sizeof(Tracked), 4, ti);
    Tracked* elements = static_cast<Tracked*>(raw);
    for (int i = 0; i < 4; ++i)
        (new (&elements[i]) Tracked())->m_Index = i;
    Tracked::s_Next = 0;
    {
        Ptr<Tracked> hold(elements);
    }
    ASSERT_EQ(Tracked::s_Next, 4);
    EXPECT_EQ(Tracked::s_Order[0], 3);
    EXPECT_EQ(Tracked::s_Order[1], 2);
    EXPECT_EQ(Tracked::s_Order[2], 1);
    EXPECT_EQ(Tracked::s_Order[3], 0);
}

TEST(MemoryTest, ThrowingConstructorFreesItsBlock)
{
    // The matching placement delete returns the block (the leak sanitizer
    // would report it otherwise).
    EXPECT_THROW(NewObject<Throwing>(), std::runtime_error);
}

// The counters follow every way a block is made and released, headers
// included, and the peaks keep the most there was until they are reset.
TEST(MemoryTest, CountersFollowBlocksInUseAndTheirPeak)
{
    MemoryCounters const before = GetMemoryCounters();
    ResetMemoryPeaks();
    std::size_t const plain = BlockHeaderSize + sizeof(Plain);
    std::size_t const bytes = BlockHeaderSize + 1000;
    {
        Ptr<Plain> a = NewObject<Plain>();
        Ptr<unsigned char> b = NewByteArray(1000);
        MemoryCounters const now = GetMemoryCounters();
        EXPECT_EQ(now.m_Bytes, before.m_Bytes + plain + bytes);
        EXPECT_EQ(now.m_Blocks, before.m_Blocks + 2);
        EXPECT_EQ(now.m_PeakBytes, now.m_Bytes);
        EXPECT_EQ(now.m_PeakBlocks, now.m_Blocks);
        a = nullptr;
        EXPECT_EQ(GetMemoryCounters().m_Bytes, before.m_Bytes + bytes);
        EXPECT_EQ(GetMemoryCounters().m_PeakBytes, before.m_Bytes + plain + bytes);
    }
    // An empty byte array is a header alone; an array made with room for a
    // count is counted by its elements.
    {
        Ptr<unsigned char> empty = NewByteArray(0);
        EXPECT_EQ(GetMemoryCounters().m_Bytes, before.m_Bytes + BlockHeaderSize);
    }
    char* p = static_cast<char*>(operator new[](3 * sizeof(Plain) + 8, 3, TypeInfoT<Plain>::S_TypeInfo_N));
    EXPECT_EQ(GetMemoryCounters().m_Bytes, before.m_Bytes + BlockHeaderSize + 3 * sizeof(Plain));
    DeleteN(p + 8);
    // A constructor that throws gives its block back.
    EXPECT_THROW(NewObject<Throwing>(), std::runtime_error);

    MemoryCounters const after = GetMemoryCounters();
    EXPECT_EQ(after.m_Bytes, before.m_Bytes);
    EXPECT_EQ(after.m_Blocks, before.m_Blocks);
    EXPECT_EQ(after.m_PeakBytes, before.m_Bytes + plain + bytes);
    EXPECT_EQ(after.m_PeakBlocks, before.m_Blocks + 2);
    ResetMemoryPeaks();
    EXPECT_EQ(GetMemoryCounters().m_PeakBytes, before.m_Bytes);
    EXPECT_EQ(GetMemoryCounters().m_PeakBlocks, before.m_Blocks);
}

TEST(MemoryDeathTest, SizeMismatchAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(operator new(sizeof(Plain) + 4, TypeInfoT<Plain>::S_TypeInfo_1),
                 "^\\[E\\] [^\n]*Memory[^\n]*\\([0-9]+\\)\\(I32\\)b==ti\\.m_TypeSize\n");
}

TEST(MemoryDeathTest, ExhaustedHeapAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Let a sanitizer's allocator answer null like malloc instead of reporting.
    setenv("ASAN_OPTIONS", "allocator_may_return_null=1", 1);
    static TypeInfo const huge = {0x7FFFFFFF, nullptr};
    EXPECT_DEATH(operator new[](std::size_t(0x7FFFFFFF) * 0x7FFFFFFF, 0x7FFFFFFF, huge),
                 "(^|\n)\\[E\\] [^\n]*Memory[^\n]*\\([0-9]+\\)block!=0\n");
}

// count x size is counted without wrapping: a product beyond what size_t can
// address (on a 32-bit target 0x10000 x 0x10001 would come out as 0x10000)
// is an exhausted heap, never a smaller block.
TEST(MemoryDeathTest, ArrayBeyondTheAddressSpaceAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ASAN_OPTIONS", "allocator_may_return_null=1", 1);
    struct Case
    {
        int m_Count;
        I32 m_TypeSize;
        bool m_Only32Bit; // a real (if large) request where size_t has 64 bits
    };
    Case const cases[] = {
        {-1, 1, false},
        {0x10000, 0x10001, true},
        {0x40000000, 4, true},
    };
    for (Case const& c : cases)
    {
        if (c.m_Only32Bit && sizeof(std::size_t) > 4)
            continue;
        SCOPED_TRACE(testing::Message() << c.m_Count << " x " << c.m_TypeSize);
        TypeInfo const ti = {c.m_TypeSize, nullptr};
        std::size_t const request =
            static_cast<std::size_t>(c.m_Count) * static_cast<std::size_t>(c.m_TypeSize);
        EXPECT_DEATH(operator new[](request, c.m_Count, ti),
                     "(^|\n)\\[E\\] [^\n]*Memory[^\n]*\\([0-9]+\\)block!=0\n");
    }
}
} // namespace
