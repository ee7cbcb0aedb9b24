#pragma once
// Small helpers shared by the renderer tests: a scratch folder, the log in a
// file, environment settings that undo themselves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Velmora/System/Logger.h"

namespace RenderTestSupport
{
namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A fresh folder, removed again with everything in it.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-render-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            m_Path = name.data();
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            fs::remove_all(m_Path, ignored);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// Runs the test in another working directory and returns to the old one.
class WorkingDir
{
public:
    explicit WorkingDir(const fs::path& path) : m_Old(fs::current_path()) { fs::current_path(path); }
    ~WorkingDir() { fs::current_path(m_Old); }

private:
    fs::path m_Old;
};

// Sets (or with null clears) one environment variable for a scope.
class EnvSetting
{
public:
    EnvSetting(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_HadOld = old != nullptr;
        if (old)
            m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvSetting()
    {
        if (m_HadOld)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};

// Sends the engine's log to a file for a scope; Lines() reads it back.
class LogFile
{
public:
    explicit LogFile(fs::path path) : m_Path(std::move(path))
    {
        Velmora::Logger::Exit();
        Velmora::Logger::Init(m_Path.c_str());
    }
    // Leaves no logger behind: closing a console logger would close stderr.
    ~LogFile() { Velmora::Logger::Exit(); }
    // The lines logged since the last call (the log file starts afresh).
    std::vector<std::string> Lines()
    {
        Velmora::Logger::Exit();
        std::vector<std::string> lines = ReadLines(m_Path);
        Velmora::Logger::Init(m_Path.c_str());
        return lines;
    }

private:
    fs::path m_Path;
};

} // namespace RenderTestSupport
