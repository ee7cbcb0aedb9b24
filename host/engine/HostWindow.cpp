/*
 * Keeps the window's windowed size in two file statics so that full screen can be left back to it:
 * each public call first copies the current surface's size into them when the window is not full
 * screen, then reopens the video mode through SetMode only when full screen or the wanted size
 * differs from what is shown. HandleEvent takes resizes and the full-screen keys out of the event
 * stream before they can become buttons. Every public call returns at once while SDL has no video
 * surface.
 */
#include "host/engine/HostWindow.h"

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace HostWindow
{
namespace
{
// The windowed size, kept while the window is full screen.
int s_Width = 0;
int s_Height = 0;

// A null surface counts as windowed.
bool IsFullScreen(SDL_Surface const* screen)
{
    return screen && (screen->flags & SDL_FULLSCREEN) != 0;
}

void SetMode(int width, int height, bool fullScreen)
{
    // Only the windowed mode is resizable, so the player can drag its edges and SDL sends
    // SDL_VIDEORESIZE; full screen takes no resize flag.
    Uint32 const flags = SDL_SWSURFACE | (fullScreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    if (fullScreen)
    {
        // The largest mode of the display, listed first; "any size" (-1):
        // 0 x 0, the desktop's.
        SDL_Rect** const modes = SDL_ListModes(nullptr, flags);
        // SDL_ListModes gives the pointer value -1 for "any size" and null for no mode; both leave
        // 0 x 0, which asks SDL 1.2 for the display's current size.
        bool const any = modes == reinterpret_cast<SDL_Rect**>(-1);
        width = modes && !any && modes[0] ? modes[0]->w : 0;
        height = modes && !any && modes[0] ? modes[0]->h : 0;
    }
    if (!SDL_SetVideoMode(width, height, 0, flags))
    {
        Logger::Instance()->p("[W] ").p("HostWindow: cannot set the window: ").p(SDL_GetError()).pLF();
        return;
    }
    SDL_Surface const* screen = SDL_GetVideoSurface();
    Logger::Instance()
        ->p("[I] ")
        .p("HostWindow: ")
        .p(screen ? screen->w : 0)
        .p(" x ")
        .p(screen ? screen->h : 0)
        .p(fullScreen ? ", full screen" : "")
        .pLF();
}

// Full-screen sizes are never stored, so the statics always hold the last windowed size.
void RememberSize()
{
    SDL_Surface const* screen = SDL_GetVideoSurface();
    if (screen && !IsFullScreen(screen))
    {
        s_Width = screen->w;
        s_Height = screen->h;
    }
}
} // namespace

void Set(char const* title, int width, int height, bool fullScreen)
{
    SDL_Surface const* screen = SDL_GetVideoSurface();
    if (!screen)
        return;
    if (title)
        SDL_WM_SetCaption(title, title);
    // Stored before the request is applied, so a 0 x 0 request keeps the present size: a 640 x 480
    // window asked for full screen with 0 x 0 stores 640 x 480, and a later windowed request with
    // 0 x 0 gets 640 x 480 back.
    RememberSize();
    if (width > 0 && height > 0)
    {
        s_Width = width;
        s_Height = height;
    }
    // A new size asked for while full screen is only stored; it is used when the window leaves
    // full screen.
    if (fullScreen != IsFullScreen(screen) ||
        (!fullScreen && (screen->w != s_Width || screen->h != s_Height)))
        SetMode(s_Width, s_Height, fullScreen);
}

// While full screen this reports the remembered windowed size, not the screen's.
bool Get(int& width, int& height, bool& fullScreen)
{
    SDL_Surface const* screen = SDL_GetVideoSurface();
    if (!screen)
        return false;
    RememberSize();
    width = s_Width;
    height = s_Height;
    fullScreen = IsFullScreen(screen);
    return true;
}

void ToggleFullScreen()
{
    SDL_Surface const* screen = SDL_GetVideoSurface();
    if (!screen)
        return;
    // Stored first, so that going full screen keeps the size to return to.
    RememberSize();
    SetMode(s_Width, s_Height, !IsFullScreen(screen));
}

bool HandleEvent(SDL_Event const& event)
{
    // Resize events are taken even when full screen, where they change nothing; the new size
    // reaches the statics through the next RememberSize.
    if (event.type == SDL_VIDEORESIZE)
    {
        SDL_Surface const* screen = SDL_GetVideoSurface();
        if (screen && !IsFullScreen(screen) && event.resize.w > 0 && event.resize.h > 0)
            SetMode(event.resize.w, event.resize.h, false);
        return true;
    }
    if (event.type == SDL_KEYDOWN)
    {
        SDLKey const key = event.key.keysym.sym;
        bool const alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        // Only the key press is taken here; the Return key still shows as held in SDL's key state,
        // which KeyboardInput masks while Alt is down.
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
        {
            ToggleFullScreen();
            return true;
        }
    }
    return false;
}
} // namespace HostWindow
} // namespace Velmora
