#pragma once
// The whole game run inside a test, frame by frame, as the program's main loop
// runs it: in a folder of its own (the data set and the GL ES driver linked in
// from the run folder, a "Music/" folder the test fills), headless, on the
// virtual clock, with silent audio. The test says which buttons are held in
// each frame and reads the game's state, scene and log in between.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "Flow/MainApp.h"
#include "SongSynth.h"
#include "Velmora/App/Input.h"
#include "Velmora/System/System.h"
#include "host/engine/HostInput.h"
#include "tests/Support/TestSupport.h"

namespace FlowTest
{
namespace fs = std::filesystem;
using Velmora::U32;
typedef std::vector<std::string> Names;

// The buttons by the names the game's help texts give them.
U32 const Select = Velmora::Input::ButtonSelect;
U32 const Menu = Velmora::Input::ButtonMenu;
U32 const Up = Velmora::Input::ButtonUp;
U32 const Down = Velmora::Input::ButtonDown;
U32 const Left = Velmora::Input::ButtonLeft;
U32 const Right = Velmora::Input::ButtonRight;
U32 const A = Velmora::Input::ButtonA;
U32 const B = Velmora::Input::ButtonB;
U32 const X = Velmora::Input::ButtonX;

// The buttons the test holds, one word per frame.
class TestButtons : public Velmora::ButtonSource
{
public:
    bool Init() override { return true; }
    void Exit() override {}
    U32 GetButtons() override { return m_Word; }
    // The window was closed.
    bool IsExitRequested() override { return m_Closed; }
    U32 m_Word = 0;
    bool m_Closed = false;
};

// The game with the test's buttons in place of the keyboard; everything else is
// the platform's own (the host input device, the renderer, the audio player).
class TestGame : public MainApp
{
public:
    Velmora::Ptr<TestButtons> m_Buttons = Velmora::NewObject<TestButtons>();
    // The platform's own input instead (VELMORA_REPLAY, VELMORA_RECORD).
    bool m_PlatformInput = false;
    // An audio player of the test's own instead of the platform's.
    Velmora::Ptr<Velmora::AudioPlayer> m_AudioPlayerInstead;

protected:
    Velmora::Ptr<Velmora::AudioPlayer> CreateAudioPlayer() override
    {
        return m_AudioPlayerInstead ? m_AudioPlayerInstead : MainApp::CreateAudioPlayer();
    }
    Velmora::Ptr<Velmora::Input> CreateInput() override
    {
        if (m_PlatformInput)
            return MainApp::CreateInput();
        Velmora::Ptr<Velmora::HostInput> input = Velmora::HostInput::Create();
        input->SetButtonSource(m_Buttons);
        return input;
    }
};

// A song made by the synthesiser: `seconds` long, the piece at `tempo`.
inline bool WriteSong(std::string const& path, double seconds, double tempo = 120.0, unsigned seed = 1)
{
    SongSynth::SongSpec spec;
    spec.m_Frames = static_cast<long>(seconds * spec.m_SampleRate);
    spec.m_Tempo = tempo;
    spec.m_Seed = seed;
    std::string error;
    bool const ok = SongSynth::WriteOgg(path, spec, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

class GameSession
{
public:
    GameSession()
        : m_RunFolder(fs::current_path().string()), m_Dir("sonavex-game"), m_Window("VELMORA_WINDOW", "0"),
          m_Clock("VELMORA_VIRTUAL_CLOCK", "1"), m_Replay("VELMORA_REPLAY", nullptr),
          m_Record("VELMORA_RECORD", nullptr), m_Trace("VELMORA_GL_TRACE", nullptr),
          m_Audio("SDL_AUDIODRIVER", "dummy"), m_Capture("VELMORA_CAPTURE", nullptr),
          m_Frames("VELMORA_CAPTURE_FRAMES", nullptr)
    {
        fs::create_symlink(m_RunFolder + "/Data", m_Dir.File("Data"));
        fs::create_symlink(m_RunFolder + "/libopengles_lite.so", m_Dir.File("libopengles_lite.so"));
        fs::create_directory(m_Dir.File("Music"));
        // Settings and data files of the session's own, none kept from another.
        m_ConfigHome.reset(new TestSupport::EnvSetting("XDG_CONFIG_HOME", m_Dir.File("config").c_str()));
        m_DataHome.reset(new TestSupport::EnvSetting("XDG_DATA_HOME", m_Dir.File("data").c_str()));
    }
    ~GameSession() { Stop(); }
    // Another session's settings folder (before Start): what it kept, this one reads.
    void UseConfigHome(std::string const& folder)
    {
        m_ConfigHome.reset();
        m_ConfigHome.reset(new TestSupport::EnvSetting("XDG_CONFIG_HOME", folder.c_str()));
    }
    GameSession(GameSession const&) = delete;
    GameSession& operator=(GameSession const&) = delete;

    // The build's run folder, where the programs are (the tests start there).
    std::string const& RunFolder() const { return m_RunFolder; }
    // The game's folder and the paths the game itself uses for its files.
    std::string Folder() const { return m_Dir.Path(); }
    std::string File(std::string const& name) const { return m_Dir.File(name); }
    std::string Music(std::string const& name) const { return m_Dir.File("Music/" + name); }
    // "./Music/<name>": the path the browser gives a song of the music folder.
    std::string SongPath(std::string const& name) const
    {
        return fs::canonical(m_Dir.File("Music")).string() + "/" + name;
    }

    // Saves every presented frame in `folder` from now on (set before Start).
    void CaptureInto(std::string const& folder)
    {
        m_CaptureSetting.reset(new TestSupport::EnvSetting("VELMORA_CAPTURE", folder.c_str()));
    }

    // The buttons come from a replay script instead of the test (set before Start).
    void ReplayScript(std::string const& path)
    {
        m_ReplaySetting.reset(new TestSupport::EnvSetting("VELMORA_REPLAY", path.c_str()));
        m_PlatformInput = true;
    }

    // The game plays through this audio player instead of the platform's (set before Start).
    void UseAudioPlayer(Velmora::AudioPlayer* player) { m_AudioPlayer = player; }

    // Starts the game in its folder with the given command line (the program
    // name first); false when its Init failed.
    bool Start(std::vector<std::string> const& args = {"sonavex"})
    {
        m_Cd.reset(new TestSupport::WorkingDir(m_Dir.Path()));
        m_Log.reset(new TestSupport::LogCapture());
        Velmora::System::Init();
        m_Started = true;
        m_Args = args;
        std::vector<char*> argv;
        for (std::string& a : m_Args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        m_Game = Velmora::NewObject<TestGame>();
        m_Game->m_PlatformInput = m_PlatformInput;
        m_Game->m_AudioPlayerInstead = m_AudioPlayer;
        m_Initialised = m_Game->Init(static_cast<int>(m_Args.size()), argv.data());
        return m_Initialised;
    }

    // One pass of the main loop with `buttons` held (ignored while a replay
    // script gives the buttons). False (and nothing run
    // past the exit test) once the game asks to end.
    bool Frame(U32 buttons = 0)
    {
        if (!m_Initialised || m_Ended)
            return false;
        m_Game->m_Buttons->m_Word = buttons;
        m_Game->ProcessInput();
        if (m_Game->RequestExit())
        {
            m_Ended = true;
            return false;
        }
        m_Game->ProcessFrame();
        m_Game->ProcessCamera();
        m_Game->ProcessAnimations();
        m_Game->ProcessDraw();
        ++m_FrameCount;
        return true;
    }
    // `count` frames with `buttons` held.
    void Frames(int count, U32 buttons = 0)
    {
        for (int i = 0; i < count; ++i)
            Frame(buttons);
    }
    // A tap: one frame held, one frame let go.
    void Press(U32 buttons)
    {
        Frame(buttons);
        Frame(0);
    }
    // Frames with nothing held until the game is in `state` (false after
    // `limit` frames without it).
    bool RunUntil(int state, int limit = 20000)
    {
        if (!m_Game)
            return false;
        for (int i = 0; i < limit; ++i)
        {
            if (m_Game->GetState() == state && m_Game->GetNextState() == state)
                return true;
            if (!Frame())
                return false;
        }
        return m_Game->GetState() == state;
    }
    // Race frames steered by the autopilot until the race has ended.
    bool RaceToTheEnd(int limit = 20000)
    {
        U32 buttons = 0;
        for (int i = 0; i < limit && m_Game->GetState() == MainApp::StatePlay; ++i)
        {
            buttons = Autopilot::Buttons(*m_Game->GetRace(), buttons);
            if (!Frame(buttons))
                return false;
        }
        return m_Game->GetState() != MainApp::StatePlay;
    }
    // From the start to the title menu, waiting for its first frame.
    bool ReachMenu() { return RunUntil(MainApp::StateMenu, 20); }

    // Ends the game as the program does: Exit, then the object goes.
    void Stop()
    {
        if (m_Game && m_Initialised)
            m_Game->Exit();
        m_Game = nullptr;
        m_Initialised = false;
        if (m_Started)
            Velmora::System::Exit();
        m_Started = false;
        m_Log.reset();
        m_Cd.reset();
    }

    TestGame& Game() { return *m_Game; }
    TestSupport::LogCapture& Log() { return *m_Log; }
    int FrameCount() const { return m_FrameCount; }

    // The "MainApp/InitState: " names in the log, in order.
    std::vector<std::string> EnteredStates() const
    {
        std::vector<std::string> states;
        std::string const prefix = "[D] MainApp/InitState: ";
        for (std::string const& line : m_Log->Lines())
            if (line.compare(0, prefix.size(), prefix) == 0)
                states.push_back(line.substr(prefix.size()));
        return states;
    }

private:
    std::string m_RunFolder;
    TestSupport::TempDir m_Dir;
    TestSupport::EnvSetting m_Window;
    TestSupport::EnvSetting m_Clock;
    TestSupport::EnvSetting m_Replay;
    TestSupport::EnvSetting m_Record;
    TestSupport::EnvSetting m_Trace;
    TestSupport::EnvSetting m_Audio;
    TestSupport::EnvSetting m_Capture;
    TestSupport::EnvSetting m_Frames;
    std::unique_ptr<TestSupport::EnvSetting> m_CaptureSetting;
    std::unique_ptr<TestSupport::EnvSetting> m_ReplaySetting;
    std::unique_ptr<TestSupport::EnvSetting> m_ConfigHome;
    std::unique_ptr<TestSupport::EnvSetting> m_DataHome;
    bool m_PlatformInput = false;
    Velmora::Ptr<Velmora::AudioPlayer> m_AudioPlayer;
    std::unique_ptr<TestSupport::WorkingDir> m_Cd;
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    std::vector<std::string> m_Args;
    Velmora::Ptr<TestGame> m_Game;
    bool m_Started = false;
    bool m_Initialised = false;
    bool m_Ended = false;
    int m_FrameCount = 0;
};
} // namespace FlowTest
