#pragma once
// Shared by the device tests: a log written to a file that the test can read,
// and a scratch folder that is removed afterwards.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Velmora/System/Logger.h"

namespace VelmoraTest
{
// A scratch folder under the system's temporary directory.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/velmora_app_XXXXXX";
        char* made = mkdtemp(pattern);
        m_Path = made ? made : "/tmp";
    }
    ~TempDir()
    {
        if (m_Path != "/tmp")
            std::system(("rm -rf '" + m_Path + "'").c_str());
    }
    std::string File(std::string const& name) const { return m_Path + "/" + name; }
    std::string const& Path() const { return m_Path; }

private:
    std::string m_Path;
};

inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Sends the process log to a file for the lifetime of the object. Text()
// closes the log to read what was written and opens it again.
class LogCapture
{
public:
    LogCapture() : m_Part(0)
    {
        Velmora::Logger::Exit();
        Open();
    }
    ~LogCapture()
    {
        Velmora::Logger::Exit();
        for (int i = 0; i <= m_Part; ++i)
            std::remove(PartPath(i).c_str());
        Velmora::Logger::Init(">console");
    }
    std::string Text()
    {
        Velmora::Logger::Exit();
        m_Text += ReadFile(PartPath(m_Part));
        ++m_Part;
        Open();
        return m_Text;
    }
    bool Contains(std::string const& line) { return Text().find(line) != std::string::npos; }

private:
    void Open() { Velmora::Logger::Init(PartPath(m_Part).c_str()); }
    std::string PartPath(int part) const { return m_Dir.File("log" + std::to_string(part) + ".txt"); }

    TempDir m_Dir;
    std::string m_Text;
    int m_Part;
};

// Every engine call may log, so the tests run with the log on the console
// unless a test captures it.
class ConsoleLog : public ::testing::Environment
{
public:
    void SetUp() override { Velmora::Logger::Init(">console"); }
    void TearDown() override { Velmora::Logger::Exit(); }
};
inline ::testing::Environment* const s_ConsoleLog = ::testing::AddGlobalTestEnvironment(new ConsoleLog);
} // namespace VelmoraTest
