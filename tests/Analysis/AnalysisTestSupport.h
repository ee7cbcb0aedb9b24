#pragma once
// Shared by the analysis tests: a temporary folder, a captured log, and songs
// made by the synthesiser.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "SongSynth.h"
#include "Velmora/System/Logger.h"

// A fresh folder under the system's temporary folder, removed with everything
// in it at the end of the test.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonavex-analysis-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = ::mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr);
        m_Path = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code error;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, error);
    }
    std::string operator/(std::string const& name) const { return m_Path + "/" + name; }
    std::string const& GetPath() const { return m_Path; }

    // Names of the entries in the folder, sorted.
    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_Path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_Path;
};

// Sends the engine log to a file for the lifetime of the object.
class LogCapture
{
public:
    explicit LogCapture(TempFolder const& folder) : m_Path(folder / "log.txt")
    {
        Velmora::Logger::Exit();
        Velmora::Logger::Init(m_Path.c_str());
    }
    ~LogCapture() { Velmora::Logger::Exit(); }

    // Everything logged so far.
    std::string Text() const
    {
        std::fflush(nullptr);
        std::ifstream in(m_Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Contains(std::string const& line) const { return Text().find(line + "\n") != std::string::npos; }

private:
    std::string m_Path;
};

inline std::vector<unsigned char> ReadBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(std::string const& path, std::vector<unsigned char> const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline SongSynth::SongSpec MakeSpec(SongSynth::Content content, int rate, int channels, long frames)
{
    SongSynth::SongSpec spec;
    spec.m_Content = content;
    spec.m_SampleRate = rate;
    spec.m_Channels = channels;
    spec.m_Frames = frames;
    return spec;
}

inline std::string WriteSong(TempFolder const& folder, std::string const& name,
                             SongSynth::SongSpec const& spec)
{
    std::string const path = folder / name;
    std::string error;
    EXPECT_TRUE(SongSynth::WriteOgg(path, spec, &error)) << error;
    return path;
}

// Running the command-line tools (the tests run in the folder that holds them).
struct RunResult
{
    int m_Status;
    std::string m_Output;
};

inline std::string Quote(std::string const& text)
{
    return "'" + text + "'";
}

// Runs a command line with its standard output captured (standard error is
// dropped) and returns its exit status.
inline RunResult RunCommand(std::string const& command)
{
    RunResult result{-1, ""};
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.m_Output.append(buffer, n);
    int const status = ::pclose(pipe);
    result.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool Has(RunResult const& r, std::string const& text)
{
    return r.m_Output.find(text) != std::string::npos;
}
