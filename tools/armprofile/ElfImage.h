#pragma once
// One program or library file as the profiler sees it: where its loadable
// segments lie, the functions its symbol table names and, where it carries
// debug information, the source file each address was compiled from.
// Little-endian ELF of either class (the console's ARM files are 32-bit; the
// tests read the PC's own 64-bit programs through the same code).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ArmProfile
{
struct Symbol
{
    std::uint64_t m_Start = 0; // link-time address, the Thumb bit cleared
    std::uint64_t m_End = 0;   // one past the last byte; m_Start when the size is unknown
    std::string m_Name;
};

class ElfImage
{
public:
    // Reads a file; false when it cannot be read or is no little-endian ELF
    // file (the image is then empty).
    bool Load(std::string const& path);
    // The same from bytes in memory.
    bool Parse(unsigned char const* data, std::size_t size);

    // The link-time address at which the byte at `offset` of the file is
    // loaded; false when no loadable segment holds it. A mapping of the file
    // at offset O placed at address A has the load bias A - this address.
    bool FileOffsetToAddress(std::uint64_t offset, std::uint64_t& address) const;

    // The function that holds a link-time address, or null.
    Symbol const* FindSymbol(std::uint64_t address) const;
    // A function by its name, or null.
    Symbol const* FindSymbolByName(std::string const& name) const;
    // The source file (as the compiler was given it) of the compilation unit
    // that holds a link-time address, or null without debug information.
    std::string const* FindSource(std::uint64_t address) const;

    std::size_t GetSymbolCount() const { return m_Symbols.size(); }
    std::size_t GetSourceRangeCount() const { return m_Ranges.size(); }

private:
    struct Segment
    {
        std::uint64_t m_Offset;
        std::uint64_t m_FileSize;
        std::uint64_t m_Address;
    };
    struct Section
    {
        std::uint32_t m_Name;
        std::uint32_t m_Type;
        std::uint64_t m_Flags;
        std::uint64_t m_Offset;
        std::uint64_t m_Size;
        std::uint32_t m_Link;
        std::uint64_t m_EntrySize;
    };
    struct SourceRange
    {
        std::uint64_t m_Start;
        std::uint64_t m_End;
        std::size_t m_Source; // index into m_Sources
    };
    struct Bytes
    {
        unsigned char const* m_Data = nullptr;
        std::size_t m_Size = 0;
    };

    void Clear();
    bool ReadSections(std::vector<Section>& sections) const;
    void ReadSymbols(std::vector<Section> const& sections);
    void ReadSourceRanges(std::vector<Section> const& sections);
    Bytes SectionBytes(std::vector<Section> const& sections, char const* name) const;
    std::string CompileUnitName(Bytes info, Bytes abbrev, Bytes str, Bytes lineStr, std::uint64_t offset) const;

    std::uint64_t Read(std::size_t at, int bytes) const;

    // The file's bytes while it is being read.
    unsigned char const* m_Data = nullptr;
    std::size_t m_Size = 0;
    bool m_Is64 = false;
    std::vector<Segment> m_Segments;
    std::vector<Symbol> m_Symbols; // by start address
    std::vector<std::string> m_Sources;
    std::vector<SourceRange> m_Ranges; // by start address
};
} // namespace ArmProfile
