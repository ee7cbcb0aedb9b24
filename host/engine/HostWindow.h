#pragma once
// The PC's window, opened by the host GL ES driver (SDL 1.2): its title, its
// size and full screen. The driver scales the 320 x 240 picture by the
// largest whole factor that fits and centres it on black; this side changes
// the window: a resize by the player, F11 or Alt+Enter for full screen, and
// what the program asks for. Full screen takes the desktop's size; leaving
// it gives back the window's size from before. Nothing happens without a
// window.
#include <SDL.h>

namespace Velmora
{
namespace HostWindow
{
// 0 x 0: the size stays as it is.
void Set(char const* title, int width, int height, bool fullScreen);
// The windowed size and whether it is full screen now; false without a window.
bool Get(int& width, int& height, bool& fullScreen);
void ToggleFullScreen();

// Takes the window's events out of an event (resizes, F11, Alt+Enter): true
// when the event was one of them, so that it is no button.
bool HandleEvent(SDL_Event const& event);

} // namespace HostWindow
} // namespace Velmora
