/*
 * Turns the keyboard and the pad into button words through one key table read two ways: drained
 * key-down events give taps by FindMask, and SDL's key state array gives held buttons by
 * MapKeyState. GetButtons first drains the queue with PollWindow, where window and pad events are
 * taken before any key is looked up, then joins taps, the pad's word and the held keys, and
 * forgets the taps. Init opens the pad only when the window exists, and Exit closes it.
 */
#include "host/engine/KeyboardInput.h"

#include <SDL.h>

#include <vector>

#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"
#include "host/engine/HostPad.h"
#include "host/engine/HostWindow.h"

namespace Velmora
{
namespace
{
// Several keys may share one mask (Return, keypad Enter and B all give B); a search for a mask, as
// in the key hints, finds the first entry.
KeyboardInput::Key const s_Keys[] = {
    {SDLK_LEFT, Input::ButtonLeft, "Left", "Left"},
    {SDLK_RIGHT, Input::ButtonRight, "Right", "Right"},
    {SDLK_UP, Input::ButtonUp, "Up", "Up"},
    {SDLK_DOWN, Input::ButtonDown, "Down", "Down"},
    {SDLK_a, Input::ButtonA, "A", "A"},
    {SDLK_b, Input::ButtonB, "B", "B"},
    {SDLK_RETURN, Input::ButtonB, "Return", "Enter"},
    {SDLK_KP_ENTER, Input::ButtonB, "Keypad Enter", "Enter"},
    {SDLK_x, Input::ButtonX, "X", "X"},
    {SDLK_y, Input::ButtonY, "Y", "Y"},
    {SDLK_l, Input::ButtonL, "L", "L"},
    {SDLK_r, Input::ButtonR, "R", "R"},
    {SDLK_SPACE, Input::ButtonSelect, "Space", "Space"},
    {SDLK_ESCAPE, Input::ButtonMenu, "Escape", "Esc"},
    {SDLK_EQUALS, Input::ButtonVolumeUp, "= (+)", "+"},
    {SDLK_PLUS, Input::ButtonVolumeUp, "+", "+"},
    {SDLK_KP_PLUS, Input::ButtonVolumeUp, "Keypad +", "+"},
    {SDLK_MINUS, Input::ButtonVolumeDown, "-", "-"},
    {SDLK_KP_MINUS, Input::ButtonVolumeDown, "Keypad -", "-"},
};
int const s_KeyCount = static_cast<int>(sizeof(s_Keys) / sizeof(s_Keys[0]));
} // namespace

KeyboardInput::Key const* KeyboardInput::GetKeyMap(int& count)
{
    count = s_KeyCount;
    return s_Keys;
}

// Linear search through the table; keys outside it, such as F11, give 0.
U32 KeyboardInput::FindMask(int key)
{
    for (Key const& k : s_Keys)
    {
        if (k.m_Key == key)
            return k.m_Mask;
    }
    return 0;
}

U32 KeyboardInput::MapKeyState(unsigned char const* keys, int count)
{
    if (!keys)
        return 0;
    U32 word = 0;
    for (Key const& k : s_Keys)
    {
        // The range check keeps a key code past the end of SDL's array, or a negative one, from
        // being read.
        if (k.m_Key >= 0 && k.m_Key < count && keys[k.m_Key])
            word |= k.m_Mask;
    }
    return word;
}

bool KeyboardInput::HasWindow()
{
    return SDL_GetVideoSurface() != nullptr;
}

bool KeyboardInput::Init()
{
    m_Tapped = 0;
    m_ExitRequested = false;
    // Without a window the pad is not opened, so HostPad::Read gives 0 and no pad button is held.
    if (HasWindow())
    {
        Logger::Instance()->p("[I] ").p("KeyboardInput: reading the keys of the window.").pLF();
        HostPad::Open();
    }
    else
        Logger::Instance()->p("[D] ").p("KeyboardInput: no window, so no key is held.").pLF();
    return true;
}

void KeyboardInput::Exit()
{
    m_Tapped = 0;
    HostPad::Close();
}

void KeyboardInput::PollWindow(U32& tapped, bool& closed)
{
    // Without a window SDL's event queue may not even be running.
    if (!HasWindow())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) > 0)
    {
        // `closed` stays true across calls, so the request to end is logged once however many
        // SDL_QUIT events arrive.
        if (event.type == SDL_QUIT)
        {
            if (!closed)
                Logger::Instance()->p("[I] ").p("The window was closed: asking the program to end.").pLF();
            closed = true;
        }
        else if (HostWindow::HandleEvent(event) || HostPad::Take(event))
            continue;
        else if (event.type == SDL_KEYDOWN)
            tapped |= FindMask(event.key.keysym.sym);
    }
}

U32 KeyboardInput::GetButtons()
{
    if (!HasWindow())
        return 0;
    PollWindow(m_Tapped, m_ExitRequested);
    int count = 0;
    unsigned char const* keys = SDL_GetKeyState(&count);
    // The pad is read after the drain, so pad events taken in this drain already count; taps keep
    // a key pressed and released between two reads as held for this frame.
    U32 word = m_Tapped | HostPad::Read();
    // With Alt down a copy of the key state is masked, so a held Alt+Enter does not hold B; SDL's
    // own array is left unchanged.
    if (keys && (SDL_GetModState() & KMOD_ALT) != 0)
    {
        // Alt+Enter is the window's (full screen), not the B button's.
        std::vector<unsigned char> state(keys, keys + count);
        for (int key : {SDLK_RETURN, SDLK_KP_ENTER})
            if (key < count)
                state[static_cast<std::size_t>(key)] = 0;
        word |= MapKeyState(state.data(), count);
    }
    else
        word |= MapKeyState(keys, count);
    // Taps are forgotten once read, so each counts for one frame only.
    m_Tapped = 0;
    return word;
}
} // namespace Velmora
