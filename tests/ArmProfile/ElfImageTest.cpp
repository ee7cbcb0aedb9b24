/*
 * Tests ElfImage against a small hand-built 32-bit little-endian ARM ELF file and against the
 * running test program. ElfBuilder collects symbol entries and name bytes through AddSymbol, then
 * Build lays out the header, one loadable segment, the symbol table, the string tables and four
 * section headers. The tests check symbol lookup by address and by name, the mapping of file
 * offsets to load addresses, and the rejection of cut or inconsistent files. They also follow the
 * path from a /proc mapping to a function and its source file.
 */
#include "ElfImage.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ProcMaps.h"

using ArmProfile::ElfImage;
using ArmProfile::Symbol;

// extern "C" keeps the symbol name unmangled, and noinline keeps a real function with its own
// address for the last test to look up; that test also checks 2 * 3 + 1 = 7.
extern "C" __attribute__((noinline)) int ArmProfileTestFunction(int x)
{
    return x * 3 + 1;
}

namespace
{
// ---- A small ARM ELF file made here: a loadable segment and a symbol table.

class ElfBuilder
{
public:
    enum Binding
    {
        Local = 0,
        Global = 1
    };
    enum Type
    {
        Object = 1,
        Function = 2
    };

    void AddSymbol(char const* name, std::uint32_t value, std::uint32_t size, Binding binding, Type type,
                   std::uint16_t section = 1)
    {
        // The name's offset in the string table, which begins with a single zero byte so that
        // offset 0 is the empty name; the name is stored with its terminating zero.
        std::uint32_t const at = static_cast<std::uint32_t>(m_Strings.size());
        m_Strings.insert(m_Strings.end(), name, name + std::strlen(name) + 1);
        Put(m_Symbols, at, 4);
        Put(m_Symbols, value, 4);
        Put(m_Symbols, size, 4);
        // st_info packs the binding into the high four bits and the type into the low four, so
        // Global Function is 0x12; then come st_other 0 and the section index, where 0 marks an
        // undefined symbol.
        m_Symbols.push_back(static_cast<unsigned char>(binding << 4 | type));
        m_Symbols.push_back(0);
        Put(m_Symbols, section, 2);
    }

