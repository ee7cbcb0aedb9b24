/*
 * Tests KeyboardInput, the ButtonSource the host input reads when no replay is set. MapKeyState
 * turns an SDL key state array into a button word through a fixed key table, checked here key by
 * key, for keys sharing a button, for short arrays, and for covering every button name
 * ButtonScript knows. Without a window the keyboard holds nothing. With an X window, skipped when
 * there is no display, held keys, taps within one frame, the window's close request, recording a
 * replay script, and the close request under another source are driven through SDL's real key
 * state and event queue.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/KeyboardInput.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/engine/ButtonScript.h"
#include "host/engine/HostClock.h"
#include "host/engine/ReplayInput.h"
#include "tests/Support/TestSupport.h"
#include "host/engine/XlibLeaks.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// An SDL key state array with the given keys down.
std::vector<unsigned char> KeysDown(std::initializer_list<int> keys)
{
    // One byte per SDL key code up to SDLK_LAST, so any key the table uses can be set.
    std::vector<unsigned char> state(SDLK_LAST, 0);
    for (int k : keys)
        state[static_cast<std::size_t>(k)] = 1;
    return state;
}

TEST(KeyboardInputTest, KeysMapToTheirButtons)
{
    struct Case
    {
        std::initializer_list<int> m_Keys;
        U32 m_Word;
    };
    // Several keys may share a button (b, Return and keypad Enter all give B), and holding two of
    // them still gives one B. Unmapped keys such as q, F1 and Shift give 0, and Left with A gives
    // 0x110000, the two buttons together.
    Case const cases[] = {
        {{}, 0u},
        {{SDLK_LEFT}, Input::ButtonLeft},
        {{SDLK_RIGHT}, Input::ButtonRight},
        {{SDLK_UP}, Input::ButtonUp},
        {{SDLK_DOWN}, Input::ButtonDown},
        {{SDLK_a}, Input::ButtonA},
        {{SDLK_b}, Input::ButtonB},
        {{SDLK_RETURN}, Input::ButtonB},
        {{SDLK_KP_ENTER}, Input::ButtonB},
        {{SDLK_x}, Input::ButtonX},
        {{SDLK_y}, Input::ButtonY},
        {{SDLK_l}, Input::ButtonL},
        {{SDLK_r}, Input::ButtonR},
        {{SDLK_SPACE}, Input::ButtonSelect},
        {{SDLK_ESCAPE}, Input::ButtonMenu},
        {{SDLK_EQUALS}, Input::ButtonVolumeUp},
        {{SDLK_KP_PLUS}, Input::ButtonVolumeUp},
        {{SDLK_MINUS}, Input::ButtonVolumeDown},
        {{SDLK_KP_MINUS}, Input::ButtonVolumeDown},
        {{SDLK_LEFT, SDLK_a}, 0x110000u},
        {{SDLK_b, SDLK_RETURN}, Input::ButtonB},
        {{SDLK_q, SDLK_F1, SDLK_LSHIFT}, 0u},
    };
    for (Case const& c : cases)
    {
        std::vector<unsigned char> state = KeysDown(c.m_Keys);
        // The streamed first key names a failing case, since these cases carry no names.
        EXPECT_EQ(KeyboardInput::MapKeyState(state.data(), static_cast<int>(state.size())), c.m_Word)
            << "first key " << (c.m_Keys.size() ? *c.m_Keys.begin() : -1);
    }
}

TEST(KeyboardInputTest, EveryButtonHasAKey)
{
    int names = 0;
    // Every button named in ButtonScript must be reached by at least one key of the keyboard
    // table, and FindMask must return each table key's own mask.
    ButtonScript::Name const* name = ButtonScript::GetNames(names);
    int keys = 0;
    KeyboardInput::Key const* key = KeyboardInput::GetKeyMap(keys);
    for (int i = 0; i < names; ++i)
    {
        bool found = false;
        for (int k = 0; k < keys; ++k)
            found = found || key[k].m_Mask == name[i].m_Mask;
        EXPECT_TRUE(found) << name[i].m_Name;
    }
    for (int k = 0; k < keys; ++k)
        EXPECT_EQ(KeyboardInput::FindMask(key[k].m_Key), key[k].m_Mask) << key[k].m_Name;
    EXPECT_EQ(KeyboardInput::FindMask(SDLK_q), 0u);
}

// A short or missing state array is read only as far as it goes.
TEST(KeyboardInputTest, AShortKeyStateIsReadWithinItsLength)
{
    // The length is how many entries MapKeyState may read: with SDLK_a it stops before a, with
    // SDLK_a + 1 it sees a; the result is A alone, so Up lies beyond both lengths.
    std::vector<unsigned char> state = KeysDown({SDLK_a, SDLK_UP});
    EXPECT_EQ(KeyboardInput::MapKeyState(state.data(), SDLK_a), 0u); // SDLK_a itself lies outside
    EXPECT_EQ(KeyboardInput::MapKeyState(state.data(), SDLK_a + 1), Input::ButtonA);
    // A null array gives 0 whatever length is passed.
    EXPECT_EQ(KeyboardInput::MapKeyState(nullptr, SDLK_LAST), 0u);
}

TEST(KeyboardInputTest, HeadlessNoKeyIsHeld)
{
    // No video mode is set in this process yet, so the keyboard starts without a window.
    ASSERT_EQ(SDL_GetVideoSurface(), nullptr);
    Ptr<KeyboardInput> keyboard = KeyboardInput::Create();
    LogCapture log;
    ASSERT_TRUE(keyboard->Init());
    EXPECT_TRUE(log.Contains("[D] KeyboardInput: no window, so no key is held.\n"));
    // Every read without a window returns 0 and never asks the program to end.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keyboard->GetButtons(), 0u);
    EXPECT_FALSE(keyboard->IsExitRequested());
    keyboard->Exit();
}

// Without a replay script the host input reads the keyboard.
TEST(KeyboardInputTest, TheHostInputUsesTheKeyboardWithoutAReplay)
{
    EnvSetting replay("VELMORA_REPLAY", nullptr);
    Ptr<Input> input = Input::Create();
    HostInput* host = dynamic_cast<HostInput*>(input.Get());
    ASSERT_NE(host, nullptr);
    // The source of the HostInput made by Input::Create is a KeyboardInput when no replay is set.
    EXPECT_NE(dynamic_cast<KeyboardInput*>(host->GetButtonSource().Get()), nullptr);
    ASSERT_TRUE(input->Init());
    EXPECT_EQ(input->GetButtonState(), 0u);
    EXPECT_FALSE(input->IsExitRequested());
    input->Exit();
}

// With the window open (under Xvfb): held keys, taps shorter than a frame,
// and the window's close request, through the host input device.
class KeyboardInputWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HasDisplay reports whether an X display is there; without one the window tests are
        // skipped rather than failed.
        if (!HasDisplay())
            GTEST_SKIP() << "needs a display (scripts/xvfb-tests)";
        // A busy X server may refuse a connection made right after another.
        bool started = false;
        // Up to 10 attempts, 100 ms apart after the first, so at most about 900 ms of waiting.
        for (int attempt = 0; attempt < 10 && !started; ++attempt)
        {
            if (attempt)
                SDL_Delay(100);
            started = SDL_VideoInit("x11", 0) == 0;
        }
        ASSERT_TRUE(started) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(64, 48, 0, SDL_SWSURFACE), nullptr) << SDL_GetError();
        // m_Open tells TearDown to call SDL_VideoQuit.
        m_Open = true;
        m_Input = Input::Create();
        ASSERT_TRUE(m_Input->Init());
        // The window's first events (mapping, focus) settle the key state.
        for (int i = 0; i < 5; ++i)
        {
            SDL_Delay(10);
            m_Input->GetButtonState();
        }
    }
    void TearDown() override
    {
        // Exit runs only when an input was made, so a skipped or failed SetUp does not call it
        // through a null pointer.
        if (m_Input)
            m_Input->Exit();
        if (m_Open)
            SDL_VideoQuit();
    }
    static void Push(Uint8 type, SDLKey key)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
        event.type = type;
        event.key.type = type;
        // The state is set to match the press or release, so the event reads like one SDL queued
        // itself.
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }

    EnvSetting m_Replay{"VELMORA_REPLAY", nullptr};
    EnvSetting m_Record{"VELMORA_RECORD", nullptr};
    bool m_Open = false;
    Ptr<Input> m_Input;
};

TEST_F(KeyboardInputWindowTest, HeldKeysAreHeldInEveryFrame)
{
    int count = 0;
    // SDL_GetKeyState gives SDL's own key array, which this test writes into directly; the words
    // read follow what is written there, so a key stays held until the test clears it.
    Uint8* keys = SDL_GetKeyState(&count);
    // The count guards the writes below, whose largest index is SDLK_LEFT.
    ASSERT_GT(count, SDLK_LEFT);
    keys[SDLK_LEFT] = 1;
    keys[SDLK_a] = 1;
    EXPECT_EQ(m_Input->GetButtonState(), 0x110000u);
    EXPECT_EQ(m_Input->GetButtonState(), 0x110000u);
    keys[SDLK_LEFT] = 0;
    keys[SDLK_a] = 0;
    EXPECT_EQ(m_Input->GetButtonState(), 0u);
}

TEST_F(KeyboardInputWindowTest, AKeyTappedBetweenTwoFramesCountsForOneFrame)
{
    // Press and release are both queued before the read, yet Select shows in that frame and is
    // gone in the next; the q left pressed has no button.
    Push(SDL_KEYDOWN, SDLK_SPACE);
    Push(SDL_KEYUP, SDLK_SPACE);
    Push(SDL_KEYDOWN, SDLK_q); // not mapped
    EXPECT_EQ(m_Input->GetButtonState(), Input::ButtonSelect);
    EXPECT_EQ(m_Input->GetButtonState(), 0u);
}

TEST_F(KeyboardInputWindowTest, ClosingTheWindowAsksTheProgramToEnd)
{
    EXPECT_FALSE(m_Input->IsExitRequested());
    LogCapture log;
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_QUIT;
    // The quit request and an Escape press are queued together; the same read gives Menu and sets
    // the exit request.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    Push(SDL_KEYDOWN, SDLK_ESCAPE);
    EXPECT_EQ(m_Input->GetButtonState(), Input::ButtonMenu);
    EXPECT_TRUE(m_Input->IsExitRequested());
    // It stays asked for, and is logged once.
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    m_Input->GetButtonState();
    EXPECT_TRUE(m_Input->IsExitRequested());
    std::string const text = log.Text();
    std::string const line = "[I] The window was closed: asking the program to end.\n";
    ASSERT_NE(text.find(line), std::string::npos);
    // The log line must not occur a second time after its first place.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
}
// A keyboard session recorded with VELMORA_RECORD replays to the same words.
TEST_F(KeyboardInputWindowTest, AKeyboardSessionRecordsAReplayScript)
{
    TempDir dir;
    std::string const script = dir.File("session.txt");
    // A HostInput of its own is built, with the keyboard source and record path set by hand rather
    // than through the environment.
    Ptr<HostInput> input = HostInput::Create();
    input->SetButtonSource(KeyboardInput::Create());
    input->SetRecordPath(script);
    ASSERT_TRUE(input->Init());
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    std::vector<U32> played;
    keys[SDLK_LEFT] = 1;
    played.push_back(input->GetButtonState());
    keys[SDLK_a] = 1;
    played.push_back(input->GetButtonState());
    keys[SDLK_LEFT] = 0;
    keys[SDLK_a] = 0;
    played.push_back(input->GetButtonState());
    // Escape pressed and released within one frame still records Menu for that frame.
    Push(SDL_KEYDOWN, SDLK_ESCAPE);
    Push(SDL_KEYUP, SDLK_ESCAPE);
    played.push_back(input->GetButtonState());
    input->Exit();
    EXPECT_EQ(played, std::vector<U32>({Input::ButtonLeft, 0x110000u, 0u, Input::ButtonMenu}));

    Ptr<ReplayInput> replay = ReplayInput::Create();
    replay->SetPath(script);
    // The script text is printed if replay fails, to show what was recorded.
    ASSERT_TRUE(replay->Init()) << ReadText(script);
    std::vector<U32> replayed;
    for (std::size_t i = 0; i < played.size(); ++i)
        replayed.push_back(replay->GetButtons());
    EXPECT_EQ(replayed, played) << ReadText(script);
    // The replay must be spent after exactly the four recorded frames.
    EXPECT_TRUE(replay->IsFinished());
    replay->Exit();
}

// A replay gives the buttons, yet closing the window still ends the program.
TEST_F(KeyboardInputWindowTest, WithAnotherSourceTheWindowIsStillWatched)
{
    // A source that holds X in every frame, standing in for a replay.
    struct Constant : ButtonSource
    {
        bool Init() override { return true; }
        void Exit() override {}
        U32 GetButtons() override { return Input::ButtonX; }
    };
    Ptr<HostInput> input = HostInput::Create();
    input->SetButtonSource(NewObject<Constant>());
    ASSERT_TRUE(input->Init());
    // The pushed key press is not seen: the buttons come from the source alone.
    Push(SDL_KEYDOWN, SDLK_a); // the window's keys are not this source's
    EXPECT_EQ(input->GetButtonState(), Input::ButtonX);
    EXPECT_FALSE(input->IsExitRequested());
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    EXPECT_EQ(input->GetButtonState(), Input::ButtonX);
    // HostInput still reads the window's events itself, so the quit request is seen even though
    // the keyboard is not the source.
    EXPECT_TRUE(input->IsExitRequested());
    input->Exit();
}
} // namespace
#endif
