/*
 * Runs the game headless for benchmarking, steered by an autopilot through a button word in place
 * of the keyboard. Start must come first: it checks the working folder and makes a temporary
 * folder for the log, the settings and a synthesised song. It then starts the game with that song
 * and steps frames until the race is under way. Frame steers, steps, draws and presents;
 * RecordFrame does the same but routes one draw through a FrameRecorder and reads the picture
 * back. Stop, also run by the destructor, exits the game and system and deletes the folder.
 */
#include "bench/Flow/GameRace.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Flow/MainApp.h"
#include "SongSynth.h"
#include "Velmora/Render/Wiz/RenderWizGL.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/System.h"
#include "bench/Flow/FrameRecorder.h"
#include "host/engine/HostInput.h"
#include "tests/Flow/Autopilot.h"

using namespace Velmora;

namespace FlowBench
{
namespace
{
// The end of the game's log, for an error message (the folder goes away).
std::string LogTail(std::string const& path)
{
    // Flushes all C streams so buffered log output reaches the file before it is read.
    std::fflush(nullptr);
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    std::string tail;
    for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
        tail += "\n  " + lines[i];
    return tail;
}
} // namespace

// The buttons the benchmark holds in the next frame.
class GameRace::Buttons : public ButtonSource
{
public:
    bool Init() override { return true; }
    void Exit() override {}
    // Steer rewrites this word before each step, and the input reads it when polled.
    U32 GetButtons() override { return m_Word; }
    U32 m_Word = 0;
};

// The game with the benchmark's buttons in place of the keyboard.
class GameRace::Game : public MainApp
{
public:
    Ptr<Buttons> m_Buttons = NewObject<Buttons>();

protected:
    Ptr<Input> CreateInput() override
    {
        // The game's input reads only m_Buttons, never the keyboard.
        Ptr<HostInput> input = HostInput::Create();
        input->SetButtonSource(m_Buttons);
        return input;
    }
};

GameRace::GameRace() {}

GameRace::~GameRace()
{
    Stop();
}

bool GameRace::Start(int seconds, std::string& error, bool virtualClock)
{
    if (!std::filesystem::exists("Data") || !std::filesystem::exists("libopengles_lite.so"))
    {
        error = "run from the build's run folder (Data/ and the GL ES driver)";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "sonavex-flow-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer;
    // pattern then holds the real folder name.
    if (!mkdtemp(&pattern[0]))
    {
        error = "cannot make a temporary folder";
        return false;
    }
    m_Folder = pattern;

    // Headless, on the real clock unless asked, silent; the log goes to a file, as a
    // terminal would slow the frames that log.
    setenv("VELMORA_WINDOW", "0", 1);
    // Overwrite 0 keeps an audio driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Unset so variables from the calling shell cannot change the run.
    for (char const* name : {"VELMORA_VIRTUAL_CLOCK", "VELMORA_REPLAY", "VELMORA_RECORD", "VELMORA_CAPTURE",
                             "VELMORA_CAPTURE_FRAMES", "VELMORA_GL_TRACE"})
        unsetenv(name);
    if (virtualClock)
        setenv("VELMORA_VIRTUAL_CLOCK", "1", 1);
    // The player's kept settings stay out of the measurement.
    setenv("XDG_CONFIG_HOME", (m_Folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_Folder + "/data").c_str(), 1);
    Logger::Init((m_Folder + "/log.txt").c_str());

    SongSynth::SongSpec spec;
    // The song lasts seconds × sample rate frames: 60 seconds at a rate of 44100 give 2,646,000.
    spec.m_Frames = static_cast<long>(seconds) * spec.m_SampleRate;
    std::string const song = m_Folder + "/race.ogg";
    if (!SongSynth::WriteOgg(song, spec, &error))
        return false;

    System::Init();
    m_SystemStarted = true;
    m_Game = NewObject<Game>();
    std::string program = "sonavex";
    std::string argument = song;
    // Program name and song path, argc 2, null-terminated, pointing into strings that outlive the
    // call.
    char* argv[] = {&program[0], &argument[0], nullptr};
    m_Initialised = m_Game->Init(2, argv);
    if (!m_Initialised)
    {
        error = "the game did not start:" + LogTail(m_Folder + "/log.txt");
        return false;
    }
    // Menu, analysis, music, then the race.
    for (int frame = 0; frame < 100000 && !IsRacing() && !m_Exited; ++frame)
        Frame();
    // The loop above stops after 100000 frames or on exit, so a game that never reaches the race
    // fails here with the log's tail.
    if (!IsRacing())
    {
        error = "the race did not begin:" + LogTail(m_Folder + "/log.txt");
        return false;
    }
    return true;
}

void GameRace::Steer()
{
    U32& word = m_Game->m_Buttons->m_Word;
    // The autopilot gets the previous word and drives only while playing with a race; otherwise 0
    // releases every button.
    word = m_Game->GetState() == MainApp::StatePlay && m_Game->GetRace()
               ? FlowTest::Autopilot::Buttons(*m_Game->GetRace(), word)
               : 0;
}

void GameRace::Step()
{
    m_Game->ProcessInput();
    // After an exit request the frame is not processed, and Draw and Present skip from then on.
    if (m_Game->RequestExit())
    {
        m_Exited = true;
        return;
    }
    m_Game->ProcessFrame();
    m_Game->ProcessCamera();
    m_Game->ProcessAnimations();
}

void GameRace::Draw()
{
    if (!m_Exited)
        m_Game->GetDrawTree()->Draw();
}

void GameRace::Present()
{
    if (!m_Exited)
        m_Game->GetRender()->SwapBuffers();
}

void GameRace::Frame()
{
    Steer();
    Step();
    Draw();
    Present();
}

bool GameRace::IsRacing() const
{
    // The next state must also be play, so a pending change of state does not count as racing.
    return m_Game && !m_Exited && m_Game->GetState() == MainApp::StatePlay &&
           m_Game->GetNextState() == MainApp::StatePlay;
}

bool GameRace::RecordFrame(Recording& recording, decltype(&::glReadPixels) readPixels,
                           std::vector<unsigned char>& picture, std::string& error)
{
    auto* renderer = dynamic_cast<RenderWizGL*>(m_Game->GetRender());
    if (!renderer || !readPixels)
    {
        error = "no GL ES renderer or no glReadPixels to compare pictures with";
        return false;
    }
    // The recorder is made once and reused; it is re-attached only for a different recording,
    // which keeps its texture and buffer maps across frames of the same recording.
    if (!m_Recorder)
        m_Recorder = NewObject<FrameRecorder>(renderer);
    if (m_Recording != &recording)
        m_Recorder->Attach(&recording);
    m_Recording = &recording;
    DrawTree* tree = m_Game->GetDrawTree();
    Steer();
    Step();
    // The draw tree uses the recorder for this one draw and gets the plain renderer back before
    // the read-back.
    tree->SetRenderer(m_Recorder);
    m_Recorder->BeginFrame();
    tree->Draw();
    m_Recorder->EndFrame();
    tree->SetRenderer(renderer);
    // Width × height × 4 bytes, one RGBA byte each, as read below.
    picture.assign(static_cast<std::size_t>(RenderWizGL::SurfaceWidth * RenderWizGL::SurfaceHeight * 4), 0);
    readPixels(0, 0, RenderWizGL::SurfaceWidth, RenderWizGL::SurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE,
               picture.data());
    // Presented only after the read, so the picture is the frame just drawn.
    Present();
    error = m_Recorder->GetUnsupported();
    // True only when the recorder noted nothing unsupported.
    return error.empty();
}

float GameRace::GetSongTime() const
{
    return m_Game && m_Game->GetRace() ? m_Game->GetRace()->GetSongTime().ToFloat() : 0.0f;
}

void GameRace::Stop()
{
    if (m_Game && m_Initialised)
    {
        // Another context may be current (the plain program's): the renderer
        // frees its GL objects in its own.
        m_Game->GetRender()->SetTarget(nullptr);
        m_Game->Exit();
    }
    // The recorder, which holds the renderer, is released before the game.
    m_Recorder = nullptr;
    m_Recording = nullptr;
    m_Game = nullptr;
    m_Initialised = false;
    // System::Exit runs only if System::Init did; the logger is always shut down.
    if (m_SystemStarted)
        System::Exit();
    m_SystemStarted = false;
    Logger::Exit();
    if (!m_Folder.empty())
    {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing, which matters since the
        // destructor calls Stop.
        std::filesystem::remove_all(m_Folder, ignored);
    }
    m_Folder.clear();
}
} // namespace FlowBench
