#pragma once
// Button words from the keyboard of the host GL ES driver's window (SDL 1.2).
// The driver pumps SDL's events at every swap and leaves them queued; each
// read drains the queue, so a key pressed and released between two reads
// still counts as held for one frame, and closing the window becomes a
// request to end the program (Input::IsExitRequested). With another source
// (a replay) the host input still watches the window for that request.
//
// The key map:
//
//   Arrow keys                  d-pad Left, Right, Up, Down
//   A                           A
//   B, Return, keypad Enter     B
//   X                           X
//   Y                           the face button 0x800000
//   L                           the button 0x40
//   R                           the button 0x80
//   Space                       Select
//   Escape                      Menu
//   + (the = key), keypad +     volume up
//   -, keypad -                 volume down
//   F11, Alt+Enter              the window full screen and back (no button)
//
// Without a window no key is ever held.
#include "host/engine/HostInput.h"

namespace Velmora
{
class KeyboardInput : public ButtonSource
{
public:
    struct Key
    {
        int m_Key; // an SDLKey
        U32 m_Mask;
        char const* m_Name;
        char const* m_Hint; // as the screens' key hints name it
    };

    static Ptr<KeyboardInput> Create() { return NewObject<KeyboardInput>(); }

    KeyboardInput() : m_Tapped(0), m_ExitRequested(false) {}
    ~KeyboardInput() override {}

    // Always succeeds; logs whether there is a window to read.
    bool Init() override;
    void Exit() override;
    U32 GetButtons() override;
    bool IsExitRequested() override { return m_ExitRequested; }

    // Every mapped key.
    static Key const* GetKeyMap(int& count);
    // The button of one key, 0 for an unmapped one.
    static U32 FindMask(int key);
    // The buttons held in an SDL key state array of `count` entries.
    static U32 MapKeyState(unsigned char const* keys, int count);

    // Whether the driver's window is open now.
    static bool HasWindow();
    // Drains the window's event queue (nothing without a window): adds the
    // buttons of keys pressed since the last call to `tapped`, and turns
    // `closed` on (logging it once) when the window was asked to close.
    static void PollWindow(U32& tapped, bool& closed);

private:
    U32 m_Tapped;
    bool m_ExitRequested;
};
} // namespace Velmora
