// The host GL ES driver's window: run under a virtual X server (scripts/xvfb-tests);
// skipped where there is no display.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HostGLESScene.h"
#include "tests/Support/TestSupport.h"

// After the engine's headers: Xlib defines short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "host/engine/XlibLeaks.h"

using namespace Velmora;
using namespace TestSupport;
using namespace HostGLESScene;

namespace
{
// The top-level window with the given title, searched depth first.
Window FindWindow(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
    {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindWindow(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

int Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    unsigned long value = (pixel & mask) >> shift;
    unsigned long max = mask >> shift;
    return int(value * 255 / max);
}
} // namespace

TEST(HostGLESWindowTest, ShowsTheUprightPictureAtTwiceItsSize)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display (run through scripts/xvfb-tests)";

    TempDir dir;
    WorkingDir cd(fs::path(VELMORA_HOST_DRIVER).parent_path());
    // A display is there, so the driver opens its window by itself.
    EnvSetting window("VELMORA_WINDOW", nullptr);
    EnvSetting capture("VELMORA_CAPTURE", dir.Path().c_str());
    EnvSetting frames("VELMORA_CAPTURE_FRAMES", "5");
    ASSERT_EQ(GLAPI_Init(), 1);
    Context context;
    ASSERT_NE(context.Open(), EGL_NO_SURFACE);

    // Six frames; the last is the test picture. From the first presented
    // frame on, each waits for the next 60 Hz beat.
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 5; ++frame)
    {
        Clear(Colour{uint8_t(40 * frame), 0, 0});
        context.Swap();
        if (frame == 0)
            start = std::chrono::steady_clock::now();
    }
    DrawPicture();
    context.Swap();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 4.5 / 60.0) << "five beats after the first frame";

    // The X server may refuse a connection right after others; try again.
    Display* x = nullptr;
    for (int attempt = 0; attempt < 5 && !x; ++attempt)
    {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        x = XOpenDisplay(nullptr);
    }
    ASSERT_NE(x, nullptr);
    Window root = DefaultRootWindow(x);
    Window shown = FindWindow(x, root, "Velmora");
    ASSERT_NE(shown, 0u) << "no window titled Velmora";
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, shown, &attributes));
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
    EXPECT_EQ(attributes.map_state, IsViewable);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x, shown, root, 0, 0, &left, &top, &child);
    XImage* screen = XGetImage(x, root, left, top, 640, 480, AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);

    Image saved;
    ASSERT_TRUE(ReadPNG(dir / "frame_000005.png", saved));
    ASSERT_EQ(saved.m_Width, 320);
    int differing = 0, wrong = 0;
    for (int row = 0; row < 480; ++row)
        for (int column = 0; column < 640; ++column)
        {
            unsigned long pixel = XGetPixel(screen, column, row);
            int r = Channel(pixel, screen->red_mask), g = Channel(pixel, screen->green_mask),
                b = Channel(pixel, screen->blue_mask);
            // The window shows the saved picture, each pixel as a 2 x 2 block
            // (exactly, on a 24-bit screen).
            const uint8_t* p = saved.At(column / 2, row / 2);
            if (std::abs(r - p[0]) > 4 || std::abs(g - p[1]) > 4 || std::abs(b - p[2]) > 4)
                ++differing;
            // ... and it is the upright picture.
            Colour expected;
            if (Expected(column / 2, row / 2, expected) &&
                (std::abs(r - expected.r) > 8 || std::abs(g - expected.g) > 8 ||
                 std::abs(b - expected.b) > 8))
                ++wrong;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(wrong, 0);
    XDestroyImage(screen);
    XCloseDisplay(x);

    context.Close();
    GLAPI_Exit();
}
