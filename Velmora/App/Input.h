#pragma once
// The input device: the buttons held right now as one 32-bit word (one bit per
// button) and, where there is one, a touchscreen position. Each platform has
// its own implementation, made by Input::Create.
#include "Velmora/Memory/Object.h"
#include "Velmora/Types.h"

namespace Velmora
{
class Input : public Object
{
    VELMORA_CLASS_ID(Object, "INP0")

public:
    // Masks of the buttons the engine and the game use.
    static constexpr U32 ButtonL = 0x00000040u;
    static constexpr U32 ButtonR = 0x00000080u;
    static constexpr U32 ButtonSelect = 0x00000100u;
    static constexpr U32 ButtonMenu = 0x00000200u;
    static constexpr U32 ButtonVolumeUp = 0x00000400u;
    static constexpr U32 ButtonVolumeDown = 0x00000800u;
    static constexpr U32 ButtonLeft = 0x00010000u;
    static constexpr U32 ButtonRight = 0x00020000u;
    static constexpr U32 ButtonUp = 0x00040000u;
    static constexpr U32 ButtonDown = 0x00080000u;
    static constexpr U32 ButtonA = 0x00100000u;
    static constexpr U32 ButtonB = 0x00200000u;
    static constexpr U32 ButtonX = 0x00400000u;
    static constexpr U32 ButtonY = 0x00800000u;

    // The platform's input device, not yet initialised.
    static Ptr<Input> Create();

    ~Input() override {}

    virtual bool Init() = 0;
    virtual void Exit() = 0;
    // The buttons held at this moment; read anew on every call.
    virtual U32 GetButtonState() = 0;
    virtual bool SupportsCursor() { return false; }
    // Without a cursor the outputs are left alone.
    virtual bool GetCursorPos(int& x, int& y)
    {
        (void)x;
        (void)y;
        return false;
    }
    // The platform asks the program to end (on a PC: the window was closed).
    // The console never does.
    virtual bool IsExitRequested() { return false; }
};
} // namespace Velmora
