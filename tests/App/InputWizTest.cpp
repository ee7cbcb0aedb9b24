#include "Velmora/App/Wiz/InputWiz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tslib.h>
#include <unistd.h>

#include "Velmora/System/System.h"
#include "tests/Support/ConsoleOnly.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// A plain buffer the size of the register window, every line released
// (the hardware reads 1 for a button that is up).
struct FakeWindow
{
    FakeWindow() : m_Bytes(0x20000, 0xFF) {}
    void SetRegister(U32 offset, U16 value) { std::memcpy(&m_Bytes[offset], &value, sizeof(value)); }
    // Holds the buttons of `word` down on both registers.
    void Hold(U32 word)
    {
        SetRegister(InputWiz::ButtonsLowRegister, static_cast<U16>(~word & 0xFFFF));
        SetRegister(InputWiz::ButtonsHighRegister, static_cast<U16>(~word >> 16));
    }
    void* Base() { return m_Bytes.data(); }
    Array<U8> m_Bytes;
};

struct ButtonCase
{
    char const* m_Name;
    U16 m_Low;  // raw register at 0xA058
    U16 m_High; // raw register at 0xA098
    U32 m_Word;
};

TEST(InputWizTest, ReadButtonWordInvertsBothRegisters)
{
    ButtonCase const cases[] = {
        {"nothing held", 0xFFFF, 0xFFFF, 0x00000000u},
        {"Left and A", 0xFFFF, 0xFFEE, 0x00110000u},
        {"Select and volume down", 0xF6FF, 0xFFFF, 0x00000900u},
        {"the two unnamed low buttons", 0xFF3F, 0xFFFF, 0x000000C0u},
        {"every line pressed", 0x0000, 0x0000, 0xFFFFFFFFu},
        {"lines above the buttons", 0xFFFF, 0x00FF, 0xFF000000u},
    };
    for (ButtonCase const& c : cases)
    {
        FakeWindow window;
        window.SetRegister(InputWiz::ButtonsLowRegister, c.m_Low);
        window.SetRegister(InputWiz::ButtonsHighRegister, c.m_High);
        EXPECT_EQ(InputWiz::ReadButtonWord(window.Base()), c.m_Word) << c.m_Name;
    }
}

TEST(InputWizTest, ReadsOnlyTheTwoButtonRegisters)
{
    // Everything around the registers pressed: none of it may leak in.
    FakeWindow window;
    std::memset(window.m_Bytes.data(), 0, window.m_Bytes.size());
    window.Hold(Input::ButtonB);
    EXPECT_EQ(InputWiz::ReadButtonWord(window.Base()), Input::ButtonB);
}

TEST(InputWizTest, GetButtonStateReadsTheMappedWindowEveryCall)
{
    VELMORA_SKIP_OFF_THE_CONSOLE();
    LogCapture log;
    System::Init();
    ASSERT_NE(System::Data, nullptr);
    FakeWindow window;
    void* saved = System::Data->m_Window;
    System::Data->m_Window = window.Base();

    InputWiz input;
    window.Hold(Input::ButtonLeft | Input::ButtonA);
    EXPECT_EQ(input.GetButtonState(), 0x110000u);
    // No caching: a change between two reads in the same frame shows at once.
    window.Hold(Input::ButtonMenu);
    EXPECT_EQ(input.GetButtonState(), Input::ButtonMenu);
    window.Hold(0);
    EXPECT_EQ(input.GetButtonState() & 0xFFFFFFu, 0u);

    System::Data->m_Window = saved;
    System::Exit();
}

TEST(InputWizTest, WithoutAWindowNoButtonIsHeldAndTheFaultIsLoggedOnce)
{
    LogCapture log;
    System::Exit();
    InputWiz input;
    EXPECT_EQ(input.GetButtonState(), 0u);
    EXPECT_EQ(input.GetButtonState(), 0u);
    std::string text = log.Text();
    std::string line = "[E] InputWiz::GetButtonState: register window not mapped.";
    std::size_t first = text.find(line);
    // Reported once per process; an earlier test may already have done it.
    if (first != std::string::npos)
    {
        EXPECT_EQ(text.find(line, first + 1), std::string::npos);
    }
}

class InputWizTouchTest : public ::testing::Test
{
protected:
    void SetUp() override { m_SavedDevice = InputWiz::GetTouchScreenDevice(); }
    void TearDown() override { InputWiz::SetTouchScreenDevice(m_SavedDevice); }
    std::string m_SavedDevice;
    TempDir m_Dir;
};

