#pragma once
// Xlib's input-method set-up (opened by SDL's X11 video for a window) keeps a
// few strings for the life of the process. A program that may open a window
// includes this header once, in the file that holds its main, and the leak
// checker of a sanitizer build is told so.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\n";
}
#endif
