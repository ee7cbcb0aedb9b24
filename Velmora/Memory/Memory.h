#pragma once
// Typed allocation: every engine block carries a small header in front of the
// object (marker, reference count, type record, element count). Reference counts
// and destruction go through the header, so a Ptr<T> needs nothing from T.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "Velmora/Memory/Assert.h"
#include "Velmora/Types.h"

namespace Velmora
{
struct TypeInfo
{
    I32 m_TypeSize;
    void (*m_DestructFunc)(void*);
};
} // namespace Velmora

// The typed allocation operators: size (and count) checked against the type
// record, header written, object returned right after the header.
void* operator new(std::size_t size, Velmora::TypeInfo const& ti);
void* operator new[](std::size_t size, int count, Velmora::TypeInfo const& ti);
void operator delete(void* p, Velmora::TypeInfo const& ti) noexcept;
void operator delete[](void* p, int count, Velmora::TypeInfo const& ti) noexcept;
void operator delete(void* p, int count, Velmora::TypeInfo const& ti) noexcept;

namespace Velmora
{

// On the console (32-bit) this is exactly 16 bytes: marker at -16, count at -12,
// type record at -8, element count at -4. On a 64-bit host the pointer is wider,
// so the header is padded to keep the object 16-byte aligned.
struct BlockHeader
{
    U32 m_Marker;
    I32 m_RefCount;
    TypeInfo const* m_TypeInfo;
    I32 m_Count;
};

constexpr U32 BlockMarker = 0xBABEB00Bu;
constexpr std::size_t BlockHeaderSize = (sizeof(BlockHeader) + 15u) & ~std::size_t(15u);

inline BlockHeader* GetBlockHeader(void const* object)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<char const*>(object)) -
                                          sizeof(BlockHeader));
}

void Delete1(void* p);
void DeleteN(void* p);

template<class T>
void Destruct1(T* p)
{
    p->~T();
    Delete1(p);
}

template<class T>
void DestructN(T* p)
{
    I32 count = GetBlockHeader(p)->m_Count;
    for (I32 i = count - 1; i >= 0; --i)
        p[i].~T();
    DeleteN(p);
}

template<class T>
struct TypeInfoT
{
    static void Destroy1(void* p) { Destruct1<T>(static_cast<T*>(p)); }
    static void DestroyN(void* p) { DestructN<T>(static_cast<T*>(p)); }
    static TypeInfo const S_TypeInfo_1;
    static TypeInfo const S_TypeInfo_N;
};

template<class T>
TypeInfo const TypeInfoT<T>::S_TypeInfo_1 = {static_cast<I32>(sizeof(T)), &TypeInfoT<T>::Destroy1};
template<class T>
TypeInfo const TypeInfoT<T>::S_TypeInfo_N = {static_cast<I32>(sizeof(T)), &TypeInfoT<T>::DestroyN};

// Allocates one object with the type record of T; the object starts with count 0.
template<class T, class... Args>
T* NewObject(Args&&... args)
{
    return new (TypeInfoT<T>::S_TypeInfo_1) T(std::forward<Args>(args)...);
}

// Allocates a byte array (element count in the header) released through a Ptr.
inline unsigned char* NewByteArray(int count)
{
    return new (count, TypeInfoT<unsigned char>::S_TypeInfo_N) unsigned char[count];
}

inline I32 GetRefCount(void const* object) { return GetBlockHeader(object)->m_RefCount; }

// What the typed allocation holds: blocks and their bytes (headers included)
// in use now, and the most there were at once. The counters are plain
// integers, changed only by the main thread like every engine object.
struct MemoryCounters
{
    std::size_t m_Bytes;
    std::size_t m_Blocks;
    std::size_t m_PeakBytes;
    std::size_t m_PeakBlocks;
};

MemoryCounters GetMemoryCounters();
// Starts a new measure of the peaks from what is in use now.
void ResetMemoryPeaks();
// Writes the counters to the log as one debug line.
void LogMemoryCounters();

// The engine's growable array: the standard vector under the engine's name.
template<class T>
using Array = std::vector<T>;
} // namespace Velmora