TEST_F(InputWizTouchTest, WithoutATouchscreenThereIsNoCursor)
{
    LogCapture log;
    InputWiz::SetTouchScreenDevice(m_Dir.File("no-such-event-device"));
    Ptr<InputWiz> input = NewObject<InputWiz>();
    EXPECT_TRUE(input->Init());
    EXPECT_FALSE(input->SupportsCursor());
    int x = 11;
    int y = 22;
    EXPECT_FALSE(input->GetCursorPos(x, y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    input->Exit();
    input = nullptr;
    std::string text = log.Text();
    EXPECT_NE(text.find("[D] Opening " + m_Dir.File("no-such-event-device") + " for touchscreen."),
              std::string::npos);
    EXPECT_EQ(text.find("TouchScreen ready."), std::string::npos);
    EXPECT_NE(text.find("[I] InputWiz::Exit"), std::string::npos);
    EXPECT_NE(text.find("[I] ~InputWiz"), std::string::npos);
}

TEST_F(InputWizTouchTest, TheDefaultDeviceIsAbsentOnThisMachine)
{
    // A PC has no /dev/input/event0: the real tslib finds nothing there.
    EXPECT_EQ(InputWiz::GetTouchScreenDevice(), "/dev/input/event0");
    if (access("/dev/input/event0", F_OK) == 0)
        GTEST_SKIP() << "this machine has an event device";
    InputWiz input;
    EXPECT_TRUE(input.Init());
    EXPECT_FALSE(input.SupportsCursor());
    input.Exit();
}

// tslib's TouchKit module reads a plain byte stream, so a file can stand in
// for the device: 5-byte packets, a header with the touch bit, then x and y
// as two 7-bit halves each.
std::string TouchKitPacket(int x, int y)
{
    char const packet[] = {'\x81', static_cast<char>((x >> 7) & 0x0F), static_cast<char>(x & 0x7F),
                           static_cast<char>((y >> 7) & 0x0F), static_cast<char>(y & 0x7F)};
    return std::string(packet, sizeof(packet));
}

TEST_F(InputWizTouchTest, SamplesComeThroughTslibTransformed)
{
    LogCapture log;
    std::string device = m_Dir.File("touchkit");
    std::string config = m_Dir.File("ts.conf");
    WriteText(device, TouchKitPacket(200, 700));
    WriteText(config, "module_raw touchkit\n");
    EnvSetting conf("TSLIB_CONFFILE", config.c_str());
    InputWiz::SetTouchScreenDevice(device);

    InputWiz input;
    EXPECT_TRUE(input.Init());
    EXPECT_TRUE(input.SupportsCursor());
    int x = -1;
    int y = -1;
    EXPECT_TRUE(input.GetCursorPos(x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 800);
    // No sample waiting: still a cursor, the position stays where it was.
    x = 7;
    y = 8;
    EXPECT_TRUE(input.GetCursorPos(x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    input.Exit();
    EXPECT_FALSE(input.SupportsCursor());
    EXPECT_TRUE(log.Contains("[I] TouchScreen ready."));
}

TEST_F(InputWizTouchTest, AHandleTslibCannotConfigureStaysOpenButNeverReads)
{
    // Without a raw module tslib would crash on the first read; the handle
    // stays open (a cursor is supported) and simply yields no position.
    LogCapture log;
    std::string device = m_Dir.File("touchkit");
    std::string config = m_Dir.File("ts.conf");
    WriteText(device, TouchKitPacket(200, 700));
    WriteText(config, "module_raw no_such_module\n");
    EnvSetting conf("TSLIB_CONFFILE", config.c_str());
    InputWiz::SetTouchScreenDevice(device);

    InputWiz input;
    EXPECT_TRUE(input.Init());
    EXPECT_TRUE(input.SupportsCursor());
    int x = 5;
    int y = 6;
    EXPECT_TRUE(input.GetCursorPos(x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    input.Exit();
    EXPECT_FALSE(input.SupportsCursor());
    EXPECT_FALSE(log.Contains("TouchScreen ready."));
}

TEST(InputWizClassTest, AnswersAsAnInput)
{
    Ptr<Input> input = InputWiz::Create();
    EXPECT_TRUE(input->Is(Input::ID));
    EXPECT_TRUE(input->Is(Object::ID));
    EXPECT_NE(input->Cast<Input>(), nullptr);
    EXPECT_EQ(Input::ID, MakeClassID("INP0"));
}
} // namespace
