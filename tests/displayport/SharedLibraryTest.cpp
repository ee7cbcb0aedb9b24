// The built libdisplayport.so as the console's GL ES driver sees it: exactly the
// fourteen names it looks up, and nothing else in the build depending on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace
{
// Relative path, so the tests must be run from the build's run folder.
const char* const LibraryPath = "./libdisplayport.so";

// Compared against the library's full export list, so it must change whenever an exported name is
// added or removed.
const std::set<std::string> DriverNames = {
    "GLESOAL_Initalize",
    "GLESOAL_Finalize",
    "GLESOAL_SetWindow",
    "GLESOAL_GetWindowSize",
    "GLESOAL_GetDisplayDirection",
    "GLESOAL_Sleep",
    "GLESOAL_SetDisplayAddress",
    "GLESOAL_SwapBufferCallback",
    "GLESOAL_WaitForDisplayAddressPatched",
    "OS_InitFakeOS",
    "OS_GetWindowSize",
    "OS_Sleep",
    "OS_GetTickCount",
    "OS_CreateWindow",
};

// The command's stderr is discarded. A failed popen returns empty text, which callers see as no
// symbols at all.
std::string RunCommand(const std::string& command)
{
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// "address type name" lines of nm, mapped to name -> type.
std::map<std::string, char> DynamicSymbols(const std::string& options, const std::string& path)
{
    std::map<std::string, char> symbols;
    std::istringstream lines(RunCommand("nm -D " + options + " '" + path + "'"));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string first, second, third;
        fields >> first >> second >> third;
        if (third.empty()) // undefined symbols have no address
            symbols[second] = first[0];
        else
            symbols[third] = second[0];
    }
    return symbols;
}

// A file shorter than four bytes fails the stream check and is not treated as ELF.
bool IsElf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    file.read(magic, 4);
    return file && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// Every defined dynamic symbol must be a text symbol, and the set of names must equal DriverNames
// exactly, with no extras and none missing.
TEST(SharedLibraryTest, ExportsExactlyTheDriverNames)
{
    ASSERT_TRUE(std::filesystem::exists(LibraryPath)) << "run the tests from the run folder";
    const std::map<std::string, char> symbols = DynamicSymbols("--defined-only", LibraryPath);
    std::set<std::string> names;
    for (const auto& [name, type] : symbols)
    {
        names.insert(name);
        EXPECT_EQ('T', type) << name;
    }
    EXPECT_EQ(DriverNames, names);
}

TEST(SharedLibraryTest, LoaderFindsTheNamesAndNothingInternal)
{
    // RTLD_NOW resolves everything at load time, so an unresolved dependency makes dlopen fail
    // here.
    void* library = dlopen(LibraryPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    for (const std::string& name : DriverNames)
        EXPECT_NE(nullptr, dlsym(library, name.c_str())) << name;
    // Misspelt the usual way, and the internals, must not resolve.
    for (const char* name :
         {"GLESOAL_Initialize", "_ZN11DisplayPort14GetSystemCallsEv", "_ZN11DisplayPort5fb_fdE"})
        EXPECT_EQ(nullptr, dlsym(library, name)) << name;

    // Calling one export through dlsym checks that it works without the test fixture or any setup.
    typedef void (*GetWindowSize)(int*, int*);
    GetWindowSize getWindowSize = reinterpret_cast<GetWindowSize>(dlsym(library, "GLESOAL_GetWindowSize"));
    ASSERT_NE(nullptr, getWindowSize);
    int width = 0;
    int height = 0;
    getWindowSize(&width, &height);
    EXPECT_EQ(240, width);
    EXPECT_EQ(320, height);
    dlclose(library);
}

TEST(SharedLibraryTest, NothingElseInTheRunFolderUsesTheLibrary)
{
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
    {
        const std::filesystem::path& path = entry.path();
        const std::string name = path.filename().string();
        // Skips the library itself, the test binary and non-ELF files.
        if (!entry.is_regular_file() || name == "libdisplayport.so" || name == "test_displayport" ||
            !IsElf(path))
            continue;
        // A nonzero count guards against passing vacuously when the loop finds nothing to check.
        ++checked;
        SCOPED_TRACE(name);
        const std::string dynamic = RunCommand("readelf -d '" + path.string() + "'");
        // No dynamic entry may name the library, and no undefined symbol may be one of the driver
        // names.
        EXPECT_EQ(std::string::npos, dynamic.find("libdisplayport")) << dynamic;
        for (const auto& [symbol, type] : DynamicSymbols("--undefined-only", path.string()))
            EXPECT_EQ(0u, DriverNames.count(symbol)) << symbol;
    }
    // At least the engine library is there to look at.
    EXPECT_GT(checked, 0);
}
} // namespace
