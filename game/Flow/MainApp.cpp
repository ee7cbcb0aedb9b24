#include "Flow/MainApp.h"

#include <cstddef>
#include <cstdio>
#include <iterator>

#include "Flow/FrameBudget.h"
#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"
#include "Velmora/System/System.h"

using namespace Velmora;

// The state table: a row per state, in the order of the state numbers.
MainApp::StateHandlers const MainApp::s_States[] = {
    {"", "", &MainApp::Nothing, &MainApp::Nothing, &MainApp::Nothing},
    {"Init", "", &MainApp::EnterInit, &MainApp::UpdateInit, &MainApp::Nothing},
    {"Splash", "", &MainApp::EnterSplash, &MainApp::UpdateSplash, &MainApp::Nothing},
    {"Menu",
     "- Sonavex - \n\nA freeware game brought to you by\nMorwin (code) and Pelloq (graphics).\n\n"
     "Press 'Select' to get to the song selection.\nPress 'Menu' to exit the game.",
     &MainApp::EnterMenu, &MainApp::UpdateMenu, &MainApp::LeaveMenu},
    {"SelSong",
     "- Song Selection -\n\nSelect a song you want to play with.\n\n"
     "Press 'B' to start playing a song (or to enter a folder).\n"
     "Press 'X' to show the hiscore of the selected song.\nPress 'Menu' to return to the main menu.",
     &MainApp::EnterSelSong, &MainApp::UpdateSelSong, &MainApp::LeaveSelSong},
    {"Convert",
     "- Analyzing Song -\n\nThe selected song is getting analyzed to create the race track.\n"
     "The result is then saved for later reuse.\n\nPress 'Menu' to stop analyzation.",
     &MainApp::EnterConvert, &MainApp::UpdateConvert, &MainApp::LeaveConvert},
    {"PlayPrepare", "", &MainApp::EnterPlayPrepare, &MainApp::Nothing, &MainApp::Nothing},
    {"Play",
     "- How to Play -\n\nMove the ship using 'Left/Right' or 'A/B'.\n"
     "Skip 2 lanes by simultaneously pressing Left/A or Right/B.\n\n"
     "A blue capsule scores 100 points while a red mine takes 250.\n"
     "A full energybar absorbs the points taken by red mine.\n"
     "Press 'X+Y' to show or hide your best run's ghost.",
     &MainApp::EnterPlay, &MainApp::UpdatePlay, &MainApp::LeavePlay},
    {"Hiscore",
     "- High Scores -\n\nTop 10 scores are shown for each song separately.\n\n"
     "Press 'Up/Down' to select a character.\nPress 'Right/B' to move to the next position.\n"
     "Press 'Left/X' to move to the previous position.\nPress 'Menu' when finished.",
     &MainApp::EnterHiscore, &MainApp::UpdateHiscore, &MainApp::LeaveHiscore},
};

MainApp::MainApp()
    : m_PrevState(State::None), m_State(State::None), m_NextState(State::None), m_Quit(false), m_FpsIndex(0),
      m_FpsCount(0), m_FpsSkip(0), m_FpsRate(-1), m_ShowFps(false), m_Score(0), m_HiscoreFrom(State::None)
{
    static_assert(std::size(s_States) == static_cast<std::size_t>(State::Count), "a row for every state");
    ClearFpsSamples();
}

MainApp::~MainApp() {}

char const* MainApp::GetStateName(int state)
{
    State const s = static_cast<State>(state);
    return IsValid(s) ? Row(s).m_Name : "";
}

char const* MainApp::GetHelpText(int state)
{
    State const s = static_cast<State>(state);
    return IsValid(s) ? Row(s).m_HelpText : "";
}

namespace
{
bool NamesSong(std::string argument)
{
    for (char& c : argument)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (int i = 0; i < GenerateTrk::SongEndingCount; ++i)
        if (argument.find(GenerateTrk::GetSongEnding(i)) != std::string::npos)
            return true;
    return false;
}
} // namespace

bool MainApp::Init(int argc, char** argv)
{
    if (!App::Init(argc, argv))
        return false;

    // The first argument naming a song (holding ".ogg", ".mp3" or ".flac", in
    // any case; the program's own name counts) is raced at once when the title
    // menu is first shown.
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i] && NamesSong(argv[i]))
        {
            m_CommandLineSong = argv[i];
            break;
        }
    }
    if (!m_CommandLineSong.empty() && !RegularFile::CanRead(m_CommandLineSong))
        m_CommandLineSong.clear();

    m_Render->SetColorClearValue(Vector4T<float>(0.0f, 0.0f, 0.0f, 1.0f));
    Request(State::Init);
    return true;
}

void MainApp::ProcessInput()
{
    App::ProcessInput();
}

void MainApp::ProcessCamera() {}

bool MainApp::RequestExit()
{
    // On a PC the window may be closed in any state: that state is left as
    // if for another one first, so that a name being typed is saved and a
    // race's music stops. The console has no such request.
    if (IsExitRequested() && !m_Quit)
    {
        if (IsValid(m_State))
        {
            Logger::Instance()->p("[D] ").p("MainApp/ExitState: ").p(Row(m_State).m_Name).pLF();
            Handler const leave = Row(m_State).m_Leave;
            (this->*leave)();
        }
        m_State = State::None;
        m_NextState = State::None;
        m_Quit = true;
    }
    return m_Quit;
}