    std::vector<unsigned char> Build() const
    {
        // Header, one program header, the tables, the section headers.
        std::vector<unsigned char> f(52, 0);
        // The ELF magic followed by class 1 (32-bit), data 1 (little-endian) and version 1; the
        // broken-file test sets byte 5 to 2 to make it big-endian.
        std::memcpy(f.data(), "\x7f"
                              "ELF\x01\x01\x01",
                    7);
        Set(f, 16, 2, 2);  // executable
        Set(f, 18, 40, 2); // ARM
        Set(f, 20, 1, 4);
        Set(f, 28, 52, 4); // program headers
        Set(f, 40, 52, 2);
        Set(f, 42, 32, 2);
        Set(f, 44, 1, 2);
        Set(f, 46, 40, 2);
        // The segment: file offset 0x1010 loaded at 0x21010.
        std::vector<unsigned char> ph;
        // Program header fields in order: loadable type, file offset, virtual and physical
        // address, file and memory size 0x200, read+execute flags, alignment 0x1000.
        Put(ph, 1, 4);
        Put(ph, 0x1010, 4);
        Put(ph, 0x21010, 4);
        Put(ph, 0x21010, 4);
        Put(ph, 0x200, 4);
        Put(ph, 0x200, 4);
        Put(ph, 5, 4);
        Put(ph, 0x1000, 4);
        f.insert(f.end(), ph.begin(), ph.end());

        std::uint32_t const symbols = static_cast<std::uint32_t>(f.size());
        f.insert(f.end(), m_Symbols.begin(), m_Symbols.end());
        std::uint32_t const strings = static_cast<std::uint32_t>(f.size());
        f.insert(f.end(), m_Strings.begin(), m_Strings.end());
        char const names[] = "\0.symtab\0.strtab\0.shstrtab";
        std::uint32_t const sectionNames = static_cast<std::uint32_t>(f.size());
        f.insert(f.end(), names, names + sizeof(names));
        // Pads to four bytes so the section header table that follows starts aligned.
        while (f.size() % 4)
            f.push_back(0);

        Set(f, 32, static_cast<std::uint32_t>(f.size()), 4); // section headers
        Set(f, 48, 4, 2);
        Set(f, 50, 3, 2); // names in section 3
        Section(f, 0, 0, 0, 0, 0, 0);
        // Section 1 is the symbol table (type 2) with 16-byte entries and link 2, naming section 2
        // as its string table; the name offsets 1, 9 and 17 index into the names string.
        Section(f, 1, 2, symbols, static_cast<std::uint32_t>(m_Symbols.size()), 2, 16);
        Section(f, 9, 3, strings, static_cast<std::uint32_t>(m_Strings.size()), 0, 0);
        Section(f, 17, 3, sectionNames, sizeof(names), 0, 0);
        return f;
    }

private:
    static void Put(std::vector<unsigned char>& v, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            v.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    static void Set(std::vector<unsigned char>& v, std::size_t at, std::uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            v[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
    static void Section(std::vector<unsigned char>& f, std::uint32_t name, std::uint32_t type, std::uint32_t offset,
                        std::uint32_t size, std::uint32_t link, std::uint32_t entrySize)
    {
        std::vector<unsigned char> s;
        for (std::uint32_t v : {name, type, 0u, 0u, offset, size, link, 0u, 4u, entrySize})
            Put(s, v, 4);
        f.insert(f.end(), s.begin(), s.end());
    }

    // Both tables start with their null entry: a 16-byte zero symbol, and a zero byte for the
    // empty name.
    std::vector<unsigned char> m_Symbols = std::vector<unsigned char>(16, 0);
    std::vector<unsigned char> m_Strings = std::vector<unsigned char>(1, 0);
};

std::vector<unsigned char> SampleFile()
{
    ElfBuilder b;
    b.AddSymbol("thumb_func", 0x21001, 0x20, ElfBuilder::Global, ElfBuilder::Function);
    b.AddSymbol("alias_local", 0x21040, 0x10, ElfBuilder::Local, ElfBuilder::Function);
    b.AddSymbol("alias_global", 0x21040, 0x10, ElfBuilder::Global, ElfBuilder::Function);
    b.AddSymbol("no_size", 0x21060, 0, ElfBuilder::Global, ElfBuilder::Function);
    b.AddSymbol("outer", 0x21080, 0x40, ElfBuilder::Global, ElfBuilder::Function);
    b.AddSymbol("inner", 0x21090, 0x8, ElfBuilder::Local, ElfBuilder::Function);
    b.AddSymbol("data_object", 0x21100, 4, ElfBuilder::Global, ElfBuilder::Object);
    b.AddSymbol("undefined_func", 0, 0, ElfBuilder::Global, ElfBuilder::Function, 0);
    return b.Build();
}

TEST(ElfImage, AddressesFindTheFunctionsThatHoldThem)
{
    std::vector<unsigned char> const file = SampleFile();
    ElfImage image;
    ASSERT_TRUE(image.Parse(file.data(), file.size()));
    // Five of eight are kept: alias_local gives way to alias_global at the same address,
    // data_object is an object, and undefined_func lies in section 0.
    EXPECT_EQ(image.GetSymbolCount(), 5u); // one name per address, functions only

    struct Case
    {
        std::uint64_t m_Address;
        char const* m_Expected; // null: none
    };
    // thumb_func, stored as 0x21001, covers 0x21000 to 0x2101f; no_size at 0x21060 reaches the
    // next function at 0x21080; inner covers 0x21090 to 0x21097 inside outer's range of 0x21080 to
    // 0x210bf.
    Case const cases[] = {
        {0x20ffe, nullptr},
        {0x21000, "thumb_func"}, // the Thumb bit is not part of the address
        {0x2101f, "thumb_func"},
        {0x21020, nullptr},
        {0x21044, "alias_global"}, // of two names, the global one
        {0x21070, "no_size"},      // unknown size: up to the next function
        {0x21090, "inner"},
        {0x210a0, "outer"}, // past the nested function, the outer one again
        {0x210bf, "outer"},
        {0x210c0, nullptr},
        {0x21100, nullptr}, // data is no function
    };
    for (Case const& c : cases)
    {
        Symbol const* s = image.FindSymbol(c.m_Address);
        if (!c.m_Expected)
            EXPECT_EQ(s, nullptr) << std::hex << c.m_Address << " " << (s ? s->m_Name : "");
        else
        {
            ASSERT_NE(s, nullptr) << std::hex << c.m_Address;
            EXPECT_EQ(s->m_Name, c.m_Expected) << std::hex << c.m_Address;
        }
    }
    ASSERT_NE(image.FindSymbolByName("outer"), nullptr);
    EXPECT_EQ(image.FindSymbolByName("outer")->m_Start, 0x21080u);
    EXPECT_EQ(image.FindSymbolByName("undefined_func"), nullptr);
    EXPECT_EQ(image.FindSource(0x21000), nullptr);
}

TEST(ElfImage, FileOffsetsMapToTheirSegmentsAddresses)
{
    std::vector<unsigned char> const file = SampleFile();
    ElfImage image;
    ASSERT_TRUE(image.Parse(file.data(), file.size()));
    // The segment starts at offset 0x1010, so its mapping begins at page offset 0x1000, which maps
    // to 0x21000; its 0x200 bytes end before 0x1210, and offset 0 lies in no segment.
    struct Case
    {
        std::uint64_t m_Offset;
        bool m_Found;
        std::uint64_t m_Address;
    };
    // A mapping starts at the page that holds the segment's first byte.
    Case const cases[] = {{0x1000, true, 0x21000}, {0x1010, true, 0x21010}, {0x11ff, true, 0x211ff},
                          {0x1210, false, 0},      {0x0, false, 0}};
    for (Case const& c : cases)
    {
        std::uint64_t address = 0;
        EXPECT_EQ(image.FileOffsetToAddress(c.m_Offset, address), c.m_Found) << std::hex << c.m_Offset;
        if (c.m_Found)
        {
            EXPECT_EQ(address, c.m_Address) << std::hex << c.m_Offset;
        }
    }
}

TEST(ElfImage, BrokenFilesGiveNothingAndReadNothingOutside)
{
    std::vector<unsigned char> const good = SampleFile();
    std::vector<std::vector<unsigned char>> files;
    files.push_back({});
    files.push_back({0x7f, 'E', 'L', 'F'});
    files.push_back(std::vector<unsigned char>(good.begin(), good.begin() + 60)); // tables cut off
    std::vector<unsigned char> bigEndian = good;
    bigEndian[5] = 2;
    files.push_back(bigEndian);
    std::vector<unsigned char> farSections = good;
    // Byte 35 is the top byte of the section header offset, so setting it moves the table about 2
    // GB past the end.
    farSections[32 + 3] = 0x7f; // section headers far beyond the end
    files.push_back(farSections);
    std::vector<unsigned char> manySections = good;
    manySections[48] = 0xff;
    manySections[49] = 0xff;
    files.push_back(manySections);
    std::vector<unsigned char> longTable = good;
    // The last three 40-byte headers start with the symbol table's; byte 20 of that header begins
    // its size field, and setting the field's third byte adds 0x7f0000 to the size.
    longTable[longTable.size() - 3 * 40 + 20 + 2] = 0x7f; // the symbol table claims megabytes
    files.push_back(longTable);
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        ElfImage image;
        image.Parse(files[i].data(), files[i].size());
        EXPECT_EQ(image.GetSymbolCount(), 0u) << "file " << i;
        EXPECT_EQ(image.FindSymbol(0x21000), nullptr) << "file " << i;
    }
    ElfImage missing;
    EXPECT_FALSE(missing.Load("/nonexistent/file"));
}

// The test program itself, loaded where it runs: the same way from a mapping
// to a function and its source file as the profiler goes inside qemu (there
// for 32-bit ARM files, here for whatever this build makes).
TEST(ElfImage, TheRunningProgramNamesItsOwnFunctionAndSource)
{
    char exe[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
    ElfImage image;
    ASSERT_TRUE(image.Load(exe));
    // The low bit is cleared so that a Thumb function pointer gives the address of the
    // instruction.
    std::uint64_t const here = reinterpret_cast<std::uintptr_t>(&ArmProfileTestFunction) & ~std::uintptr_t(1);
    std::uint64_t bias = 0;
    bool mapped = false;
    for (ArmProfile::Mapping const& m : ArmProfile::ReadOwnMaps())
        if (here >= m.m_Start && here < m.m_End)
        {
            std::uint64_t address = 0;
            ASSERT_TRUE(image.FileOffsetToAddress(m.m_Offset, address));
            // The load bias is where the mapping really starts minus the address the file gives
            // that offset; subtracting it turns a run-time address into the one in the symbol
            // table.
            bias = m.m_Start - address;
            mapped = true;
        }
    ASSERT_TRUE(mapped);
    Symbol const* s = image.FindSymbol(here - bias);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_Name, "ArmProfileTestFunction");
    EXPECT_EQ(image.FindSymbolByName("ArmProfileTestFunction"), s);
    // Without debug line data there are no source ranges, so the source check is skipped.
    if (image.GetSourceRangeCount() == 0)
        GTEST_SKIP() << "this build has no debug information";
    std::string const* source = image.FindSource(here - bias);
    ASSERT_NE(source, nullptr);
    std::string const expected = "tests/ArmProfile/ElfImageTest.cpp";
    ASSERT_GE(source->size(), expected.size());
    EXPECT_EQ(source->substr(source->size() - expected.size()), expected);
    EXPECT_EQ(ArmProfileTestFunction(2), 7);
}
} // namespace
