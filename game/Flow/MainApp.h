#pragma once
// The game's application: the engine's App with the game's frame step. Every
// frame runs one step of the game's state machine (a transition, or the
// current state's per-frame handler) and then the controls that work in every
// state: the volume keys, the frame-rate read-out and the help panel.
//
// The eight states and their handlers, in the order of their numbers:
//
//   state        enter                       per frame               leave
//   Init         shared interface            request Splash          -
//   Splash       -                           request Menu            -
//   Menu         title screen                buttons, text pulse     hide title
//   SelSong      song selection screen       browser buttons         hide it
//   Convert      start the song analysis     analyse, show progress  drop analysis and screen
//   PlayPrepare  load the music              -                       -
//   Play         set up the race             race step               tear the race down
//   Hiscore      hiscore screen and table    name entry / viewing    save and drop the table
//
// Each state's three handlers live in a file of their own under Flow/States/;
// the screens they show are built in Flow/Screens.cpp.
#include <string>

#include "Analysis/GenerateTrk.h"
#include "Flow/Interface.h"
#include "Flow/Layout.h"
#include "Flow/Notice.h"
#include "Flow/Screens.h"
#include "Menus/FileBrowser.h"
#include "Menus/Help.h"
#include "Menus/HiscoreTable.h"
#include "Race/Race.h"
#include "Storage/Settings.h"
#include "Race/SoundEffects.h"
#include "Velmora/App/App.h"
#include "Velmora/App/AudioSource.h"
#include "Velmora/Scene/ImageGeometry.h"

class MainApp : public Velmora::App
{
public:
    enum class State : int
    {
        None,
        Init,
        Splash,
        Menu,
        SelSong,
        Convert,
        PlayPrepare,
        Play,
        Hiscore,
        Count
    };
    // The states by number, as the tests and the scripted demo read them.
    static constexpr int StateNone = static_cast<int>(State::None);
    static constexpr int StateInit = static_cast<int>(State::Init);
    static constexpr int StateSplash = static_cast<int>(State::Splash);
    static constexpr int StateMenu = static_cast<int>(State::Menu);
    static constexpr int StateSelSong = static_cast<int>(State::SelSong);
    static constexpr int StateConvert = static_cast<int>(State::Convert);
    static constexpr int StatePlayPrepare = static_cast<int>(State::PlayPrepare);
    static constexpr int StatePlay = static_cast<int>(State::Play);
    static constexpr int StateHiscore = static_cast<int>(State::Hiscore);

    // Frames of the ring behind the frame-rate read-out.
    static constexpr int FpsSampleCount = 30;
    // The length the state machine gives a transition frame: 1/60 s.
    static constexpr Velmora::I32 TransitionFrameRaw = Layout::FrameRaw;
    // Analysis blocks per frame on the console (and at least that on a PC).
    static constexpr int ConvertBlocksPerFrame = 10;
    // A held Up or Down repeats after 0.2 s, then every 0.1 s (in 1/65536 s).
    static constexpr Velmora::I32 FirstRepeatRaw = 13107;
    static constexpr Velmora::I32 NextRepeatRaw = 6553;

    MainApp();
    ~MainApp() override;

    bool Init(int argc, char** argv) override;
    void ProcessFrame() override;
    void ProcessInput() override;
    // The engine's debug fly camera is never active in the game.
    void ProcessCamera() override;
    // True once the Menu state has let the player go, or when the platform
    // asks the program to end (the PC's window closed).
    bool RequestExit() override;

    // Init … Hiscore; not None nor a number outside the states.
    static bool IsValid(State state) { return state > State::None && state < State::Count; }
    // The state's name as the log lines give it; "" for a number outside 1 … 8.
    static char const* GetStateName(int state);
    // The help panel's text for a state; empty for Init, Splash and PlayPrepare.
    static char const* GetHelpText(int state);

