// The game in a real window, played with real X key events: Space on the
// title, a song chosen, its analysis and race, Escape to end the race, Escape
// on the hiscores and on the title, which ends the program. And the window
// itself: its title, the picture scaled by whole factors in any size, full
// screen on F11 and the window's size kept for the next start.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "GameSession.h"
#include "tests/Support/ChildProgram.h"
#include "tests/Support/XWindow.h"
// After the game's headers: Xlib's macros (None, ...) would clash with them.
#include <X11/Xutil.h>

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
    Window const w = XWindow::Find(display, pid, 60, "Sonavex");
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
        // Every key so far reached the window (the last key's release may
        // find the window already gone: the game ends on the press).
        XSync(display, False);
        EXPECT_EQ(XWindow::Errors(), 0) << "a key went to a window that was gone";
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
// How many times the log holds the line.
int CountLines(std::string const& log, std::string const& line)
{
    int count = 0;
    for (std::string const& l : TestSupport::SplitLines(TestSupport::ReadText(log)))
        count += l == line;
    return count;
}

// Checks the window's pixels: black outside the picture's place (the largest
// whole factor of 320 x 240, centred), each picture pixel a square of
// scale x scale alike inside it, and something drawn.
::testing::AssertionResult ShowsScaledPicture(Display* display, Window w, int width, int height, int scale)
{
    XImage* image = XGetImage(display, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return ::testing::AssertionFailure() << "cannot read the window";
    int const left = (width - 320 * scale) / 2;
    int const top = (height - 240 * scale) / 2;
    int outsideLit = 0, unevenBlocks = 0, lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned long const pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            bool const inside = x >= left && x < left + 320 * scale && y >= top && y < top + 240 * scale;
            if (!inside)
            {
                outsideLit += pixel != 0;
                continue;
            }
            lit += pixel != 0;
            // The block's first pixel.
            int const bx = left + (x - left) / scale * scale;
            int const by = top + (y - top) / scale * scale;
            unevenBlocks += (XGetPixel(image, bx, by) & 0xFFFFFF) != pixel;
        }
    XDestroyImage(image);
    if (outsideLit || unevenBlocks || lit == 0)
        return ::testing::AssertionFailure()
               << outsideLit << " lit pixels outside the picture, " << unevenBlocks
               << " pixels unlike their block, " << lit << " lit inside";
    return ::testing::AssertionSuccess();
}

