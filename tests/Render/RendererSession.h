#pragma once
// The engine's renderer started on the host GL ES driver, headless, with the
// driver's call trace and the captured frames in a temporary folder and the
// engine's log captured. Tests read back what reached GL from the trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Render/Wiz/RenderWizGL.h"
#include "tests/Support/TestSupport.h"

namespace RenderTestSupport
{
using namespace TestSupport;

class RendererSession : public ::testing::Test
{
protected:
    RendererSession()
        : m_Cd(fs::path(VELMORA_HOST_DRIVER).parent_path()), m_Window("VELMORA_WINDOW", "0"),
          m_Capture("VELMORA_CAPTURE", FramesDir().c_str()), m_Frames("VELMORA_CAPTURE_FRAMES", nullptr),
          m_Trace("VELMORA_GL_TRACE", TracePath().c_str())
    {
        fs::create_directories(FramesDir());
        Velmora::Fixed::InitLookupTables();
    }

    void SetUp() override { ASSERT_TRUE(Start()); }

    void TearDown() override
    {
        if (m_Render)
            m_Render->Exit();
        m_Render = nullptr;
    }

    bool Start()
    {
        m_Render = static_cast<Velmora::RenderWizGL*>(Velmora::Render::Create());
        return m_Render->Init();
    }

    fs::path TracePath() const { return fs::path(m_Dir.Path()) / "trace.txt"; }
    fs::path FramesDir() const { return fs::path(m_Dir.Path()) / "frames"; }

    // Every call traced so far.
    std::vector<std::string> Trace() const { return ReadLines(TracePath()); }
    // Forgets the calls traced so far: Calls() returns the ones after this.
    void Mark() { m_Mark = Trace().size(); }
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> all = Trace();
        if (m_Mark > all.size())
            return {};
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(m_Mark), all.end());
    }
    // The calls made by one piece of work.
    template<class Work>
    std::vector<std::string> CallsOf(Work work)
    {
        Mark();
        work();
        return Calls();
    }

    static std::string Pointer(const void* p)
    {
        if (!p)
            return "NULL";
        char text[32];
        std::snprintf(text, sizeof(text), "%p", p);
        return text;
    }

    TempDir m_Dir;
    WorkingDir m_Cd;
    EnvSetting m_Window;
    EnvSetting m_Capture;
    EnvSetting m_Frames;
    EnvSetting m_Trace;
    LogCapture m_Log;
    Velmora::Ptr<Velmora::RenderWizGL> m_Render;
    size_t m_Mark = 0;
};

// Whether the lines appear in this order in the calls (others may lie between).
inline ::testing::AssertionResult InOrder(std::vector<std::string> const& calls,
                                          std::vector<std::string> const& expected)
{
    size_t next = 0;
    for (std::string const& line : calls)
        if (next < expected.size() && line == expected[next])
            ++next;
    if (next == expected.size())
        return ::testing::AssertionSuccess();
    std::string text = "missing \"" + expected[next] + "\" in:\n";
    for (std::string const& line : calls)
        text += "  " + line + "\n";
    return ::testing::AssertionFailure() << text;
}

// How many calls start with the prefix (a name and its opening bracket).
inline int Count(std::vector<std::string> const& calls, std::string const& prefix)
{
    int n = 0;
    for (std::string const& line : calls)
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}
} // namespace RenderTestSupport
