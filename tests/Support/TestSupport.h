#pragma once
// What every test area shares: the helpers of TestBasics.h (source tree, files,
// temporary folder, environment and working folder scopes) and the engine log,
// on the standard error stream for the whole program and captured into a file
// where a test reads it. Each helper has one meaning, written beside it; test
// areas do not keep copies of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Velmora/System/Logger.h"
#include "tests/Support/TestBasics.h"

namespace TestSupport
{
// ---- the engine log -------------------------------------------------------

// Puts the process-wide engine log (back) on the standard error stream. The
// logger closes its stream on exit, so it never gets the process's own stderr
// to close: it opens "/dev/stderr" instead.
inline void LogToStderr()
{
    Velmora::Logger::Exit();
    Velmora::Logger::Init("/dev/stderr");
}

// Sends the process-wide engine log into a file of its own from construction
// until the object goes; then the log goes to the standard error stream again.
class LogCapture
{
public:
    LogCapture() : m_Dir("velmora-log"), m_Path(m_Dir.File("log.txt")) { Clear(); }
    ~LogCapture() { LogToStderr(); }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    // Everything logged since the capture started or was last cleared, without
    // the banner line the logger writes when it opens a file. The capture goes on.
    std::string Text() const
    {
        std::fflush(nullptr);
        std::string text = ReadText(m_Path);
        if (text.compare(0, 10, "---- START") == 0)
            text.erase(0, text.find('\n') + 1);
        return text;
    }
    std::vector<std::string> Lines() const { return SplitLines(Text()); }
    // The lines logged since the capture started or was last cleared; clears,
    // so that the next call returns only what is logged after this one.
    std::vector<std::string> TakeLines()
    {
        std::vector<std::string> lines = Lines();
        Clear();
        return lines;
    }
    // `text` appears anywhere in the log (part of a line or several lines).
    bool Contains(std::string const& text) const { return Text().find(text) != std::string::npos; }
    // One logged line is exactly `line` (severity tag included, no line end).
    bool HasLine(std::string const& line) const { return TestSupport::HasLine(Lines(), line); }
    // How many logged lines are exactly `line`.
    int CountLines(std::string const& line) const
    {
        std::vector<std::string> const lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Forgets what was logged so far; the capture goes on.
    void Clear()
    {
        Velmora::Logger::Exit();
        Velmora::Logger::Init(m_Path.c_str());
    }
    std::string const& Path() const { return m_Path; }

private:
    TempDir m_Dir;
    std::string m_Path;
};

// Runs `action` with the engine log captured and returns what it logged
// (without the banner).
template<class Action>
std::string CaptureLog(Action&& action)
{
    LogCapture log;
    action();
    return log.Text();
}

// The engine logs through one process-wide logger; a test program that links
// this header has it on the standard error stream for all its tests.
class StderrLog : public ::testing::Environment
{
public:
    void SetUp() override { LogToStderr(); }
    void TearDown() override { Velmora::Logger::Exit(); }
};
inline ::testing::Environment* const g_StderrLog = ::testing::AddGlobalTestEnvironment(new StderrLog);
} // namespace TestSupport
