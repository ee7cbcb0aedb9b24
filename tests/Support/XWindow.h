#pragma once
// A program's window on the X server of the window tests (scripts/xvfb-tests),
// driven as a user drives it: the window found by its title, keys pressed and
// released, the window closed as a window manager closes it. Link with x11.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace XWindow
{
// A connection to the display of $DISPLAY, or null. A busy X server may refuse
// a connection made right after another, so it is tried a few times.
inline Display* Open()
{
    Display* display = nullptr;
    for (int attempt = 0; attempt < 10 && !display; ++attempt)
    {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display = XOpenDisplay(nullptr);
    }
    return display;
}

// The first window below `w` (up to `depth` levels down) with the title.
inline Window FindNamed(Display* display, Window w, std::string const& title, int depth)
{
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name)
    {
        bool const match = title == name;
        XFree(name);
        if (match)
            return w;
    }
    if (depth == 0)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindNamed(display, children[i], title, depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

// The window with the title (the host driver's is "Velmora"), once it is
// mapped; 0 when it did not appear within `seconds`.
inline Window Find(Display* display, int seconds, std::string const& title = "Velmora")
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        Window const found = FindNamed(display, DefaultRootWindow(display), title, 4);
        if (found)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

inline void SendKey(Display* display, Window w, KeySym key, bool press)
{
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = w;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, key);
    event.xkey.same_screen = True;
    XSendEvent(display, w, True, press ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display);
}

// A key pressed and, `held` later, released.
inline void Tap(Display* display, Window w, KeySym key,
                std::chrono::milliseconds held = std::chrono::milliseconds(100))
{
    SendKey(display, w, key, true);
    std::this_thread::sleep_for(held);
    SendKey(display, w, key, false);
}

// What the window manager sends when the user closes the window.
inline void SendClose(Display* display, Window w)
{
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &event);
    XFlush(display);
}
} // namespace XWindow
