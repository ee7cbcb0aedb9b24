// The example program run as the user runs it, from the run folder: headless
// with a replay script (checked against a reference frame, and for
// determinism), and in a window under a display (scripts/xvfb-tests).
#if defined(VELMORA_PLATFORM_HOST)
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Velmora/Image/Image.h"
#include "Velmora/Import/ImportPNG.h"
#include "tests/Support/ChildProgram.h"
#include "tests/Support/TestSupport.h"
#include "tests/Support/XWindow.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
using namespace ChildProgram;

std::string ReplayScript()
{
    // Reference files come from the source tree, not from the run folder.
    return SourceDir() + "/tests/App/references/example.replay";
}

std::string ReferenceFrame()
{
    return SourceDir() + "/tests/App/references/example_frame59.png";
}

int RunExample(std::vector<std::string> const& args, Env const& env, std::string const& logPath)
{
    // The tests read the result as the program's exit status: 0 for a normal end, 2 for a bad
    // argument.
    return RunProgram("velmora-example", args, env, logPath);
}

// A deterministic run: virtual clock, the reference replay, chosen frames saved.
Env ReplayEnv(std::string const& window, std::string const& captureDir, std::string const& frames)
{
    // The virtual clock and the dummy audio driver keep the run free of wall time and of the
    // machine's sound card, so two runs can match byte for byte. The listed frames are saved into
    // captureDir as frame_NNNNNN.png.
    return {{"VELMORA_WINDOW", window},      {"VELMORA_VIRTUAL_CLOCK", "1"},
            {"SDL_AUDIODRIVER", "dummy"},    {"VELMORA_REPLAY", ReplayScript()},
            {"VELMORA_CAPTURE", captureDir}, {"VELMORA_CAPTURE_FRAMES", frames}};
}

// The example's closing line: "Example: N frames, time T, camera at (x, y, z),
// turned (a, b, c) (16.16)".
struct Summary
{
    // -1 until a summary line has been read.
    int m_Frames = -1;
    // Fixed point 16.16, as are the position and rotation: 65536 stands for 1.0.
    int m_Time = 0;
    int m_Position[3] = {0, 0, 0};
    int m_Rotation[3] = {0, 0, 0};
};

bool ReadSummary(std::string const& log, Summary& s)
{
    // Takes the first summary line; the result is false unless all eight numbers are read.
    std::size_t const at = log.find("[I] Example: ");
    if (at == std::string::npos)
        return false;
    return std::sscanf(log.c_str() + at,
                       "[I] Example: %d frames, time %d, camera at (%d, %d, %d), turned (%d, %d, %d)",
                       &s.m_Frames, &s.m_Time, &s.m_Position[0], &s.m_Position[1], &s.m_Position[2],
                       &s.m_Rotation[0], &s.m_Rotation[1], &s.m_Rotation[2]) == 8;
}

TEST(ExampleTest, AReplayedRunGivesTheReferenceFrame)
{
    TempDir dir;
    std::string const log = dir.File("log.txt");
    // 60 frames with no window, saving frame 59, the last one, since frames count from 0. The log
    // is printed if the run fails.
    ASSERT_EQ(RunExample({"60"}, ReplayEnv("0", dir.Path(), "59"), log), 0) << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] "), std::string::npos) << text;
    EXPECT_NE(text.find("[I] App Initialized. Entering MainLoop.\n"), std::string::npos);
    EXPECT_NE(text.find("[I] MainLoop Left.\n"), std::string::npos);
    ExpectLike(dir.File("frame_000059.png"), ReferenceFrame());

    // The script backs off 6 frames, strafes left 12, turns 15 (at 10 units
    // and 90 degrees per second), over one virtual second.
    Summary s;
    ASSERT_TRUE(ReadSummary(text, s)) << text;
    EXPECT_EQ(s.m_Frames, 60);
    // The 60 frames of the virtual clock add up to one second, 65536 in 16.16.
    EXPECT_EQ(s.m_Time, 65536);
    // Strafing left for 12 of the 60 frames at 10 units per second moves 12/60 × 10 = 2 units
    // toward −x.
    EXPECT_NEAR(s.m_Position[0] / 65536.0, -2.0, 0.01);
    EXPECT_EQ(s.m_Position[1], 0);
    EXPECT_NEAR(s.m_Position[2] / 65536.0, 5.0, 0.01);
    EXPECT_EQ(s.m_Rotation[0], 0);
    // Turning for 15 frames at 90 degrees per second gives 15/60 × 90 = 22.5 degrees, which is
    // −(22 × 65536 + 32768) in 16.16.
    EXPECT_EQ(s.m_Rotation[1], -22 * 65536 - 32768); // -22.5 degrees, exactly
    EXPECT_EQ(s.m_Rotation[2], 0);
}