TEST(GameWindowTest, TheWindowScalesByWholeFactorsGoesFullScreenOnF11OrAltEnterAndKeepsItsSize)
{
    if (!TestSupport::HasDisplay())
        GTEST_SKIP() << "needs a display (scripts/xvfb-tests)";
    std::string const run = fs::current_path().string();
    TestSupport::TempDir folder("sonavex-window");
    for (char const* name : {"Data", "libopengles_lite.so", "sonavex"})
        fs::create_symlink(run + "/" + name, folder.File(name));
    fs::create_directory(folder.File("Music"));
    std::string const log = folder.File("log.txt");
    std::string const config = folder.File("config");
    Display* display = XWindow::Open();
    ASSERT_NE(display, nullptr);
    auto start = [&]
    {
        TestSupport::WorkingDir cd(folder.Path());
        return ChildProgram::Start(
            "sonavex", {},
            {{"VELMORA_WINDOW", "1"}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", config}}, log);
    };
    pid_t pid = start();
    auto give_up = [&](std::string const& why)
    {
        kill(pid, SIGKILL);
        ChildProgram::Wait(pid, 10);
        XCloseDisplay(display);
        return why + "\n" + TestSupport::ReadText(log);
    };
    Window w = XWindow::Find(display, pid, 60, "Sonavex");
    if (!w)
        FAIL() << give_up("no window titled Sonavex");
    ASSERT_TRUE(WaitForLine(log, "[D] MainApp/InitState: Menu", 60)) << give_up("the title did not come");

    struct Size
    {
        int m_Width;
        int m_Height;
        int m_Scale;
    } const sizes[] = {{1000, 700, 2}, {1000, 800, 3}, {400, 300, 1}, {641, 1000, 2}};
    for (Size const& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.m_Width) + " x " + std::to_string(size.m_Height));
        XResizeWindow(display, w, unsigned(size.m_Width), unsigned(size.m_Height));
        XSync(display, False);
        std::string const line =
            "[I] HostWindow: " + std::to_string(size.m_Width) + " x " + std::to_string(size.m_Height);
        if (!WaitForLine(log, line, 30))
            FAIL() << give_up("no \"" + line + "\"");
        // A few frames drawn at the new size.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(ShowsScaledPicture(display, w, size.m_Width, size.m_Height, size.m_Scale));
    }

    // Full screen takes the screen's size; F11 again gives the window back.
    XWindow::Tap(display, w, XK_F11);
    Screen* screen = DefaultScreenOfDisplay(display);
    std::string const full = "[I] HostWindow: " + std::to_string(WidthOfScreen(screen)) + " x " +
                             std::to_string(HeightOfScreen(screen)) + ", full screen";
    if (!WaitForLine(log, full, 30))
        FAIL() << give_up("no \"" + full + "\"");
    std::this_thread::sleep_for(300ms);
    w = XWindow::Find(display, pid, 10, "Sonavex");
    ASSERT_NE(w, 0u);
    int const fullScale = std::min(WidthOfScreen(screen) / 320, HeightOfScreen(screen) / 240);
    // What the screen shows.
    EXPECT_TRUE(ShowsScaledPicture(display, RootWindowOfScreen(screen), WidthOfScreen(screen),
                                   HeightOfScreen(screen), fullScale));
    XWindow::Tap(display, w, XK_F11);
    if (!WaitForLine(log, "[I] HostWindow: 641 x 1000", 30))
        FAIL() << give_up("F11 did not leave full screen");
    // Alt+Enter does the same (and is no B press: the title stays).
    for (std::string const& line : {full, std::string("[I] HostWindow: 641 x 1000")})
    {
        w = XWindow::Find(display, pid, 10, "Sonavex");
        ASSERT_NE(w, 0u);
        int const before = CountLines(log, line);
        XWindow::SendKey(display, w, XK_Alt_L, true);
        XWindow::Tap(display, w, XK_Return);
        XWindow::SendKey(display, w, XK_Alt_L, false);
        auto const deadline = std::chrono::steady_clock::now() + 30s;
        while (CountLines(log, line) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        if (CountLines(log, line) == before)
            FAIL() << give_up("Alt+Enter gave no \"" + line + "\"");
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_EQ(CountLines(log, "[D] MainApp/InitState: SelSong"), 0);
    w = XWindow::Find(display, pid, 10, "Sonavex");
    XWindow::Tap(display, w, XK_Escape);
    EXPECT_EQ(ChildProgram::Wait(pid, 60), 0) << TestSupport::ReadText(log);
    std::string const settings = TestSupport::ReadText(config + "/sonavex/settings");
    EXPECT_TRUE(TestSupport::HasLine(settings, "window.width = 641")) << settings;
    EXPECT_TRUE(TestSupport::HasLine(settings, "window.height = 1000")) << settings;
    EXPECT_TRUE(TestSupport::HasLine(settings, "window.fullscreen = 0")) << settings;

    // The next start opens the window at the kept size; --fullscreen wins.
    fs::remove(log);
    {
        TestSupport::WorkingDir cd(folder.Path());
        pid = ChildProgram::Start(
            "sonavex", {"--fullscreen"},
            {{"VELMORA_WINDOW", "1"}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", config}}, log);
    }
    if (!WaitForLine(log, full, 60))
        FAIL() << give_up("--fullscreen did not take the screen");
    ASSERT_TRUE(WaitForLine(log, "[D] MainApp/InitState: Menu", 60)) << give_up("the title did not come");
    w = XWindow::Find(display, pid, 10, "Sonavex");
    XWindow::Tap(display, w, XK_Escape);
    EXPECT_EQ(ChildProgram::Wait(pid, 60), 0) << TestSupport::ReadText(log);
    EXPECT_TRUE(
        TestSupport::HasLine(TestSupport::ReadText(config + "/sonavex/settings"), "window.fullscreen = 1"));

    // --scale N: a window of N times the picture, over the kept full screen.
    fs::remove(log);
    {
        TestSupport::WorkingDir cd(folder.Path());
        pid = ChildProgram::Start(
            "sonavex", {"--scale", "3"},
            {{"VELMORA_WINDOW", "1"}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", config}}, log);
    }
    if (!WaitForLine(log, "[I] HostWindow: 960 x 720", 60))
        FAIL() << give_up("--scale 3 gave no 960 x 720 window");
    ASSERT_TRUE(WaitForLine(log, "[D] MainApp/InitState: Menu", 60)) << give_up("the title did not come");
    w = XWindow::Find(display, pid, 10, "Sonavex");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ShowsScaledPicture(display, w, 960, 720, 3));
    XWindow::Tap(display, w, XK_Escape);
    EXPECT_EQ(ChildProgram::Wait(pid, 60), 0) << TestSupport::ReadText(log);
    XCloseDisplay(display);
    std::string const last = TestSupport::ReadText(config + "/sonavex/settings");
    EXPECT_TRUE(TestSupport::HasLine(last, "window.width = 960")) << last;
    EXPECT_TRUE(TestSupport::HasLine(last, "window.fullscreen = 0")) << "--scale asks for a window: " << last;
}
} // namespace
} // namespace FlowTest
