/*
 * Reads an ELF file and keeps three lookup tables from it: loadable segments, function symbols
 * sorted by start address, and address ranges tied to source file names taken from DWARF debug
 * sections. Load maps the file read-only and hands the bytes to Parse, which checks the header and
 * reads program headers, then builds the section list that ReadSymbols and ReadSourceRanges both
 * consult. SectionBytes finds a debug section by name. m_Data and m_Size point at the mapped bytes
 * only while Parse runs and are reset before it returns, so Read, SectionBytes and the table
 * readers work only inside Parse. FileOffsetToAddress, FindSymbol, FindSymbolByName and FindSource
 * then answer queries from the copied tables alone.
 */
#include "ElfImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace ArmProfile
{
namespace
{
// Values from the ELF standard: the loadable program-header type, the full and dynamic
// symbol-table section types, the compressed-section flag, the function and GNU indirect-function
// symbol types, and the ARM machine number.
constexpr std::uint32_t PtLoad = 1;
constexpr std::uint32_t ShtSymtab = 2;
constexpr std::uint32_t ShtDynsym = 11;
constexpr std::uint64_t ShfCompressed = 0x800;
constexpr unsigned SttFunc = 2;
constexpr unsigned SttGnuIfunc = 10;
constexpr unsigned EmArm = 40;

// A bounds-checked reader over one section of debug information; a read past
// the end gives 0 and marks the cursor bad.
class Cursor
{
public:
    // A start past the end makes the cursor bad at once, so every later read on it yields 0.
    Cursor(unsigned char const* data, std::size_t size, std::size_t pos = 0) : m_Data(data), m_Size(size), m_Pos(pos)
    {
        m_Ok = m_Pos <= m_Size;
    }
    bool IsOk() const { return m_Ok; }
    std::size_t GetPos() const { return m_Pos; }
    void SetPos(std::size_t pos)
    {
        m_Pos = pos;
        // Once bad, the cursor stays bad even if moved back into range, so callers can check IsOk
        // once after a run of reads.
        m_Ok = m_Ok && pos <= m_Size;
    }

    // Little-endian: the bytes 0x34 0x12 with bytes = 2 are taken highest first and give 0x1234.
    // The position moves only on success, and the subtraction cannot wrap while the cursor is
    // good, because then m_Pos <= m_Size.
    std::uint64_t Fixed(int bytes)
    {
        if (!m_Ok || m_Size - m_Pos < static_cast<std::size_t>(bytes))
            return Fail();
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | m_Data[m_Pos + static_cast<std::size_t>(i)];
        m_Pos += static_cast<std::size_t>(bytes);
        return value;
    }
    // Unsigned LEB128 holds seven bits per byte, low group first, and a set high bit means more
    // bytes follow. For example, 0xE5 0x8E 0x26 gives 0x65 + (0x0E << 7) + (0x26 << 14) = 624485.
    // Groups beyond 64 bits are dropped, and running off the end gives 0 with the cursor marked
    // bad.
    std::uint64_t Uleb()
    {
        std::uint64_t value = 0;
        for (int shift = 0; m_Ok && m_Pos < m_Size; shift += 7)
        {
            unsigned char const byte = m_Data[m_Pos++];
            if (shift < 64)
                value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return Fail();
    }
    // With too few bytes left, the position stays put and the cursor turns bad.
    void Skip(std::uint64_t bytes)
    {
        if (!m_Ok || m_Size - m_Pos < bytes)
            Fail();
        else
            m_Pos += static_cast<std::size_t>(bytes);
    }
    // A zero-terminated string in the section, or null.
    char const* String()
    {
        // The returned text points into the section bytes, so it lives only as long as they do;
        // the position moves past the terminator.
        if (!m_Ok)
            return nullptr;
        void const* end = std::memchr(m_Data + m_Pos, 0, m_Size - m_Pos);
        if (!end)
        {
            Fail();
            return nullptr;
        }
        char const* text = reinterpret_cast<char const*>(m_Data + m_Pos);
        m_Pos = static_cast<std::size_t>(static_cast<unsigned char const*>(end) - m_Data) + 1;
        return text;
    }

private:
    // Returns 0 so that the read methods can end with `return Fail()` and give a defined value.
    std::uint64_t Fail()
    {
        m_Ok = false;
        return 0;
    }

    unsigned char const* m_Data;
    std::size_t m_Size;
    std::size_t m_Pos;
    bool m_Ok;
};

// The string at `offset` of a string section, or an empty one.
std::string StringAt(unsigned char const* data, std::size_t size, std::uint64_t offset)
{
    // Null data, an offset past the end and a missing terminator all give an empty string, which
    // callers cannot tell from an empty name.
    if (!data || offset >= size)
        return std::string();
    char const* text = reinterpret_cast<char const*>(data + offset);
    void const* end = std::memchr(text, 0, size - static_cast<std::size_t>(offset));
    return end ? std::string(text, static_cast<char const*>(end)) : std::string();
}

// DWARF attribute forms that the compilation unit's first entry may use.
enum Form : std::uint64_t
{
    FormAddr = 0x01,
    FormBlock2 = 0x03,
    FormBlock4 = 0x04,
    FormData2 = 0x05,
    FormData4 = 0x06,
    FormData8 = 0x07,
    FormString = 0x08,
    FormBlock = 0x09,
    FormBlock1 = 0x0a,
    FormData1 = 0x0b,
    FormFlag = 0x0c,
    FormSdata = 0x0d,
    FormStrp = 0x0e,
    FormUdata = 0x0f,
    FormRefAddr = 0x10,
    FormRef1 = 0x11,
    FormRef2 = 0x12,
    FormRef4 = 0x13,
    FormRef8 = 0x14,
    FormRefUdata = 0x15,
    FormIndirect = 0x16,
    FormSecOffset = 0x17,
    FormExprloc = 0x18,
    FormFlagPresent = 0x19,
    FormStrx = 0x1a,
    FormAddrx = 0x1b,
    FormRefSup4 = 0x1c,
    FormStrpSup = 0x1d,
    FormData16 = 0x1e,
    FormLineStrp = 0x1f,
    FormRefSig8 = 0x20,
    FormImplicitConst = 0x21,
    FormLoclistx = 0x22,
    FormRnglistx = 0x23,
    FormRefSup8 = 0x24,
    FormStrx1 = 0x25,
    FormStrx2 = 0x26,
    FormStrx3 = 0x27,
    FormStrx4 = 0x28,
    FormAddrx1 = 0x29,
    FormAddrx2 = 0x2a,
    FormAddrx3 = 0x2b,
    FormAddrx4 = 0x2c,
};

// The DWARF attribute code for a unit's name.
constexpr std::uint64_t AtName = 0x03;

// Steps over one attribute value; false for a form it does not know.
bool SkipForm(Cursor& c, std::uint64_t form, int addressSize, int offsetSize, int version)
{
    // Each case moves the cursor past the value's encoded size. Block forms first read their own
    // length and then skip that many bytes: FormBlock2 with a length of 5 reads 2 bytes, then
    // skips 5.
    switch (form)
    {
    case FormAddr:
        c.Skip(static_cast<std::uint64_t>(addressSize));
        return true;
    case FormBlock2:
        c.Skip(c.Fixed(2));
        return true;
    case FormBlock4:
        c.Skip(c.Fixed(4));
        return true;
    case FormBlock:
    case FormExprloc:
        c.Skip(c.Uleb());
        return true;
    case FormBlock1:
        c.Skip(c.Fixed(1));
        return true;
    case FormData1:
    case FormFlag:
    case FormRef1:
    case FormStrx1:
    case FormAddrx1:
        c.Skip(1);
        return true;
    case FormData2:
    case FormRef2:
    case FormStrx2:
    case FormAddrx2:
        c.Skip(2);
        return true;
    case FormStrx3:
    case FormAddrx3:
        c.Skip(3);
        return true;
    case FormData4:
    case FormRef4:
    case FormRefSup4:
    case FormStrx4:
    case FormAddrx4:
        c.Skip(4);
        return true;
    case FormData8:
    case FormRef8:
    case FormRefSig8:
    case FormRefSup8:
        c.Skip(8);
        return true;
    case FormData16:
        c.Skip(16);
        return true;
    case FormString:
        c.String();
        return true;
    case FormSdata:
    case FormUdata:
    case FormRefUdata:
    case FormStrx:
    case FormAddrx:
    case FormLoclistx:
    case FormRnglistx:
        c.Uleb();
        return true;
    case FormStrp:
    case FormSecOffset:
    case FormStrpSup:
    case FormLineStrp:
        c.Skip(static_cast<std::uint64_t>(offsetSize));
        return true;
    case FormRefAddr:
        // DWARF 2 stores a ref_addr at address size; later versions use the offset size.
        c.Skip(static_cast<std::uint64_t>(version <= 2 ? addressSize : offsetSize));
        return true;
    case FormFlagPresent:
    // Neither form stores anything in the entry; an implicit constant lives in the abbreviation
    // instead.
    case FormImplicitConst:
        return true;
    case FormIndirect:
        // The real form is a ULEB in the entry data itself, so it is read and then skipped in
        // turn.
        return SkipForm(c, c.Uleb(), addressSize, offsetSize, version);
    default:
        return false;
    }
}
} // namespace

// m_Data and m_Size are not touched here; Parse sets and resets them itself.
void ElfImage::Clear()
{
    m_Is64 = false;
    m_Segments.clear();
    m_Symbols.clear();
    m_Sources.clear();
    m_Ranges.clear();
}

// The mapping lives only for the Parse call; everything kept afterwards has been copied out. A
// failed open, stat or map, or an empty file, gives false with the earlier tables already cleared.
// The result reflects only the header checks, so broken symbol or debug data still returns true.
bool ElfImage::Load(std::string const& path)
{
    Clear();
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = false;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
    {
        std::size_t const size = static_cast<std::size_t>(info.st_size);
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED)
        {
            ok = Parse(static_cast<unsigned char const*>(data), size);
            ::munmap(data, size);
        }
    }
    ::close(fd);
    return ok;
}

std::uint64_t ElfImage::Read(std::size_t at, int bytes) const
{
    // Checking `at > m_Size` first keeps `m_Size - at` from wrapping. An out-of-range read gives
    // 0, which callers treat as an ordinary value such as a non-loadable header type.
    if (at > m_Size || m_Size - at < static_cast<std::size_t>(bytes))
        return 0;
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | m_Data[at + static_cast<std::size_t>(i)];
    return value;
}

bool ElfImage::Parse(unsigned char const* data, std::size_t size)
{
    Clear();
    m_Data = data;
    m_Size = size;
    // Accepts only the ELF magic, class 1 (32-bit) or 2 (64-bit) and little-endian data; 52 bytes
    // is the 32-bit header size, and a 64-bit header needs 64.
    bool ok = size >= 52 && std::memcmp(data, "\x7f"
                                              "ELF",
                                        4) == 0 &&
              (data[4] == 1 || data[4] == 2) && data[5] == 1;
    if (ok)
    {
        m_Is64 = data[4] == 2;
        ok = !m_Is64 || size >= 64;
    }
    if (ok)
    {
        // The header field offsets differ by class: 28, 42 and 44 for 32-bit against 32, 54 and 56
        // for 64-bit.
        std::uint64_t const phoff = m_Is64 ? Read(32, 8) : Read(28, 4);
        std::size_t const phentsize = static_cast<std::size_t>(Read(m_Is64 ? 54 : 42, 2));
        std::size_t const phnum = static_cast<std::size_t>(Read(m_Is64 ? 56 : 44, 2));
        // Entries that lie past the end read a type of 0 and are skipped, so a short file only
        // loses segments.
        for (std::size_t i = 0; i < phnum && phoff < size; ++i)
        {
            std::size_t const at = static_cast<std::size_t>(phoff) + i * phentsize;
            if (Read(at, 4) != PtLoad)
                continue;
            Segment segment;
            // The 64-bit program header puts its flags straight after the type, which moves the
            // offset field to 8.
            segment.m_Offset = m_Is64 ? Read(at + 8, 8) : Read(at + 4, 4);
            segment.m_Address = m_Is64 ? Read(at + 16, 8) : Read(at + 8, 4);
            segment.m_FileSize = m_Is64 ? Read(at + 32, 8) : Read(at + 16, 4);
            m_Segments.push_back(segment);
        }
        // A bad section table leaves the segments in place and Parse still succeeds.
        std::vector<Section> sections;
        if (ReadSections(sections))
        {
            ReadSymbols(sections);
            ReadSourceRanges(sections);
        }
    }
    // Load unmaps the bytes right after Parse returns, so no pointer into them is kept.
    m_Data = nullptr;
    m_Size = 0;
    return ok;
}

bool ElfImage::ReadSections(std::vector<Section>& sections) const
{
    // The entry size must be at least the standard size for the class, which also keeps the
    // division below from dividing by zero; all shnum entries must fit in the file.
    std::uint64_t const shoff = m_Is64 ? Read(40, 8) : Read(32, 4);
    std::size_t const shentsize = static_cast<std::size_t>(Read(m_Is64 ? 58 : 46, 2));
    std::size_t const shnum = static_cast<std::size_t>(Read(m_Is64 ? 60 : 48, 2));
    if (shoff == 0 || shoff >= m_Size || shentsize < (m_Is64 ? 64u : 40u) ||
        (m_Size - static_cast<std::size_t>(shoff)) / shentsize < shnum)
        return false;
    for (std::size_t i = 0; i < shnum; ++i)
    {
        std::size_t const at = static_cast<std::size_t>(shoff) + i * shentsize;
        Section s;
        s.m_Name = static_cast<std::uint32_t>(Read(at, 4));
        s.m_Type = static_cast<std::uint32_t>(Read(at + 4, 4));
        s.m_Flags = m_Is64 ? Read(at + 8, 8) : Read(at + 8, 4);
        s.m_Offset = m_Is64 ? Read(at + 24, 8) : Read(at + 16, 4);
        s.m_Size = m_Is64 ? Read(at + 32, 8) : Read(at + 20, 4);
        s.m_Link = static_cast<std::uint32_t>(m_Is64 ? Read(at + 40, 4) : Read(at + 24, 4));
        s.m_EntrySize = m_Is64 ? Read(at + 56, 8) : Read(at + 36, 4);
        // A section that claims bytes beyond the file is left out (NOBITS
        // sections hold none in it either).
        if (s.m_Type == 8 || s.m_Offset > m_Size || m_Size - s.m_Offset < s.m_Size)
            s.m_Size = 0;
        sections.push_back(s);
    }
    return true;
}

// Looks names up in the section-name table whose index the header holds at 62 or 50. Returns null
// data when the index is out of range or no match is found; zero-sized and compressed sections are
// skipped, since their bytes are not plain DWARF. The first match wins.
ElfImage::Bytes ElfImage::SectionBytes(std::vector<Section> const& sections, char const* name) const
{
    std::size_t const names = static_cast<std::size_t>(Read(m_Is64 ? 62 : 50, 2));
    Bytes bytes;
    if (names >= sections.size())
        return bytes;
    Section const& table = sections[names];
    for (Section const& s : sections)
    {
        if (s.m_Size == 0 || (s.m_Flags & ShfCompressed))
            continue;
        if (StringAt(m_Data + table.m_Offset, static_cast<std::size_t>(table.m_Size), s.m_Name) == name)
        {
            bytes.m_Data = m_Data + s.m_Offset;
            bytes.m_Size = static_cast<std::size_t>(s.m_Size);
            break;
        }
    }
    return bytes;
}

void ElfImage::ReadSymbols(std::vector<Section> const& sections)
{
    // The full table where the file has kept it, else the dynamic one.
    Section const* table = nullptr;
    // If several full symbol tables exist, the last one is used.
    for (Section const& s : sections)
        if (s.m_Type == ShtSymtab && s.m_Size > 0)
            table = &s;
    if (!table)
        for (Section const& s : sections)
            if (s.m_Type == ShtDynsym && s.m_Size > 0)
                table = &s;
    if (!table || table->m_Link >= sections.size())
        return;
    Section const& strings = sections[table->m_Link];
    // Entry layouts differ by class: 64-bit has info at 4, section index at 6, value at 8 and size
    // at 16; 32-bit has value at 4, size at 8, info at 12 and section index at 14.
    std::size_t const entry = m_Is64 ? 24 : 16;
    // The machine field sits at offset 18 in both classes.
    bool const arm = Read(18, 2) == EmArm;

    struct Found
    {
        Symbol m_Symbol;
        int m_Rank; // global 0, weak 1, local 2: the name shown for an address
    };
    std::vector<Found> found;
    for (std::uint64_t at = table->m_Offset; at + entry <= table->m_Offset + table->m_Size; at += entry)
    {
        std::size_t const p = static_cast<std::size_t>(at);
        unsigned const info = static_cast<unsigned>(Read(p + (m_Is64 ? 4 : 12), 1));
        unsigned const shndx = static_cast<unsigned>(Read(p + (m_Is64 ? 6 : 14), 2));
        unsigned const type = info & 0xf;
        // Keeps only plain and indirect functions defined in some section; section index 0 marks
        // an undefined symbol.
        if ((type != SttFunc && type != SttGnuIfunc) || shndx == 0)
            continue;
        Found f;
        std::uint64_t value = m_Is64 ? Read(p + 8, 8) : Read(p + 4, 4);
        // On ARM, bit 0 of a function address marks Thumb code, so 0x8001 is stored as 0x8000.
        if (arm)
            value &= ~std::uint64_t(1);
        std::uint64_t const size = m_Is64 ? Read(p + 16, 8) : Read(p + 8, 4);
        f.m_Symbol.m_Start = value;
        f.m_Symbol.m_End = value + size;
        f.m_Symbol.m_Name = StringAt(m_Data + strings.m_Offset, static_cast<std::size_t>(strings.m_Size),
                                     Read(p, 4));
        unsigned const binding = info >> 4;
        // Binding 1 is global and 2 is weak; every other binding ranks as local.
        f.m_Rank = binding == 1 ? 0 : (binding == 2 ? 1 : 2);
        if (!f.m_Symbol.m_Name.empty())
            found.push_back(std::move(f));
    }
    // Orders by start, then by rank, then longest first, so the first entry at each start is the
    // preferred one.
    std::sort(found.begin(), found.end(), [](Found const& a, Found const& b) {
        if (a.m_Symbol.m_Start != b.m_Symbol.m_Start)
            return a.m_Symbol.m_Start < b.m_Symbol.m_Start;
        if (a.m_Rank != b.m_Rank)
            return a.m_Rank < b.m_Rank;
        return a.m_Symbol.m_End > b.m_Symbol.m_End;
    });
    // Keeps one symbol per start. For example, weak foo at 0x1000 with size 0x20 and global bar at
    // 0x1000 with size 0x10 keep bar, ending at 0x1010. Because only the next symbol can fill in a
    // zero size, the last symbol keeps an empty range.
    for (Found& f : found)
        if (m_Symbols.empty() || m_Symbols.back().m_Start != f.m_Symbol.m_Start)
            m_Symbols.push_back(std::move(f.m_Symbol));
    // A function of unknown size reaches to the next one.
    for (std::size_t i = 0; i + 1 < m_Symbols.size(); ++i)
        if (m_Symbols[i].m_End == m_Symbols[i].m_Start)
            m_Symbols[i].m_End = m_Symbols[i + 1].m_Start;
}

// Reads the unit header at `offset`, scans the abbreviation list from the unit's abbreviation
// offset for the code of the unit's first entry, then walks that entry's values in attribute order
// until the name. Only inline, .debug_str and .debug_line_str names are resolved; any other
// failure or form gives an empty string.
std::string ElfImage::CompileUnitName(Bytes info, Bytes abbrev, Bytes str, Bytes lineStr,
                                      std::uint64_t offset) const
{
    if (offset >= info.m_Size)
        return std::string();
    Cursor c(info.m_Data, info.m_Size, static_cast<std::size_t>(offset));
    int offsetSize = 4;
    // A 32-bit length of 0xffffffff marks 64-bit DWARF, where the real length and every offset
    // take 8 bytes.
    std::uint64_t length = c.Fixed(4);
    if (length == 0xffffffffu)
    {
        offsetSize = 8;
        length = c.Fixed(8);
    }
    int const version = static_cast<int>(c.Fixed(2));
    std::uint64_t abbrevOffset = 0;
    int addressSize = 0;
    // Version 5 puts the unit type and address size before the abbreviation offset; earlier
    // versions put the offset first.
    if (version >= 5)
    {
        unsigned const unitType = static_cast<unsigned>(c.Fixed(1));
        addressSize = static_cast<int>(c.Fixed(1));
        abbrevOffset = c.Fixed(offsetSize);
        if (unitType == 4 || unitType == 5) // skeleton and split units carry an id
            c.Skip(8);
    }
    else
    {
        abbrevOffset = c.Fixed(offsetSize);
        addressSize = static_cast<int>(c.Fixed(1));
    }
    // Code of the first entry; 0 would be a null entry with no attributes.
    std::uint64_t const code = c.Uleb();
    if (!c.IsOk() || version < 2 || version > 5 || code == 0 || abbrevOffset >= abbrev.m_Size)
        return std::string();

    // The abbreviation of the unit's first entry: its attributes and forms.
    Cursor a(abbrev.m_Data, abbrev.m_Size, static_cast<std::size_t>(abbrevOffset));
    // Each abbreviation holds its code, tag, a children byte, then attribute and form pairs ended
    // by 0, 0. Entries that do not match are read through to that end so the next one can be
    // found.
    for (;;)
    {
        std::uint64_t const entry = a.Uleb();
        if (!a.IsOk() || entry == 0)
            return std::string();
        a.Uleb();     // tag
        a.Fixed(1);   // has children
        bool const wanted = entry == code;
        for (;;)
        {
            std::uint64_t const attribute = a.Uleb();
            std::uint64_t const form = a.Uleb();
            if (!a.IsOk())
                return std::string();
            // The constant is signed LEB, but the signed and unsigned forms use the same
            // continuation bit, so reading it as ULEB advances by the right number of bytes.
            if (form == FormImplicitConst)
                a.Uleb();
            if (attribute == 0 && form == 0)
                break;
            if (!wanted)
                continue;
            if (attribute == AtName)
            {
                // c now sits on the name's value, because every earlier attribute of this entry
                // was skipped in order.
                if (form == FormString)
                {
                    char const* text = c.String();
                    return text ? std::string(text) : std::string();
                }
                if (form == FormStrp)
                    return StringAt(str.m_Data, str.m_Size, c.Fixed(offsetSize));
                if (form == FormLineStrp)
                    return StringAt(lineStr.m_Data, lineStr.m_Size, c.Fixed(offsetSize));
                return std::string();
            }
            if (!SkipForm(c, form, addressSize, offsetSize, version) || !c.IsOk())
                return std::string();
        }
        // The matching abbreviation ended without a name attribute.
        if (wanted)
            return std::string();
    }
}

// Walks each address-range set in .debug_aranges. Each set names a unit offset and lists address
// and length pairs. unitSource resolves each unit's name only once, and sourceIndex stores each
// distinct name once, so ranges keep a small index into m_Sources.
void ElfImage::ReadSourceRanges(std::vector<Section> const& sections)
{
    Bytes const aranges = SectionBytes(sections, ".debug_aranges");
    Bytes const info = SectionBytes(sections, ".debug_info");
    Bytes const abbrev = SectionBytes(sections, ".debug_abbrev");
    Bytes const str = SectionBytes(sections, ".debug_str");
    Bytes const lineStr = SectionBytes(sections, ".debug_line_str");
    if (!aranges.m_Data || !info.m_Data || !abbrev.m_Data)
        return;

    std::map<std::uint64_t, std::size_t> unitSource; // unit offset -> m_Sources index
    std::map<std::string, std::size_t> sourceIndex;
    Cursor c(aranges.m_Data, aranges.m_Size);
    // At least the 4-byte length must remain before another set can start.
    while (c.IsOk() && aranges.m_Size - c.GetPos() >= 4)
    {
        std::size_t const start = c.GetPos();
        int offsetSize = 4;
        std::uint64_t length = c.Fixed(4);
        if (length == 0xffffffffu)
        {
            offsetSize = 8;
            length = c.Fixed(8);
        }
        std::size_t const body = c.GetPos();
        // A set that claims more than the section holds ends the walk, since the sets after it
        // cannot be located.
        if (!c.IsOk() || length > aranges.m_Size - body)
            break;
        std::size_t const end = body + static_cast<std::size_t>(length);
        c.Fixed(2); // version
        std::uint64_t const unit = c.Fixed(offsetSize);
        int const addressSize = static_cast<int>(c.Fixed(1));
        int const segmentSize = static_cast<int>(c.Fixed(1));
        // Sets with segment selectors or odd address sizes are skipped, but the walk goes on from
        // `end`.
        if (c.IsOk() && (addressSize == 4 || addressSize == 8) && segmentSize == 0)
        {
            auto known = unitSource.find(unit);
            if (known == unitSource.end())
            {
                std::string const name = CompileUnitName(info, abbrev, str, lineStr, unit);
                // A unit without a readable name still gets one empty entry; its ranges are
                // dropped below.
                auto const inserted = sourceIndex.emplace(name, m_Sources.size());
                if (inserted.second)
                    m_Sources.push_back(name);
                known = unitSource.emplace(unit, inserted.first->second).first;
            }
            // The pairs start at a multiple of their own size from the set's start.
            std::size_t const pair = 2 * static_cast<std::size_t>(addressSize);
            std::size_t pos = c.GetPos();
            // The header is 12 bytes in 32-bit DWARF; with 8-byte addresses the pair is 16, so (12
            // + 15) / 16 * 16 = 16 skips 4 padding bytes. With 4-byte addresses, (12 + 7) / 8 * 8
            // also gives 16.
            pos = start + (pos - start + pair - 1) / pair * pair;
            c.SetPos(pos);
            while (c.IsOk() && c.GetPos() + pair <= end)
            {
                std::uint64_t const address = c.Fixed(addressSize);
                std::uint64_t const size = c.Fixed(addressSize);
                // A pair of zeros ends the set's list.
                if (address == 0 && size == 0)
                    break;
                if (size > 0 && !m_Sources[known->second].empty())
                    m_Ranges.push_back({address, address + size, known->second});
            }
        }
        // Jumping to the set's stated end keeps the next set aligned, wherever the pair loop
        // stopped.
        c.SetPos(end);
    }
    // Ranges are sorted by start only and not merged, so FindSource looks only at the last range
    // that starts at or before an address.
    std::sort(m_Ranges.begin(), m_Ranges.end(),
              [](SourceRange const& a, SourceRange const& b) { return a.m_Start < b.m_Start; });
}

// Uses the first segment whose range, rounded down to its 4 KiB page, holds the offset, and shifts
// it by the segment's address delta. For a segment at offset 0x1234 and address 0x11234, offset
// 0x1000 maps to 0x11000.
bool ElfImage::FileOffsetToAddress(std::uint64_t offset, std::uint64_t& address) const
{
    for (Segment const& s : m_Segments)
    {
        // The mapping of a segment starts at the page that holds its first byte.
        std::uint64_t const first = s.m_Offset & ~std::uint64_t(0xfff);
        if (offset >= first && offset < s.m_Offset + s.m_FileSize)
        {
            address = s.m_Address - s.m_Offset + offset;
            return true;
        }
    }
    return false;
}

// upper_bound finds the first symbol that starts after the address; stepping back then visits
// earlier starts, nearest first, for up to 16 tries. For A at [0x100, 0x200) and B at [0x180,
// 0x190), address 0x1a0 misses B and returns A.
Symbol const* ElfImage::FindSymbol(std::uint64_t address) const
{
    auto it = std::upper_bound(m_Symbols.begin(), m_Symbols.end(), address,
                               [](std::uint64_t a, Symbol const& s) { return a < s.m_Start; });
    // Nested or overlapping functions (aliases of differing size, code that
    // falls through into a second entry): the nearest one that holds it.
    for (int tries = 0; it != m_Symbols.begin() && tries < 16; ++tries)
    {
        --it;
        if (address < it->m_End)
            return &*it;
    }
    return nullptr;
}

// A linear scan in address order. Names dropped by the one-symbol-per-start rule are not found.
Symbol const* ElfImage::FindSymbolByName(std::string const& name) const
{
    for (Symbol const& s : m_Symbols)
        if (s.m_Name == name)
            return &s;
    return nullptr;
}

// The returned pointer points into m_Sources and stays valid until the next Clear, Load or Parse.
std::string const* ElfImage::FindSource(std::uint64_t address) const
{
    auto it = std::upper_bound(m_Ranges.begin(), m_Ranges.end(), address,
                               [](std::uint64_t a, SourceRange const& r) { return a < r.m_Start; });
    if (it == m_Ranges.begin())
        return nullptr;
    --it;
    return address < it->m_End ? &m_Sources[it->m_Source] : nullptr;
}
} // namespace ArmProfile
