#pragma once
// The regions of a program's code that the profiler counts apart: which one a
// function belongs to follows from the file it was loaded from, its name and
// the source file it was compiled from.
#include <string>
#include <vector>

namespace ArmProfile
{
enum class Region
{
    GameEngine, // the program's own code: the files of its run folder
    SoftFloat,  // the compiler's floating-point routines, wherever they are linked
    IntHelpers, // the compiler's integer routines (division, 64-bit shifts)
    CLibrary,   // the C and C++ libraries, the math library, the dynamic loader
    Decoders,   // song decoders, as libraries or compiled into the program
    GLDriver,   // the GL ES driver and everything it loads
    Rest,       // all else: SDL, libpng, code without a file
    Count
};

char const* GetRegionName(Region region);

class RegionRules
{
public:
    RegionRules();

    // Lists of name pieces separated by ':'; a file (or, for the decoders,
    // also a source file) whose path holds one of them belongs to the region.
    void SetDriverFiles(std::string const& list) { m_Driver = Split(list); }
    void SetDecoderFiles(std::string const& list) { m_Decoders = Split(list); }
    void SetLibraryFiles(std::string const& list) { m_Libraries = Split(list); }
    // Folders whose files are the program's own (besides the program's own folder).
    void AddOwnFolder(std::string const& folder);

    bool IsOwnFile(std::string const& path) const;
    bool IsDriverFile(std::string const& path) const;

    // `path`: the loaded file (empty for code without one); `symbol`: the
    // function's name (may be empty); `source`: its compilation unit (may be empty).
    Region Classify(std::string const& path, std::string const& symbol, std::string const& source) const;

    static bool IsSoftFloatRoutine(std::string const& symbol);
    static bool IsIntegerRoutine(std::string const& symbol);
    static std::vector<std::string> Split(std::string const& list);

private:
    static bool HoldsAny(std::string const& text, std::vector<std::string> const& pieces);

    std::vector<std::string> m_Driver;
    std::vector<std::string> m_Decoders;
    std::vector<std::string> m_Libraries;
    std::vector<std::string> m_OwnFolders; // each ending in '/'
};
} // namespace ArmProfile
