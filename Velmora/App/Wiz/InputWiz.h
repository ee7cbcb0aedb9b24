#pragma once
// The console's input device: the buttons come straight from two 16-bit
// input registers in the SoC register window, the cursor from the
// touchscreen through tslib.
#include <string>

#include "Velmora/App/Input.h"

struct ts_sample;

namespace Velmora
{
class InputWiz : public Input
{
public:
    // Byte offsets of the button registers inside the register window.
    static constexpr U32 ButtonsLowRegister = 0xA058u;
    static constexpr U32 ButtonsHighRegister = 0xA098u;

    static Ptr<Input> Create() { return NewObject<InputWiz>(); }

    InputWiz() {}
    ~InputWiz() override;

    // Opens the touchscreen; a missing one is no error, so this always succeeds.
    bool Init() override;
    void Exit() override;
    // Reads the registers through the mapped window; 0 without a window.
    U32 GetButtonState() override;
    bool SupportsCursor() override;
    bool GetCursorPos(int& x, int& y) override;

    // The button word from a register window at `window` (the mapped block on
    // the console, any buffer of the window's size elsewhere). The hardware
    // reads 0 for a pressed button, so both halves are inverted.
    static U32 ReadButtonWord(void const* window);
    // The touch panel's axes are swapped and mirrored against the screen.
    static void TouchToCursor(ts_sample const& sample, int& x, int& y);

    // The touchscreen device that Init opens ("/dev/input/event0").
    static void SetTouchScreenDevice(std::string const& path);
    static std::string GetTouchScreenDevice();
};
} // namespace Velmora
