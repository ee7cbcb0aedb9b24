/*
 * Decides which region a function's instructions are charged to, from the file it was loaded from,
 * its symbol name and its compilation unit's source path. Driver, decoder and library files are
 * recognised by name pieces matched as substrings, and the program's own files by their folder.
 * The compiler's floating-point and integer helpers are recognised by their symbol names alone.
 * Classify applies these tests in a fixed order, and the first one that matches decides the
 * region.
 */
#include "Regions.h"

#include <cstring>

namespace ArmProfile
{
namespace
{
bool StartsWith(std::string const& text, char const* prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed first.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The file name part of a path.
std::string BaseName(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    // With no slash, the whole path is the name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

char const* GetRegionName(Region region)
{
    switch (region)
    {
    case Region::GameEngine:
        return "game+engine";
    case Region::SoftFloat:
        return "soft-float";
    case Region::IntHelpers:
        return "int helpers";
    case Region::CLibrary:
        return "C library";
    case Region::Decoders:
        return "decoders";
    case Region::GLDriver:
        return "GL driver";
    case Region::Rest:
    // Count is not a real region; it falls through with Rest to the same name.
    case Region::Count:
        break;
    }
    return "rest";
}

// These are the lists the rules start with; each setter replaces a whole list rather than adding
// to it.
RegionRules::RegionRules()
{
    // The host GL ES driver and what it loads: Mesa's libraries, its
    // renderer with LLVM, and their own dependencies.
    SetDriverFiles("libopengles_lite:libEGL:libGLES:libGLdispatch:libglapi:libgbm:_dri.so:libgallium:libLLVM:"
                   "libdrm:libwayland:libxcb:libX11:libXext:libXfixes:libXxf86vm:libxshmfence:libexpat:"
                   "libz3:libsensors:libelf:libedit:libtinfo:libxml2:libffi:libicu:liblzma:libzstd:libbsd:"
                   "libmd.so:libXau:libXdmcp");
    SetDecoderFiles("libvorbis:libogg:libmad:libFLAC:libmp3lame:/tremor/:/libmad/:/flac/:kiss_fft");
    SetLibraryFiles("libc.so:libm.so:libstdc++:libgcc_s:ld-linux:libpthread:libdl.so:librt.so");
}

std::vector<std::string> RegionRules::Split(std::string const& list)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The <= lets a last piece run to the end of the list; empty pieces are dropped, so "a::b:"
    // gives "a" and "b", and an empty list gives none.
    while (start <= list.size())
    {
        std::size_t const end = list.find(':', start);
        std::string const piece = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

void RegionRules::AddOwnFolder(std::string const& folder)
{
    if (folder.empty())
        return;
    // The trailing slash keeps the prefix test in IsOwnFile from matching a sibling, so "/game"
    // cannot claim "/game2/x".
    m_OwnFolders.push_back(folder.back() == '/' ? folder : folder + "/");
}

bool RegionRules::HoldsAny(std::string const& text, std::vector<std::string> const& pieces)
{
    for (std::string const& piece : pieces)
        if (text.find(piece) != std::string::npos)
            return true;
    return false;
}

bool RegionRules::IsOwnFile(std::string const& path) const
{
    // Only files directly inside a folder count: with "/run/", "/run/game" matches but
    // "/run/lib/x.so" does not, since another slash follows the prefix.
    for (std::string const& folder : m_OwnFolders)
        if (path.compare(0, folder.size(), folder) == 0 && path.find('/', folder.size()) == std::string::npos)
            return true;
    return false;
}

bool RegionRules::IsDriverFile(std::string const& path) const
{
    // Only the file name is matched, so folder names in the path never put a file in the driver.
    return !path.empty() && HoldsAny(BaseName(path), m_Driver);
}

bool RegionRules::IsSoftFloatRoutine(std::string const& symbol)
{
    // The ARM run-time ABI's names (__aeabi_dadd, __aeabi_f2iz, __aeabi_cdcmple,
    // __aeabi_ui2d, ...) and the GNU ones (__adddf3, __fixsfsi, __floatunsidf,
    // __extendsfdf2, __ltsf2, __mulsc3, __powidf2, the half-float conversions).
    if (StartsWith(symbol, "__aeabi_"))
    {
        // r is the name after "__aeabi_"; comparisons such as cdcmple and cfrcmple are caught here
        // by cmp or rcmp after the c and the d or f.
        std::string const r = symbol.substr(8);
        if (r.size() > 2 && r[0] == 'c' && (r[1] == 'd' || r[1] == 'f'))
            return StartsWith(r.substr(2), "cmp") || StartsWith(r.substr(2), "rcmp");
        if (!r.empty() && (r[0] == 'd' || r[0] == 'f'))
        {
            std::string const op = r.substr(1);
            // After a d or f, the basic operations must match exactly, any comparison matches by
            // its cmp prefix, and conversions such as f2iz or d2f match by their leading 2.
            return op == "add" || op == "sub" || op == "rsub" || op == "mul" || op == "div" || op == "neg" ||
                   StartsWith(op, "cmp") || StartsWith(op, "2");
        }
        // Integer-to-floating conversions such as i2d or ul2f.
        for (char const* from : {"i2", "l2", "ui2", "ul2"})
            if (r == std::string(from) + "d" || r == std::string(from) + "f")
                return true;
        return false;
    }
    // Among "__gnu_" names, only the half-float conversions count.
    if (StartsWith(symbol, "__gnu_"))
        return StartsWith(symbol, "__gnu_f2h_") || StartsWith(symbol, "__gnu_h2f_") ||
               StartsWith(symbol, "__gnu_d2h_");
    if (!StartsWith(symbol, "__"))
        return false;
    std::string const r = symbol.substr(2);
    for (char const* name : {"extendsfdf2", "truncdfsf2", "mulsc3", "muldc3", "divsc3", "divdc3", "powisf2",
                             "powidf2"})
        if (r == name)
            return true;
    auto const isMode = [](std::string const& text, std::size_t at) {
        return text.compare(at, 2, "sf") == 0 || text.compare(at, 2, "df") == 0;
    };
    auto const isInt = [](std::string const& text, std::size_t at) {
        return text.compare(at, 2, "si") == 0 || text.compare(at, 2, "di") == 0;
    };
    // add, sub, ... on single or double: __addsf3, __ltdf2, __unordsf2
    for (char const* op : {"add", "sub", "mul", "div", "neg", "cmp", "eq", "ne", "gt", "ge", "lt", "le", "unord"})
    {
        std::size_t const n = std::strlen(op);
        // The name must be the op, a mode and then 2 or 3: addsf3 has n = 3 and length 6, and
        // ltdf2 has n = 2 and length 5.
        if (r.size() == n + 3 && r.compare(0, n, op) == 0 && isMode(r, n) && (r[n + 2] == '2' || r[n + 2] == '3'))
            return true;
    }
    // __fix[uns](sf|df)(si|di), __float[un](si|di)(sf|df)
    for (char const* stem : {"fix", "fixuns"})
    {
        std::size_t const n = std::strlen(stem);
        // Stem, floating mode, then integer mode: fixdfsi, or fixunssfdi with the longer stem.
        if (r.size() == n + 4 && r.compare(0, n, stem) == 0 && isMode(r, n) && isInt(r, n + 2))
            return true;
    }
    for (char const* stem : {"float", "floatun"})
    {
        std::size_t const n = std::strlen(stem);
        // float puts the integer mode first: floatsidf, and with the floatun stem floatunsisf,
        // whose length 11 is 7 + 4.
        if (r.size() == n + 4 && r.compare(0, n, stem) == 0 && isInt(r, n) && isMode(r, n + 2))
            return true;
    }
    return false;
}

bool RegionRules::IsIntegerRoutine(std::string const& symbol)
{
    // Any "__aeabi_" name that is not floating point counts here, idiv and ldivmod alike.
    if (StartsWith(symbol, "__aeabi_"))
        return !IsSoftFloatRoutine(symbol);
    // "__sync_" names are the compiler's atomic builtins.
    if (StartsWith(symbol, "__sync_"))
        return true;
    if (!StartsWith(symbol, "__"))
        return false;
    std::string const r = symbol.substr(2);
    for (char const* name : {"divsi3", "udivsi3", "modsi3", "umodsi3", "divdi3", "udivdi3", "moddi3", "umoddi3",
                             "udivmoddi4", "divmoddi4", "udiv_w_sdiv", "gnu_ldivmod_helper", "muldi3", "ashldi3",
                             "ashrdi3", "lshrdi3", "cmpdi2", "ucmpdi2", "bswapsi2", "bswapdi2"})
        if (r == name)
            return true;
    // Bit-counting helpers for 32- and 64-bit operands, e.g. clzsi2 and popcountdi2.
    for (char const* stem : {"clz", "ctz", "popcount", "parity", "ffs", "clrsb"})
        if (r == std::string(stem) + "si2" || r == std::string(stem) + "di2")
            return true;
    return false;
}

Region RegionRules::Classify(std::string const& path, std::string const& symbol, std::string const& source) const
{
    // The driver test comes first, so helper routines linked into driver files are charged to the
    // driver.
    if (IsDriverFile(path))
        return Region::GLDriver;
    // In any other file, the program's own included, helper routines are recognised by name.
    if (IsSoftFloatRoutine(symbol))
        return Region::SoftFloat;
    if (IsIntegerRoutine(symbol))
        return Region::IntHelpers;
    // Decoder pieces are tried against both the file name and the source path. A piece with a
    // slash, such as /tremor/, can only match the source, since a base name holds no slash. This
    // test comes before IsOwnFile, so decoders compiled into the program count as decoders.
    if ((!path.empty() && HoldsAny(BaseName(path), m_Decoders)) || (!source.empty() && HoldsAny(source, m_Decoders)))
        return Region::Decoders;
    if (IsOwnFile(path))
        return Region::GameEngine;
    // Library names are tried last, after the program's own files.
    if (!path.empty() && HoldsAny(BaseName(path), m_Libraries))
        return Region::CLibrary;
    return Region::Rest;
}
} // namespace ArmProfile