void MainApp::ProcessFrame()
{
    FrameBudget::StartFrame();
    App::ProcessFrame();
    StepStateMachine();
    SampleFrameRate();

    bool volumePressed = false;
    ProcessVolumeButtons(volumePressed);
    if (!volumePressed && IsPressed(Input::ButtonL))
        m_ShowFps = !m_ShowFps;
    // The volume read-out stays while its button is held.
    if (IsReleased(Input::ButtonL) || IsReleased(Input::ButtonVolumeUp) ||
        IsReleased(Input::ButtonVolumeDown))
        SetInfoText("");
    if (m_State != State::Splash && IsPressed(Input::ButtonR) && m_Help)
        m_Help->m_Enabled = m_Help->m_Enabled ? 0 : 1;
    // Until the first frames of a new state are measured, the read-out keeps
    // the previous state's rate.
    if (m_InfoText && m_ShowFps && m_FpsRate >= 0)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "FPS: %d", m_FpsRate);
        SetInfoText(text);
    }
}

void MainApp::StepStateMachine()
{
    if (m_NextState == m_State)
    {
        Handler const update = Row(IsValid(m_State) ? m_State : State::None).m_Update;
        (this->*update)();
        m_StateTime += m_DeltaTime;
        return;
    }

    ClearFpsSamples();
    State const old = m_State;
    m_PrevState = m_State;
    m_State = m_NextState;
    m_StateTime = Fixed::Zero;
    ResetClockForTransition();

    if (IsValid(old))
    {
        Logger::Instance()->p("[D] ").p("MainApp/ExitState: ").p(Row(old).m_Name).pLF();
        Handler const leave = Row(old).m_Leave;
        (this->*leave)();
    }
    if (IsValid(m_State))
    {
        Logger::Instance()->p("[D] ").p("MainApp/InitState: ").p(Row(m_State).m_Name).pLF();
        if (m_Help)
            m_Help->SetText(Row(m_State).m_HelpText);
        Handler const enter = Row(m_State).m_Enter;
        (this->*enter)();
    }
}

void MainApp::ResetClockForTransition()
{
    ResetFrameClock(Fixed::FromRaw(TransitionFrameRaw));
}

void MainApp::ClearFpsSamples()
{
    for (int& sample : m_FpsSamples)
        sample = 0;
    m_FpsIndex = 0;
    m_FpsCount = 0;
    // The transition frame counts as 1/60 s whatever it took, and the next
    // frame is measured from that stand-in: neither is a frame's real length.
    m_FpsSkip = 2;
}

void MainApp::SampleFrameRate()
{
    if (m_FpsSkip > 0)
    {
        --m_FpsSkip;
        return;
    }
    // A frame that did not move the clock forward has no rate.
    I32 const delta = m_DeltaTime.GetRaw();
    if (delta <= 0)
        return;
    // Whole frames per second, truncated: 65536 / delta in 16.16 seconds.
    m_FpsSamples[m_FpsIndex] = static_cast<int>(65536 / delta);
    m_FpsIndex = (m_FpsIndex + 1) % FpsSampleCount;
    if (m_FpsCount < FpsSampleCount)
        ++m_FpsCount;
    // The slots not taken since the ring was cleared hold 0.
    int sum = 0;
    for (int sample : m_FpsSamples)
        sum += sample;
    m_FpsRate = sum / m_FpsCount;
}

U32 MainApp::StepUpDown(U32 firstPress, bool pressTaken, bool repeatStopped)
{
    U32 const secondPress = firstPress == Input::ButtonUp ? Input::ButtonDown : Input::ButtonUp;
    bool const pressed = !pressTaken && (IsPressed(firstPress) || IsPressed(secondPress));
    U32 move = 0;
    if (pressed)
    {
        move = IsPressed(firstPress) ? firstPress : secondPress;
        m_KeyRepeatTime = Fixed::FromRaw(FirstRepeatRaw);
    }
    else if (!repeatStopped && m_KeyRepeatTime < Fixed::Zero)
    {
        if (IsStillHeld(Input::ButtonUp))
            move = Input::ButtonUp;
        else if (IsStillHeld(Input::ButtonDown))
            move = Input::ButtonDown;
        m_KeyRepeatTime = Fixed::FromRaw(NextRepeatRaw);
    }
    m_KeyRepeatTime -= GetKeyRepeatStep(pressed);
    return move;
}

void MainApp::ProcessVolumeButtons(bool& volumePressed)
{
    bool const up = IsPressed(Input::ButtonVolumeUp);
    bool const down = IsPressed(Input::ButtonVolumeDown);
    volumePressed = up || down;
    if (!volumePressed || !m_AudioPlayer)
        return;
    // The ladder: 0, 2, 4, 6, 8, 10, 15, 20, ... in both directions.
    int v = m_AudioPlayer->GetVolume();
    if (up)
        v = v <= 9 ? v + 2 : v + 5;
    if (down)
        v = v >= 15 ? v - 5 : v - 2;
    if (v < 0)
        v = 0;
    m_AudioPlayer->SetVolume(v);
    char text[32];
    std::snprintf(text, sizeof(text), "VOLUME: %d", m_AudioPlayer->GetVolume());
    SetInfoText(text);
}

void MainApp::SetInfoText(std::string const& text)
{
    if (m_InfoText)
        m_InfoText->SetText(text);
}
