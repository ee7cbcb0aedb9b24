#include "Flow/MainApp.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include <sys/stat.h>

#include "Flow/FrameBudget.h"
#include "Flow/KeyHints.h"
#include "Storage/DurableFile.h"
#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"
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
      m_FpsCount(0), m_FpsSkip(0), m_FpsRate(-1), m_ShowFps(false), m_Score(0), m_WindowKept(false),
      m_HiscoreFrom(State::None)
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

bool IsFolder(std::string const& path)
{
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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

    // The settings kept from the last run, where the platform keeps them.
    std::string const settingsPath = Platform::GetSettingsPath();
    if (!settingsPath.empty())
        m_Settings.Load(settingsPath);
    ApplyPadSettings();
    if (m_Settings.IsSet(GhostKey))
        SetGhostShown(m_Settings.GetBool(GhostKey, true));
    if (m_AudioPlayer && m_Settings.IsSet(VolumeKey))
        m_AudioPlayer->SetVolume(m_Settings.GetInt(VolumeKey, m_AudioPlayer->GetVolume(), 0, 100));

    // The song selection's folder: one named on the command line (or the
    // named song's), else the one the player last left it in, else the
    // platform's music folder.
    std::string named;
    Platform::WindowState window = {m_Settings.GetInt(WindowWidthKey, 0, 1, 16384),
                                    m_Settings.GetInt(WindowHeightKey, 0, 1, 16384),
                                    m_Settings.GetBool(FullScreenKey, false)};
    if (window.m_Width == 0 || window.m_Height == 0)
        window.m_Width = window.m_Height = 0;
    bool fullScreenAsked = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string const argument = argv[i] ? argv[i] : "";
        if (argument == "--fullscreen")
            fullScreenAsked = window.m_FullScreen = true;
        else if (argument == "--scale" && i + 1 < argc)
        {
            // The window's size: the picture's times N (also when full
            // screen is left).
            int const scale = std::atoi(argv[++i]);
            if (scale >= 1 && scale <= 16)
                window = Platform::WindowState{Layout::ScreenWidth * scale, Layout::ScreenHeight * scale,
                                               fullScreenAsked};
            else
                Logger::Instance()->p("[W] ").p("--scale takes a number from 1 to 16.").pLF();
        }
        else if (named.empty() && IsFolder(argument))
            named = argument;
    }
    Platform::SetWindow("Sonavex", window);
    if (named.empty() && !m_CommandLineSong.empty())
        named = DurableFile::GetFolder(m_CommandLineSong);
    // The song selection opens where the player left it; its folder line
    // names folders from the music folder on.
    m_MusicRoot = Platform::GetMusicFolder(named);
    std::string const last = m_Settings.GetString(FolderKey, "");
    if (named.empty() && IsFolder(last))
        m_MusicDir = last.back() == '/' ? last : last + "/";
    else
        m_MusicDir = m_MusicRoot;
    Logger::Instance()->p("[I] ").p("Songs from ").p(m_MusicDir).pLF();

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
    if (m_Quit && !m_WindowKept)
    {
        // The window as the player left it, for the next start.
        m_WindowKept = true;
        Platform::WindowState window;
        if (Platform::GetWindowState(window))
        {
            m_Settings.SetInt(WindowWidthKey, window.m_Width);
            m_Settings.SetInt(WindowHeightKey, window.m_Height);
            m_Settings.SetBool(FullScreenKey, window.m_FullScreen);
            m_Settings.Save();
        }
    }
    return m_Quit;
}

void MainApp::ProcessFrame()
{
    FrameBudget::StartFrame();
    App::ProcessFrame();
    StepStateMachine();
    if (m_Notice)
        m_Notice->Update(m_DeltaTime);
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
    UpdateKeyHint();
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
    m_Settings.SetInt(VolumeKey, m_AudioPlayer->GetVolume());
    m_Settings.Save();
    char text[32];
    std::snprintf(text, sizeof(text), "VOLUME: %d", m_AudioPlayer->GetVolume());
    SetInfoText(text);
}

void MainApp::ShowDataFileNotice()
{
    std::string const name = Notice::FindMissingDataFile();
    ShowNotice(name.empty() ? std::string("Cannot read this song") : Notice::DataFileMissing(name));
}

void MainApp::SetInfoText(std::string const& text)
{
    if (m_InfoText)
        m_InfoText->SetText(text);
    // The read-outs take the bottom line while they are shown.
    if (m_Interface && m_Interface->m_KeyHint)
        m_Interface->m_KeyHint->m_Enabled = text.empty() ? 1 : 0;
}

void MainApp::ApplyPadSettings()
{
    // The pad's buttons as the settings give them; where the file names
    // none, the platform's defaults are written into it, so that the player
    // sees what to change.
    static struct
    {
        char const* m_Key;
        U32 m_Button;
    } const buttons[] = {{"pad.a", Input::ButtonA},           {"pad.b", Input::ButtonB},
                         {"pad.x", Input::ButtonX},           {"pad.y", Input::ButtonY},
                         {"pad.l", Input::ButtonL},           {"pad.r", Input::ButtonR},
                         {"pad.select", Input::ButtonSelect}, {"pad.menu", Input::ButtonMenu}};
    if (Platform::GetPadDeadZone() < 0)
        return;
    for (auto const& b : buttons)
    {
        if (m_Settings.IsSet(b.m_Key))
            Platform::SetPadButton(b.m_Button, m_Settings.GetInt(b.m_Key, -1, -1, 31));
    }
    for (auto const& b : buttons)
        m_Settings.SetInt(b.m_Key, Platform::GetPadButton(b.m_Button));
    if (m_Settings.IsSet(PadDeadZoneKey))
        Platform::SetPadDeadZone(m_Settings.GetInt(PadDeadZoneKey, Platform::GetPadDeadZone(), 0, 32000));
    m_Settings.SetInt(PadDeadZoneKey, Platform::GetPadDeadZone());
}

void MainApp::UpdateKeyHint()
{
    if (!m_Interface || !m_Interface->m_KeyHint)
        return;
    std::string hint;
    if (m_State == State::Menu)
        hint = KeyHints::ForTitle();
    else if (m_State == State::SelSong)
        hint = KeyHints::ForSongSelection();
    else if (m_State == State::Hiscore)
        hint = m_HiscoreScreen.m_Table && m_HiscoreScreen.m_Table->GetEditRow() >= 0
                   ? KeyHints::ForNameEntry()
                   : KeyHints::ForHiscores();
    m_Interface->m_KeyHint->SetText(hint);
}
