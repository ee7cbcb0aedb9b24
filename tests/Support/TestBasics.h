#pragma once
// The helpers every test area shares that leave the engine log alone: the
// source tree, whole-file reads and writes, a temporary folder, scoped
// environment settings and working folders. TestSupport.h adds the engine log;
// only the logger's own tests, which need it closed, include this header alone.
// Each helper has one meaning, written beside it; test areas do not keep
// copies of their own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace TestSupport
{
namespace fs = std::filesystem;

// The source tree (for fixtures and references kept beside the tests). CTest
// sets VELMORA_TEST_SOURCE_DIR; a test program started by hand from build/run
// finds the tree two folders up.
inline std::string SourceDir()
{
    char const* dir = std::getenv("VELMORA_TEST_SOURCE_DIR");
    return dir ? dir : "../..";
}

// A display to open windows on (the window tests run under scripts/xvfb-tests).
inline bool HasDisplay()
{
    char const* display = std::getenv("DISPLAY");
    return display && *display;
}

// ---- files ----------------------------------------------------------------

// The whole file; empty when it cannot be read.
inline std::vector<unsigned char> ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines without their line ends.
inline std::vector<std::string> ReadLines(std::string const& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text's lines without their line ends (a last line without one counts).
inline std::vector<std::string> SplitLines(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One of the lines is exactly `line` (no line end).
inline bool HasLine(std::vector<std::string> const& lines, std::string const& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One line of the text is exactly `line`: for a log kept after its capture ended.
inline bool HasLine(std::string const& text, std::string const& line)
{
    return HasLine(SplitLines(text), line);
}

// Creates or replaces the file; false when it could not be written whole.
inline bool WriteBytes(std::string const& path, std::vector<unsigned char> const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

inline bool WriteText(std::string const& path, std::string const& text)
{
    return WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// ---- temporary folder -----------------------------------------------------

// A fresh folder under the system's temporary folder, named after `prefix`,
// removed with everything in it when the object goes (also folders a test made
// read-only).
class TempDir
{
public:
    explicit TempDir(std::string const& prefix = "velmora-test")
    {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = ::mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary folder " << pattern;
        m_Path = made ? made : "";
    }
    ~TempDir()
    {
        if (m_Path.empty())
            return;
        std::error_code ignored;
        // A test may have taken the write permission away to make a write fail.
        for (auto it = fs::recursive_directory_iterator(m_Path, ignored); !ignored && it != fs::end(it);
             it.increment(ignored))
        {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        ignored.clear();
        fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_Path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    bool IsValid() const { return !m_Path.empty(); }
    std::string const& Path() const { return m_Path; }
    // The path of `name` inside the folder (nothing is created).
    std::string File(std::string const& name) const { return m_Path + "/" + name; }
    std::string operator/(std::string const& name) const { return File(name); }

    // Names of the folder's own entries, sorted.
    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (auto const& entry : fs::directory_iterator(m_Path, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_Path;
};

// ---- process settings -----------------------------------------------------

// Sets (or, with null, clears) one environment variable for a scope.
class EnvSetting
{
public:
    EnvSetting(char const* name, char const* value) : m_Name(name)
    {
        char const* old = std::getenv(name);
        m_HadOld = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvSetting()
    {
        if (m_HadOld)
            ::setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }
    EnvSetting(EnvSetting const&) = delete;
    EnvSetting& operator=(EnvSetting const&) = delete;

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};

// Runs a scope in another working folder and returns to the old one.
class WorkingDir
{
public:
    explicit WorkingDir(fs::path const& path) : m_Old(fs::current_path()) { fs::current_path(path); }
    ~WorkingDir()
    {
        std::error_code ignored;
        fs::current_path(m_Old, ignored);
    }
    WorkingDir(WorkingDir const&) = delete;
    WorkingDir& operator=(WorkingDir const&) = delete;

private:
    fs::path m_Old;
};
} // namespace TestSupport
