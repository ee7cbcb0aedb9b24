/*
 * Turns SDL 1.2 joystick events into the engine's button words. PadMapping maps pad button numbers
 * to masks, and SetButton keeps each mask on at most one number. PadState holds the held buttons,
 * the first hat and the first stick, and latches newly pressed bits so that a press released
 * before the next Read is still seen once. The HostPad functions share one pad: Open picks the
 * first joystick that opens, Take feeds it events, and Read returns the frame's word, letting the
 * pad go once the system stops listing it.
 */
#include "host/engine/HostPad.h"

#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
// The default layout: pad buttons 0 to 7 give these masks in this order.
U32 const PadMapping::Buttons[8] = {Input::ButtonA, Input::ButtonB, Input::ButtonX,      Input::ButtonY,
                                    Input::ButtonL, Input::ButtonR, Input::ButtonSelect, Input::ButtonMenu};

PadMapping::PadMapping() : m_DeadZone(DefaultDeadZone)
{
    // Every pad number past the first eight starts unmapped.
    for (U32& mask : m_Masks)
        mask = 0;
    for (int i = 0; i < 8; ++i)
        m_Masks[i] = Buttons[i];
}

void PadMapping::SetButton(U32 button, int padButton)
{
    // Clearing the mask everywhere first moves a button rather than copying it. An out-of-range
    // padButton therefore just unmaps the button.
    for (U32& mask : m_Masks)
        if (mask == button)
            mask = 0;
    if (padButton >= 0 && padButton < MaxButtons)
        m_Masks[padButton] = button;
}

int PadMapping::GetButton(U32 button) const
{
    for (int i = 0; i < MaxButtons; ++i)
        if (m_Masks[i] == button)
            return i;
    return -1;
}

U32 PadMapping::GetMask(int padButton) const
{
    return padButton >= 0 && padButton < MaxButtons ? m_Masks[padButton] : 0;
}

void PadMapping::SetDeadZone(int deadZone)
{
    // The value is clamped to 0..32000, inside SDL's axis range of -32768..32767, so a full tilt
    // always gives a direction.
    m_DeadZone = deadZone < 0 ? 0 : (deadZone > 32000 ? 32000 : deadZone);
}

void PadState::Clear()
{
    m_Buttons = 0;
    m_Hat = 0;
    m_X = 0;
    m_Y = 0;
    m_Tapped = 0;
}

U32 PadState::StickWord() const
{
    int const dead = m_Mapping.GetDeadZone();
    U32 word = 0;
    // Only a value past the dead zone gives a direction. With a dead zone of 8000, for example, X
    // = -9000 gives Left and X = 5000 gives nothing.
    if (m_X < -dead)
        word |= Input::ButtonLeft;
    if (m_X > dead)
        word |= Input::ButtonRight;
    if (m_Y < -dead)
        word |= Input::ButtonUp;
    if (m_Y > dead)
        word |= Input::ButtonDown;
    return word;
}

bool PadState::Take(SDL_Event const& event)
{
    // The word before the event, kept so that bits switched on by this event can be found.
    U32 const before = m_Buttons | m_Hat | StickWord();
    switch (event.type)
    {
    case SDL_JOYAXISMOTION:
        // The first stick only; triggers and second sticks are other axes.
        if (event.jaxis.axis == 0)
            m_X = event.jaxis.value;
        else if (event.jaxis.axis == 1)
            m_Y = event.jaxis.value;
        break;
    case SDL_JOYHATMOTION:
        // Only the first hat is read. Each event carries the hat's whole state, so m_Hat is
        // rebuilt rather than updated.
        if (event.jhat.hat != 0)
            break;
        m_Hat = 0;
        if (event.jhat.value & SDL_HAT_LEFT)
            m_Hat |= Input::ButtonLeft;
        if (event.jhat.value & SDL_HAT_RIGHT)
            m_Hat |= Input::ButtonRight;
        if (event.jhat.value & SDL_HAT_UP)
            m_Hat |= Input::ButtonUp;
        if (event.jhat.value & SDL_HAT_DOWN)
            m_Hat |= Input::ButtonDown;
        break;
    case SDL_JOYBUTTONDOWN:
        // A pad number with no mapping gives mask 0 and changes nothing.
        m_Buttons |= m_Mapping.GetMask(event.jbutton.button);
        break;
    case SDL_JOYBUTTONUP:
        m_Buttons &= ~m_Mapping.GetMask(event.jbutton.button);
        break;
    default:
        // Other events are not used here, and the false return tells the caller so.
        return false;
    }
    U32 const after = m_Buttons | m_Hat | StickWord();
    // A press and release between two reads leaves the held word unchanged, but this latch still
    // reports the press in the next Read.
    m_Tapped |= after & ~before;
    return true;
}

