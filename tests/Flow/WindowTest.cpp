// The game in a real window, played with real X key events: Space on the
// title, a song chosen, its analysis and race, Escape to end the race, Escape
// on the hiscores and on the title, which ends the program.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>

#include "GameSession.h"
#include "tests/Support/ChildProgram.h"
#include "tests/Support/XWindow.h"

namespace FlowTest
{
namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits until the log has the line (false after `seconds`).
bool WaitForLine(std::string const& log, std::string const& line, int seconds)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (TestSupport::ReadText(log).find(line + "\n") != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(GameWindowTest, ARaceStartedWithTheKeysAndTheGameQuitWithEscape)
{
    if (!TestSupport::HasDisplay())
        GTEST_SKIP() << "needs a display (scripts/xvfb-tests)";
    std::string const run = fs::current_path().string();
    TestSupport::TempDir folder("sonavex-window");
    for (char const* name : {"Data", "libopengles_lite.so", "sonavex"})
        fs::create_symlink(run + "/" + name, folder.File(name));
    fs::create_directory(folder.File("Music"));
    ASSERT_TRUE(WriteSong(folder.File("Music/song.ogg"), 4.0));
    std::string const log = folder.File("log.txt");

    Display* display = XWindow::Open();
    ASSERT_NE(display, nullptr);
    pid_t pid = 0;
    {
        TestSupport::WorkingDir cd(folder.Path());
        pid =
            ChildProgram::Start("sonavex", {}, {{"VELMORA_WINDOW", "1"}, {"SDL_AUDIODRIVER", "dummy"}}, log);
    }
    Window const w = XWindow::Find(display, 60);
    auto give_up = [&](std::string const& why)
    {
        kill(pid, SIGKILL);
        ChildProgram::Wait(pid, 10);
        XCloseDisplay(display);
        return why + "\n" + TestSupport::ReadText(log);
    };
    if (!w)
        FAIL() << give_up("no window appeared");
    struct Step
    {
        KeySym m_Key;
        char const* m_Then; // the log line the key leads to
    };
    Step const steps[] = {
        {XK_space, "[D] MainApp/InitState: SelSong"}, {XK_Down, ""},
        {XK_Return, "[D] MainApp/InitState: Play"},   {XK_Escape, "[D] MainApp/InitState: Hiscore"},
        {XK_Escape, "[D] MainApp/InitState: Menu"},   {XK_Escape, "[I] MainLoop Left."},
    };
    ASSERT_TRUE(WaitForLine(log, "[D] MainApp/InitState: Menu", 60)) << give_up("the title did not come");
    for (Step const& step : steps)
    {
        XWindow::Tap(display, w, step.m_Key);
        std::this_thread::sleep_for(200ms);
        if (*step.m_Then && !WaitForLine(log, step.m_Then, 60))
            FAIL() << give_up(std::string("no \"") + step.m_Then + "\"");
    }
    int const code = ChildProgram::Wait(pid, 60);
    XCloseDisplay(display);
    std::string const text = TestSupport::ReadText(log);
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find("[I] KeyboardInput: reading the keys of the window.\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(folder.File("Music/song.ogg.trk")));
    EXPECT_TRUE(fs::exists(folder.File("Music/song.ogg.scr")));
    EXPECT_NE(text.find("[D] program-end\n"), std::string::npos) << text;
}
} // namespace
} // namespace FlowTest
