#pragma once
// The first game pad SDL 1.2 finds (Linux joystick devices), beside the
// keyboard of the driver's window: its hat (d-pad) and first stick give the
// d-pad, with a dead zone around the stick's centre; its buttons give A, B,
// X, Y, L, R, Select and Menu by a mapping that suits common pads (the order
// Linux gives an Xbox-style pad: A, B, X, Y, LB, RB, Back, Start) and that the
// settings may change. A pad unplugged while playing is let go: its buttons
// are released, and the keyboard plays on.
#include <SDL.h>

#include "Velmora/Types.h"

namespace Velmora
{
// Pad button numbers for the console's buttons, and the stick's dead zone.
class PadMapping
{
public:
    static constexpr int MaxButtons = 32;
    static constexpr int DefaultDeadZone = 8000; // of 32767

    PadMapping();
    // The pad button that stands for a console button (Input::Button...);
    // -1 for none. A button number stands for one console button at most.
    void SetButton(U32 button, int padButton);
    int GetButton(U32 button) const;
    // The console button of a pad button, 0 for none.
    U32 GetMask(int padButton) const;
    void SetDeadZone(int deadZone);
    int GetDeadZone() const { return m_DeadZone; }

    // The mapped console buttons, in their default order.
    static U32 const Buttons[8];

private:
    U32 m_Masks[MaxButtons];
    int m_DeadZone;
};

// What a pad's events hold: the buttons held and those pressed since the
// last read (a press and release between two reads still counts once).
class PadState
{
public:
    explicit PadState(PadMapping const& mapping) : m_Mapping(mapping) { Clear(); }
    // True when the event was the pad's.
    bool Take(SDL_Event const& event);
    // The held and tapped buttons; forgets the taps.
    U32 Read();
    void Clear();

private:
    U32 StickWord() const;

    PadMapping const& m_Mapping;
    U32 m_Buttons;
    U32 m_Hat;
    int m_X;
    int m_Y;
    U32 m_Tapped;
};

namespace HostPad
{
// The mapping the pad uses (the platform's settings change it).
PadMapping& GetMapping();
// Opens the first pad, if there is one (logged); closes any open one first.
void Open();
void Close();
bool IsOpen();
// Feeds an event of the window's queue; true when it was the pad's.
bool Take(SDL_Event const& event);
// The pad's buttons for this frame; 0 without a pad. Lets the pad go when
// it was unplugged.
U32 Read();
} // namespace HostPad
} // namespace Velmora
