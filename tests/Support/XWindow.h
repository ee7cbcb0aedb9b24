#pragma once
// A program's window on the X server of the window tests (scripts/xvfb-tests),
// driven as a user drives it: the window found by its title and its owner's
// process id, keys pressed and released, the window closed as a window manager
// closes it. Link with x11.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <sys/types.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace XWindow
{
// A connection to the display of $DISPLAY, or null. A busy X server may refuse
// a connection made right after another, so it is tried a few times.
// An X error (a window that went away under a request) is counted here
// instead of ending the test program, as Xlib's default handler does.
inline int& Errors()
{
    static int errors = 0;
    return errors;
}

inline int CountError(Display*, XErrorEvent*)
{
    ++Errors();
    return 0;
}

inline Display* Open()
{
    XSetErrorHandler(CountError);
    Display* display = nullptr;
    for (int attempt = 0; attempt < 10 && !display; ++attempt)
    {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display = XOpenDisplay(nullptr);
    }
    return display;
}

// The process id that the window's owner wrote on it (_NET_WM_PID), or 0.
inline pid_t OwnerOf(Display* display, Window w)
{
    Atom const property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    pid_t owner = 0;
    if (XGetWindowProperty(display, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data)
    {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return owner;
}

// The first window below `w` (up to `depth` levels down) with the title and,
// unless `owner` is 0, made by that process. A window of an earlier test's
// program may still be on the server for a moment after it ended.
inline Window FindNamed(Display* display, Window w, std::string const& title, pid_t owner,
                        int depth)
{
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name)
    {
        bool const match = title == name;
        XFree(name);
        if (match && (owner == 0 || OwnerOf(display, w) == owner))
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
            found = FindNamed(display, children[i], title, owner, depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

// The window of process `owner` with the title (the host driver's is
// "Velmora"); 0 when it did not appear within `seconds`.
inline Window Find(Display* display, pid_t owner, int seconds, std::string const& title = "Velmora")
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        Window const found = FindNamed(display, DefaultRootWindow(display), title, owner, 4);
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