TEST(ExampleTest, TwoReplayedRunsGiveTheSameFramesAndLog)
{
    TempDir first;
    TempDir second;
    std::string const frames = "0,30,59";
    ASSERT_EQ(RunExample({"60"}, ReplayEnv("0", first.Path(), frames), first.File("log.txt")), 0);
    ASSERT_EQ(RunExample({"60"}, ReplayEnv("0", second.Path(), frames), second.File("log.txt")), 0);
    // The frames are compared as raw file bytes, so the PNG files themselves must come out
    // identical.
    for (char const* name : {"frame_000000.png", "frame_000030.png", "frame_000059.png"})
    {
        std::string const a = ReadText(first.File(name));
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == ReadText(second.File(name))) << name;
    }
    std::string const log = ReadText(first.File("log.txt"));
    EXPECT_FALSE(log.empty());
    // The whole logs must match too, so nothing written to them may depend on wall time.
    EXPECT_TRUE(log == ReadText(second.File("log.txt")));
    // The camera moved, so the frames are not all alike.
    EXPECT_FALSE(ReadText(first.File("frame_000000.png")) == ReadText(first.File("frame_000059.png")));
}

TEST(ExampleTest, HeadlessWithoutAFrameCountItStillEnds)
{
    TempDir dir;
    std::string const log = dir.File("log.txt");
    Env const env = {{"VELMORA_WINDOW", "0"}, {"VELMORA_VIRTUAL_CLOCK", "1"}, {"SDL_AUDIODRIVER", "dummy"}};
    ASSERT_EQ(RunExample({}, env, log), 0) << ReadText(log);
    std::string const text = ReadText(log);
    // With no window and no frame count, the program stops itself after 300 frames. Nothing is
    // replayed here, so only the frame count of the summary is checked.
    EXPECT_NE(text.find("[I] No window: stopping after 300 frames.\n"), std::string::npos);
    Summary s;
    ASSERT_TRUE(ReadSummary(text, s));
    EXPECT_EQ(s.m_Frames, 300);
}

TEST(ExampleTest, ABadFrameCountIsRefused)
{
    // Zero, a negative number, trailing junk, an empty argument and a value too large for a 32-bit
    // int must each give exit status 2 and the usage line.
    for (char const* arg : {"0", "-5", "12x", "", "9999999999"})
    {
        TempDir dir;
        std::string const log = dir.File("log.txt");
        EXPECT_EQ(RunExample({arg}, {{"VELMORA_WINDOW", "0"}}, log), 2) << arg;
        EXPECT_NE(ReadText(log).find("[E] usage: velmora-example [frames]"), std::string::npos) << arg;
    }
}

// Under a display: the same replay shows the same picture in the window; the
// keyboard flies the camera; closing the window ends the program cleanly.
class ExampleWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display the test is skipped, not failed.
        if (!HasDisplay())
            GTEST_SKIP() << "needs a display (scripts/xvfb-tests)";
    }
};

TEST_F(ExampleWindowTest, AReplayInTheWindowShowsTheReferenceFrame)
{
    TempDir dir;
    std::string const log = dir.File("log.txt");
    // The same replay with the window on must render the same reference frame. The log must not
    // mention falling back to running without a window.
    ASSERT_EQ(RunExample({"60"}, ReplayEnv("1", dir.Path(), "59"), log), 0) << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] "), std::string::npos) << text;
    EXPECT_EQ(text.find("No window"), std::string::npos) << text;
    ExpectLike(dir.File("frame_000059.png"), ReferenceFrame());
}

TEST_F(ExampleWindowTest, TheKeysFlyTheCameraAndClosingTheWindowEndsTheProgram)
{
    Display* display = XWindow::Open();
    ASSERT_NE(display, nullptr);
    TempDir dir;
    std::string const log = dir.File("log.txt");
    // No replay and no virtual clock here: the camera moves only in response to keys sent to the
    // window.
    pid_t const pid =
        Start("velmora-example", {}, {{"VELMORA_WINDOW", "1"}, {"SDL_AUDIODRIVER", "dummy"}}, log);
    // If no window appears, the child is killed and waited for before failing, so no process
    // outlives the test.
    Window const w = XWindow::Find(display, 60);
    if (!w)
    {
        kill(pid, SIGKILL);
        Wait(pid, 10);
        XCloseDisplay(display);
        FAIL() << "no window appeared\n" << ReadText(log);
    }
    // Left held for half a second, Up tapped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XWindow::SendKey(display, w, XK_Left, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XWindow::SendKey(display, w, XK_Left, false);
    XWindow::SendKey(display, w, XK_Up, true);
    XWindow::SendKey(display, w, XK_Up, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A close request, not a kill, must end the program with status 0 and the log's shutdown
    // lines.
    XWindow::SendClose(display, w);
    int const code = Wait(pid, 60);
    XCloseDisplay(display);
    std::string const text = ReadText(log);
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("[I] KeyboardInput: reading the keys of the window.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[I] The window was closed: asking the program to end.\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[I] MainLoop Left.\n"), std::string::npos);
    EXPECT_NE(text.find("[I] GLAPI_Exit done.\n"), std::string::npos);
    Summary s;
    ASSERT_TRUE(ReadSummary(text, s)) << text;
    // Half a second of Left is about 5 units at 10 units per second. The bound asks for only half
    // a unit, leaving room for start-up delays and uneven timing.
    EXPECT_LT(s.m_Position[0], -65536 / 2) << text; // at least half a unit to the left
    EXPECT_LT(s.m_Position[2], 4 * 65536) << text;  // and a step forward
}
} // namespace
#endif
