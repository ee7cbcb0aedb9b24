/*
 * Tests the host's pad input in two layers. PadState turns SDL joystick events, given one at a
 * time to Take, into a button word read once per frame with Read, using a PadMapping of pad
 * buttons to Input buttons and a dead zone for the first stick; recorded event streams check each
 * frame's word. HostPad wraps the opened joystick for the whole process. The last test builds a
 * real pad with the kernel's uinput, drives it through SDL's event queue and unplugs it, and skips
 * itself where uinput or joystick nodes are missing.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostPad.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Velmora/App/Input.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
// Each helper zeroes the whole SDL_Event union before setting the one member its type uses, so no
// leftover bytes reach PadState.
SDL_Event Axis(int axis, int value)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.axis = Uint8(axis);
    event.jaxis.value = Sint16(value);
    return event;
}

SDL_Event Hat(int hat, int value)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_JOYHATMOTION;
    event.jhat.hat = Uint8(hat);
    event.jhat.value = Uint8(value);
    return event;
}

SDL_Event Button(int button, bool down)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.button = Uint8(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// SDL_USEREVENT is no pad event, so the loop below can tell this marker apart from the events it
// hands to Take.
SDL_Event Read()
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_USEREVENT; // stands for a frame's read below
    return event;
}

// A recorded stream of a pad's events with the button words the frames
// read: the read after each marked point.
TEST(HostPad, RecordedEventsGiveTheButtons)
{
    struct Case
    {
        char const* m_Name;
        std::vector<SDL_Event> m_Events; // Read() marks a frame
        std::vector<U32> m_Words;
    };
    // The default mapping puts pad buttons 0 to 7 on A, B, X, Y, L, R, Select and Menu, and button
    // 9 on nothing. A press released before the read still shows in that one frame. On the stick,
    // -8000 stays inside the dead zone while 8001 and 20000 leave it, and axis 1 drives Up and
    // Down. In the last case the centered hat does not clear the Left the stick still holds.
    Case const cases[] = {
        {"default buttons",
         {Button(0, true), Read(), Button(1, true), Read(), Button(0, false), Read(), Button(1, false),
          Read(), Button(6, true), Button(7, true), Read()},
         {Input::ButtonA, Input::ButtonA | Input::ButtonB, Input::ButtonB, 0,
          Input::ButtonSelect | Input::ButtonMenu}},
        {"L, R, X, Y and an unmapped button",
         {Button(4, true), Button(5, true), Button(2, true), Button(3, true), Button(9, true), Read()},
         {Input::ButtonL | Input::ButtonR | Input::ButtonX | Input::ButtonY}},
        {"a press and release between two frames counts once",
         {Button(0, true), Button(0, false), Read(), Read()},
         {Input::ButtonA, 0}},
        {"the hat",
         {Hat(0, SDL_HAT_UP), Read(), Hat(0, SDL_HAT_RIGHTDOWN), Read(), Hat(0, SDL_HAT_CENTERED), Read(),
          Hat(1, SDL_HAT_LEFT), Read()},
         {Input::ButtonUp, Input::ButtonRight | Input::ButtonDown, 0, 0}},
        {"the first stick beyond the dead zone",
         {Axis(0, -32768), Read(), Axis(0, -8000), Read(), Axis(0, 8001), Axis(1, 20000), Read(),
          Axis(1, -9000), Read(), Axis(0, 0), Axis(1, 0), Read()},
         {Input::ButtonLeft, 0, Input::ButtonRight | Input::ButtonDown, Input::ButtonRight | Input::ButtonUp,
          0}},
        {"other axes (triggers, the second stick) are no d-pad",
         {Axis(2, 32767), Axis(3, -32768), Axis(5, 32767), Read()},
         {0}},
        {"a stick flicked and back between two frames counts once",
         {Axis(0, 32767), Axis(0, 0), Read(), Read()},
         {Input::ButtonRight, 0}},
        {"stick and hat held together",
         {Axis(0, -30000), Hat(0, SDL_HAT_LEFT), Read(), Hat(0, SDL_HAT_CENTERED), Read()},
         {Input::ButtonLeft, Input::ButtonLeft}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        PadMapping mapping;
        PadState state(mapping);
        std::vector<U32> words;
        for (SDL_Event const& event : c.m_Events)
        {
            // Markers are not passed to Take; every other event must be accepted, even those with
            // no effect such as hat 1, axes 2, 3 and 5, and unmapped button 9.
            if (event.type == SDL_USEREVENT)
                words.push_back(state.Read());
            else
                EXPECT_TRUE(state.Take(event));
        }
        EXPECT_EQ(words, c.m_Words);
    }
}

TEST(HostPad, TheMappingCanBeChanged)
{
    PadMapping mapping;
    EXPECT_EQ(mapping.GetButton(Input::ButtonA), 0);
    EXPECT_EQ(mapping.GetButton(Input::ButtonMenu), 7);
    // B on button 0: A loses it.
    mapping.SetButton(Input::ButtonB, 0);
    EXPECT_EQ(mapping.GetButton(Input::ButtonB), 0);
    EXPECT_EQ(mapping.GetButton(Input::ButtonA), -1);
    // Button 1 no longer carries any button, since B moved off it.
    EXPECT_EQ(mapping.GetMask(1), 0u);
    mapping.SetButton(Input::ButtonA, 11);
    // -1 takes Menu off every pad button, so pad button 7 adds nothing below.
    mapping.SetButton(Input::ButtonMenu, -1);
    mapping.SetButton(Input::ButtonX, 99); // beyond the pad's buttons: none
    EXPECT_EQ(mapping.GetButton(Input::ButtonX), -1);
    // The state is made after the remapping: pad buttons 0 and 11 now give B and A, and 7 gives
    // nothing.
    PadState state(mapping);
    state.Take(Button(0, true));
    state.Take(Button(11, true));
    state.Take(Button(7, true));
    EXPECT_EQ(state.Read(), Input::ButtonA | Input::ButtonB);
    // The dead zone changes after the state was made, yet the next axis event uses it: a negative
    // value is clamped to 0, so an axis value of 1 already counts as Right.
    mapping.SetDeadZone(-5);
    EXPECT_EQ(mapping.GetDeadZone(), 0);
    state.Take(Axis(0, 1));
    EXPECT_EQ(state.Read() & Input::ButtonRight, Input::ButtonRight);
    mapping.SetDeadZone(40000);
    // Values above 32000 are clamped to 32000.
    EXPECT_EQ(mapping.GetDeadZone(), 32000);
}

TEST(HostPad, EventsOfOtherDevicesAreNotThePads)
{
    PadMapping mapping;
    PadState state(mapping);
    SDL_Event key;
    std::memset(&key, 0, sizeof(key));
    key.type = SDL_KEYDOWN;
    // Take answers false for events of other devices, and they leave the word at 0.
    EXPECT_FALSE(state.Take(key));
    EXPECT_EQ(state.Read(), 0u);
    // HostPad's static Take and Read answer false and 0 while no pad is open.
    EXPECT_FALSE(HostPad::Take(Button(0, true))) << "no pad is open";
    EXPECT_EQ(HostPad::Read(), 0u);
}

// A virtual pad made with the kernel's uinput: SDL finds it as a joystick,
// its buttons and stick reach the game's words, and unplugging it lets it go.
class VirtualPad
{
public:
    // Sets up a uinput device the legacy way: enable key and absolute events, each button and both
    // stick axes, write the device description, then create it. On any failed step it fills `why`
    // with errno's text and returns false; the descriptor stays open for Destroy to close.
    bool Create(std::string& why)
    {
        m_Fd = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK);
        if (m_Fd < 0)
        {
            why = std::string("cannot open /dev/uinput: ") + std::strerror(errno);
            return false;
        }
        bool ok = ::ioctl(m_Fd, UI_SET_EVBIT, EV_KEY) == 0 && ::ioctl(m_Fd, UI_SET_EVBIT, EV_ABS) == 0;
        for (int key : {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT, BTN_START})
            ok = ok && ::ioctl(m_Fd, UI_SET_KEYBIT, key) == 0;
        for (int axis : {ABS_X, ABS_Y})
            ok = ok && ::ioctl(m_Fd, UI_SET_ABSBIT, axis) == 0;
        uinput_user_dev device;
        std::memset(&device, 0, sizeof(device));
        std::strncpy(device.name, "Sonavex test pad", UINPUT_MAX_NAME_SIZE - 1);
        device.id.bustype = BUS_USB;
        device.id.vendor = 0x1234;
        device.id.product = 0x5678;
        for (int axis : {ABS_X, ABS_Y})
        {
            // Both axes span -32768 to 32767, the same range as the Sint16 values in the recorded
            // cases.
            device.absmin[axis] = -32768;
            device.absmax[axis] = 32767;
        }
        // The && chain stops at the first failure, so a failed ioctl above skips the write and
        // UI_DEV_CREATE.
        ok = ok && ::write(m_Fd, &device, sizeof(device)) == sizeof(device) &&
             ::ioctl(m_Fd, UI_DEV_CREATE) == 0;
        if (!ok)
            why = std::string("uinput refused the pad: ") + std::strerror(errno);
        return ok;
    }
    // Each event is followed by a SYN_REPORT, which ends the report so that readers of the device
    // see the change.
    void Send(int type, int code, int value)
    {
        input_event event;
        std::memset(&event, 0, sizeof(event));
        event.type = Uint16(type);
        event.code = Uint16(code);
        event.value = value;
        EXPECT_EQ(::write(m_Fd, &event, sizeof(event)), ssize_t(sizeof(event)));
        event.type = EV_SYN;
        event.code = SYN_REPORT;
        event.value = 0;
        EXPECT_EQ(::write(m_Fd, &event, sizeof(event)), ssize_t(sizeof(event)));
    }
    void Destroy()
    {
        if (m_Fd < 0)
            return;
        ::ioctl(m_Fd, UI_DEV_DESTROY);
        ::close(m_Fd);
        // Setting m_Fd to -1 makes a second call, such as the destructor after an explicit
        // Destroy, do nothing.
        m_Fd = -1;
    }
    ~VirtualPad() { Destroy(); }

private:
    int m_Fd = -1;
};

// Reads the pad through SDL's event queue for up to a second, until `want`
// is held.
U32 ReadUntil(U32 want)
{
    // Polls up to 100 times, 10 ms apart; if `want` never appears, the last word read is returned,
    // so the caller's EXPECT shows what was held instead.
    U32 word = 0;
    for (int i = 0; i < 100; ++i)
    {
        // Updates the open joysticks so their changes are queued as events, which are then drained
        // into HostPad before the word is read.
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) > 0)
            HostPad::Take(event);
        word = HostPad::Read();
        if (word == want)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return word;
}

TEST(HostPad, AVirtualPadDrivesTheButtonsAndIsLetGoWhenUnplugged)
{
    VirtualPad pad;
    std::string why;
    // Without access to /dev/uinput the test is skipped, not failed.
    if (!pad.Create(why))
        GTEST_SKIP()
            << why << "; the kernel gives no virtual pad here, so the pad is tested on recorded events only";
    // udev needs a moment to make the device nodes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // HostPad::Open looks for the pad among SDL's joysticks; where none is listed, SDL is shut
    // down before skipping.
    HostPad::Open();
    if (!HostPad::IsOpen())
    {
        SDL_Quit();
        GTEST_SKIP() << "SDL lists no joystick for the virtual pad (no /dev/input nodes here)";
    }
    pad.Send(EV_KEY, BTN_SOUTH, 1);
    EXPECT_EQ(ReadUntil(Input::ButtonA), Input::ButtonA);
    // A is released before the stick moves, so the next word expected is Left alone.
    pad.Send(EV_KEY, BTN_SOUTH, 0);
    pad.Send(EV_ABS, ABS_X, -32768);
    EXPECT_EQ(ReadUntil(Input::ButtonLeft), Input::ButtonLeft);
    // The stick is still fully left, so Start adds Menu to Left.
    pad.Send(EV_KEY, BTN_START, 1);
    EXPECT_EQ(ReadUntil(Input::ButtonLeft | Input::ButtonMenu), Input::ButtonLeft | Input::ButtonMenu);
    // Unplugged with buttons held: nothing stays held.
    pad.Destroy();
    EXPECT_EQ(ReadUntil(0), 0u);
    // IsOpen turns false with no call to Close, so HostPad lets go of a pad it sees removed; Close
    // still follows for the normal shutdown.
    EXPECT_FALSE(HostPad::IsOpen());
    HostPad::Close();
    SDL_Quit();
}
} // namespace
#endif