U32 PadState::Read()
{
    // The taps are cleared here, so each one is reported in exactly one word.
    U32 const word = m_Buttons | m_Hat | StickWord() | m_Tapped;
    m_Tapped = 0;
    return word;
}

namespace HostPad
{
namespace
{
// s_State is given s_Mapping, which is defined first in this file and so is constructed first.
PadMapping s_Mapping;
PadState s_State(s_Mapping);
SDL_Joystick* s_Pad = nullptr;
int s_Index = -1;
} // namespace

PadMapping& GetMapping()
{
    return s_Mapping;
}

void Open()
{
    // Any pad already open is closed first, so a second Open scans the joysticks again.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    {
        Logger::Instance()->p("[W] ").p("HostPad: no joystick support: ").p(SDL_GetError()).pLF();
        return;
    }
    int const count = SDL_NumJoysticks();
    // The loop stops at the first joystick that opens. s_Index keeps its number, which Read later
    // compares with the joystick count.
    for (int i = 0; i < count && !s_Pad; ++i)
    {
        s_Pad = SDL_JoystickOpen(i);
        s_Index = i;
    }
    if (!s_Pad)
    {
        Logger::Instance()->p("[D] ").p("HostPad: no pad.").pLF();
        // With no pad, the subsystem is shut again here, so Close only quits a subsystem that Open
        // left running.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return;
    }
    // Event reporting is switched on so that SDL delivers the joystick events that Take reads.
    SDL_JoystickEventState(SDL_ENABLE);
    char const* name = SDL_JoystickName(s_Index);
    Logger::Instance()
        ->p("[I] ")
        .p("HostPad: playing with ")
        .p(name ? name : "a pad")
        .p(" (")
        .p(SDL_JoystickNumButtons(s_Pad))
        .p(" buttons, ")
        .p(SDL_JoystickNumAxes(s_Pad))
        .p(" axes, ")
        .p(SDL_JoystickNumHats(s_Pad))
        .p(" hats).")
        .pLF();
}

void Close()
{
    // The state is cleared even without a pad, so no held button outlives a close.
    s_State.Clear();
    if (!s_Pad)
        return;
    SDL_JoystickClose(s_Pad);
    s_Pad = nullptr;
    s_Index = -1;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool IsOpen()
{
    return s_Pad != nullptr;
}

bool Take(SDL_Event const& event)
{
    if (!s_Pad)
        return false;
    return s_State.Take(event);
}

U32 Read()
{
    if (!s_Pad)
        return 0;
    // SDL 1.2 tells no unplugging: the pad is gone when the system no longer
    // lists it, and only the pad is let go.
    if (SDL_NumJoysticks() <= s_Index)
    {
        // For example, a pad opened at index 0 counts as gone once the system lists no joysticks.
        Logger::Instance()->p("[W] ").p("HostPad: the pad was unplugged; the keyboard plays on.").pLF();
        Close();
        return 0;
    }
    return s_State.Read();
}
} // namespace HostPad
} // namespace Velmora