    // Read by tests and by the scripted demo.
    int GetState() const { return static_cast<int>(m_State); }
    int GetNextState() const { return static_cast<int>(m_NextState); }
    bool IsQuitting() const { return m_Quit; }
    std::string const& GetSongPath() const { return m_SongPath; }
    int GetScore() const { return m_Score; }
    Interface* GetInterface() const { return m_Interface; }
    Help* GetHelp() const { return m_Help; }
    FileBrowser* GetBrowser() const { return m_SongSelect.m_Browser; }
    HiscoreTable* GetHiscores() const { return m_HiscoreScreen.m_Table; }
    Race* GetRace() const { return m_Race; }
    SoundEffects* GetSounds() const { return m_Sounds; }
    Notice* GetNotice() const { return m_Notice; }
    GenerateTrk* GetGenerator() const { return m_Generator; }
    Velmora::Group* GetMenuGroup() const { return m_Title.m_Group; }
    Velmora::Group* GetSongSelectGroup() const { return m_SongSelect.m_Group; }
    Velmora::Group* GetHiscoreGroup() const { return m_HiscoreScreen.m_Group; }
    Velmora::TextGeometry* GetProgressText() const { return m_Analysis.m_ProgressText; }
    AnalysisScreen const& GetAnalysisScreen() const { return m_Analysis; }
    SongSelectScreen const& GetSongSelectScreen() const { return m_SongSelect; }
    // The share of the song analysed, 0 to 100; -1 when its length is not known.
    int GetAnalysisPercent() const;
    Velmora::TextGeometry* GetStartText() const { return m_Title.m_StartText; }
    bool IsShowingFps() const { return m_ShowFps; }
    Settings& GetSettings() { return m_Settings; }
    std::string const& GetMusicFolder() const { return m_MusicDir; }

    // The keys of the settings the game keeps (where the platform keeps any).
    static constexpr char VolumeKey[] = "volume";
    static constexpr char NameKey[] = "name";
    static constexpr char FolderKey[] = "folder";
    static constexpr char WindowWidthKey[] = "window.width";
    static constexpr char WindowHeightKey[] = "window.height";
    static constexpr char FullScreenKey[] = "window.fullscreen";
    static constexpr char PadDeadZoneKey[] = "pad.deadzone";
    static constexpr char GhostKey[] = "ghost";

    // Whether the ghost of a song's best run rides along in the races (a
    // setting of the player's; the race's X+Y flips it too).
    void SetGhostShown(bool shown);

private:
    typedef void (MainApp::*Handler)();
    struct StateHandlers
    {
        char const* m_Name;
        char const* m_HelpText;
        Handler m_Enter;
        Handler m_Update;
        Handler m_Leave;
    };
    // A row per state, None's empty one included (MainApp.cpp).
    static StateHandlers const s_States[];
    static StateHandlers const& Row(State state) { return s_States[static_cast<int>(state)]; }

    void Request(State state) { m_NextState = state; }
    void StepStateMachine();
    // The transition frame counts as exactly 1/60 s, whatever the handlers cost.
    void ResetClockForTransition();
    // Empties the ring on a change of state.
    void ClearFpsSamples();
    // Adds this frame's rate to the ring and averages the samples taken.
    void SampleFrameRate();
    void ProcessVolumeButtons(bool& volumePressed);
    void SetInfoText(std::string const& text);
    // The key hint of the state's screen (Flow/KeyHints), where there is one.
    void UpdateKeyHint();
    // Hands the pad's mapping in the settings to the platform.
    void ApplyPadSettings();
    void ShowNotice(std::string const& text)
    {
        if (m_Notice)
            m_Notice->Show(text);
    }
    // The notice for a data file the game could not do without.
    void ShowDataFileNotice();
    void PlaySound(SoundEffects::Effect effect)
    {
        if (m_Sounds)
            m_Sounds->Play(effect);
    }

    // State handlers (Flow/States/<Name>State.cpp).
    void EnterInit();
    void UpdateInit();
    void EnterSplash();
    void UpdateSplash();
    void EnterMenu();
    void UpdateMenu();
    void LeaveMenu();
    void EnterSelSong();
    void UpdateSelSong();
    void LeaveSelSong();
    void ChooseSelected(bool hiscoreMode);
    void EnterConvert();
    void UpdateConvert();
    void LeaveConvert();
    int ConvertBlockBudget();
    void EnterPlayPrepare();
    void EnterPlay();
    void UpdatePlay();
    void LeavePlay();
    void EnterHiscore();
    void UpdateHiscore();
    void LeaveHiscore();
    void Nothing() {}

