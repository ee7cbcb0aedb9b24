#pragma once
// Root of the engine's class tree: a name, a virtual destructor and a type test
// by four-character class identifiers (no language RTTI).
#include <string>

#include "Velmora/Memory/Ptr.h"

namespace Velmora
{
// Packs a four-character code with the first character in the lowest byte.
constexpr unsigned int MakeClassID(char const (&code)[5])
{
    return static_cast<unsigned int>(static_cast<unsigned char>(code[0])) |
           static_cast<unsigned int>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<unsigned int>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<unsigned int>(static_cast<unsigned char>(code[3])) << 24;
}

class Object
{
public:
    static constexpr unsigned int ID = MakeClassID("OBJ0");

    Object() {}
    explicit Object(const char* name) : m_Name(name ? name : "") {}
    virtual ~Object() = 0;
    virtual bool Is(unsigned int id) const { return id == ID; }

    std::string GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    template<class T>
    T* Cast()
    {
        return Is(T::ID) ? static_cast<T*>(this) : nullptr;
    }
    template<class T>
    T const* Cast() const
    {
        return Is(T::ID) ? static_cast<T const*>(this) : nullptr;
    }

protected:
    std::string m_Name;
};
} // namespace Velmora

// Declares a class identifier and the type test that accepts it and every
// ancestor's identifier.
#define VELMORA_CLASS_ID(Base, code)                                                                        \
public:                                                                                                     \
    static constexpr unsigned int ID = ::Velmora::MakeClassID(code);                                        \
    bool Is(unsigned int id) const override { return id == ID || Base::Is(id); }                            \
                                                                                                            \
private:
