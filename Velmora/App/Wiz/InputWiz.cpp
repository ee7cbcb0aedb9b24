#include "Velmora/App/Wiz/InputWiz.h"

#include <tslib.h>

#include "Velmora/System/Logger.h"
#include "Velmora/System/System.h"

namespace Velmora
{
namespace
{
// One touchscreen per process, shared by every input object.
tsdev* s_TouchScreen = nullptr;
// tslib reads through the modules that ts_config loads; without them a read
// would have nothing to call, so an unconfigured handle never reports samples.
bool s_TouchConfigured = false;
std::string s_TouchDevice = "/dev/input/event0";
bool s_NoWindowReported = false;

U16 ReadRegister16(void const* window, U32 offset)
{
    return *reinterpret_cast<volatile U16 const*>(static_cast<char const*>(window) + offset);
}
} // namespace

InputWiz::~InputWiz()
{
    Logger::Instance()->p("[I] ").p("~InputWiz").pLF();
}

bool InputWiz::Init()
{
    Logger::Instance()->p("[D] ").p("Opening ").p(s_TouchDevice).p(" for touchscreen.").pLF();
    if (s_TouchScreen)
        return true;
    s_TouchScreen = ts_open(s_TouchDevice.c_str(), 1);
    s_TouchConfigured = false;
    if (s_TouchScreen && ts_config(s_TouchScreen) >= 0)
    {
        s_TouchConfigured = true;
        Logger::Instance()->p("[I] ").p("TouchScreen ready.").pLF();
    }
    return true;
}

void InputWiz::Exit()
{
    if (s_TouchScreen)
    {
        ts_close(s_TouchScreen);
        s_TouchScreen = nullptr;
        s_TouchConfigured = false;
    }
    Logger::Instance()->p("[I] ").p("InputWiz::Exit").pLF();
}

U32 InputWiz::GetButtonState()
{
    void const* window = System::Data ? System::Data->m_Window : nullptr;
    if (!window)
    {
        // Said once: the frame loop would repeat it sixty times a second.
        if (!s_NoWindowReported)
            Logger::Instance()->p("[E] ").p("InputWiz::GetButtonState: register window not mapped.").pLF();
        s_NoWindowReported = true;
        return 0;
    }
    return ReadButtonWord(window);
}

bool InputWiz::SupportsCursor()
{
    return s_TouchScreen != nullptr;
}

bool InputWiz::GetCursorPos(int& x, int& y)
{
    if (!s_TouchScreen)
        return false;
    ts_sample sample;
    if (s_TouchConfigured && ts_read(s_TouchScreen, &sample, 1) == 1)
        TouchToCursor(sample, x, y);
    return true;
}

U32 InputWiz::ReadButtonWord(void const* window)
{
    U32 high = ReadRegister16(window, ButtonsHighRegister);
    U32 low = ReadRegister16(window, ButtonsLowRegister);
    return ~((high << 16) | low);
}

void InputWiz::TouchToCursor(ts_sample const& sample, int& x, int& y)
{
    x = 1000 - sample.y;
    y = 1000 - sample.x;
}

void InputWiz::SetTouchScreenDevice(std::string const& path)
{
    s_TouchDevice = path;
}

std::string InputWiz::GetTouchScreenDevice()
{
    return s_TouchDevice;
}
} // namespace Velmora