    // Screen builders (Flow/Screens.cpp); false (logged) when a data file is missing.
    bool BuildTitleScreen();
    bool BuildSongSelectScreen();
    bool BuildAnalysisScreen();
    void DropAnalysisScreen();
    // The analysis screen's read-out, name, bar and share for the analysis now.
    void ShowAnalysisProgress();
    void ShowFolderLine();
    bool BuildHiscoreScreen();
    Velmora::ImageGeometry* AddGuiImage(Velmora::Group* parent, Velmora::Vector4T<Velmora::Fixed> const& part,
                                        Velmora::Vector2T<Velmora::Fixed> const& dimension,
                                        Velmora::Vector3T<Velmora::Fixed> const& position);

    // One frame of Up and Down over a list: the key that moves the selection
    // in this frame (Input::ButtonUp or ButtonDown), 0 for none. A new press
    // moves at once and starts the repeat, `firstPress` winning when both come
    // in one frame; a key still held moves again whenever the repeat runs out,
    // Up before Down. `pressTaken`: another key was taken before Up and Down,
    // which then only repeat. `repeatStopped`: another key pressed in this
    // frame keeps a held key from repeating.
    Velmora::U32 StepUpDown(Velmora::U32 firstPress, bool pressTaken, bool repeatStopped);
    // The time a frame takes off the key repeat. The span of the frame that
    // brings a press passed before the press: it counts as one frame of 1/60 s
    // at most, so that a stalled frame does not start the repeat at once.
    Velmora::Fixed GetKeyRepeatStep(bool pressedNow) const
    {
        Velmora::Fixed const frame = Velmora::Fixed::FromRaw(TransitionFrameRaw);
        return pressedNow && frame < m_DeltaTime ? frame : m_DeltaTime;
    }

    // Held: down in this frame and in the previous one (a new press is not held yet).
    bool IsStillHeld(Velmora::U32 mask) const
    {
        return (m_Buttons & mask) != 0 && (m_PrevButtons & mask) != 0;
    }

    // State machine.
    State m_PrevState;
    State m_State;
    State m_NextState;
    bool m_Quit;
    Velmora::Fixed m_StateTime;
    Velmora::Fixed m_KeyRepeatTime;
    // The frame-rate ring: the samples taken since the last change of state,
    // the slot of the next one and how many there are; the frames still to be
    // left out after the change; the last average (-1: none yet).
    int m_FpsSamples[FpsSampleCount];
    int m_FpsIndex;
    int m_FpsCount;
    int m_FpsSkip;
    int m_FpsRate;
    bool m_ShowFps;
    std::string m_CommandLineSong;
    std::string m_SongPath;
    std::string m_MusicDir;
    std::string m_MusicRoot;
    Settings m_Settings;
    int m_Score;
    bool m_WindowKept;
    // The table on the hiscore screen holds a score its file could not take:
    // it is shown as it is (not read again) until another song's table is.
    bool m_UnsavedScores = false;
    // The state the hiscores were entered from: the state machine's previous
    // state no longer says so while the hiscore state is being left.
    State m_HiscoreFrom;

    // Shared interface.
    Velmora::Ptr<Interface> m_Interface;
    Velmora::Ptr<Help> m_Help;
    Velmora::Ptr<Velmora::TextGeometry> m_InfoText;
    Velmora::Ptr<SoundEffects> m_Sounds;
    Velmora::Ptr<Notice> m_Notice;

    // The interface image the screens and the race's read-outs share (built
    // with the title screen).
    Velmora::Ptr<Velmora::Shader> m_GuiShader;

    TitleScreen m_Title;
    SongSelectScreen m_SongSelect;
    // The song's analysis and its screen.
    Velmora::Ptr<GenerateTrk> m_Generator;
    AnalysisScreen m_Analysis;
    HiscoreScreen m_HiscoreScreen;

    // Race.
    Velmora::Ptr<Velmora::AudioSource> m_Music;
    Velmora::Ptr<Race> m_Race;
    bool m_GhostShown = true;
};
