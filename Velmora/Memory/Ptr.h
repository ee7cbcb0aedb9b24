#pragma once
// Intrusive reference-counting pointer over engine blocks. The count lives in
// the block header; the last Ptr to let go runs the block's destruction function.
#include "Velmora/Memory/Memory.h"

namespace Velmora
{
template<class T>
class Ptr
{
public:
    Ptr() : m_Ptr(nullptr) {}
    Ptr(T* p) : m_Ptr(p) { Acquire(p); }
    Ptr(Ptr const& other) : m_Ptr(other.m_Ptr) { Acquire(m_Ptr); }
    template<class U>
    Ptr(Ptr<U> const& other) : m_Ptr(other.Get())
    {
        Acquire(m_Ptr);
    }
    ~Ptr() { Release(m_Ptr); }

    // The new pointee is counted before the old one is released, so assigning
    // a Ptr to itself (or to a child of the old pointee) is safe.
    Ptr& operator=(T* p)
    {
        Acquire(p);
        T* old = m_Ptr;
        m_Ptr = p;
        Release(old);
        return *this;
    }
    Ptr& operator=(Ptr const& other) { return *this = other.m_Ptr; }
    template<class U>
    Ptr& operator=(Ptr<U> const& other)
    {
        return *this = other.Get();
    }

    T* Get() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    T* operator->() const { return m_Ptr; }
    operator T*() const { return m_Ptr; }

private:
    static void Acquire(T* p)
    {
        if (p)
            ++GetBlockHeader(p)->m_RefCount;
    }
    static void Release(T* p)
    {
        if (!p)
            return;
        BlockHeader* header = GetBlockHeader(p);
        if (--header->m_RefCount <= 0)
            header->m_TypeInfo->m_DestructFunc(const_cast<void*>(static_cast<void const*>(p)));
    }

    T* m_Ptr;
};
} // namespace Velmora
