#pragma once
// The game's scene started for real inside a test: an App on the host GL ES
// driver, headless, with the virtual clock, silent audio and the game's shared
// interface (both fonts, the interface groups) built, so that a test can hang
// game objects into it, draw frames and compare the captured pictures.
// Tests run in build/run, where the driver and the data set are.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Flow/Interface.h"
#include "Velmora/App/App.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/System.h"
#include "tests/Support/TestSupport.h"

namespace TestSupport
{
class GameScene
{
public:
    GameScene()
        : m_Frames("velmora-frames"), m_Window("VELMORA_WINDOW", "0"),
          m_Capture("VELMORA_CAPTURE", m_Frames.Path().c_str()), m_Which("VELMORA_CAPTURE_FRAMES", nullptr),
          m_Clock("VELMORA_VIRTUAL_CLOCK", "1"), m_Replay("VELMORA_REPLAY", nullptr),
          m_Record("VELMORA_RECORD", nullptr), m_Audio("SDL_AUDIODRIVER", "dummy")
    {
        Velmora::System::Init();
        m_App = Velmora::NewObject<Velmora::App>();
        m_Started = m_App->Init(0, nullptr);
        EXPECT_TRUE(m_Started) << "the engine did not start (see the log)";
        if (!m_Started)
            return;
        m_Interface = Interface::Create();
        EXPECT_TRUE(m_Interface->Build(m_App->GetSceneRoot(), m_App->GetLight()))
            << "the fonts of the data set could not be read";
    }
    ~GameScene()
    {
        m_Interface = nullptr;
        if (m_Started)
            m_App->Exit();
        m_App = nullptr;
        Velmora::System::Exit();
    }
    GameScene(GameScene const&) = delete;
    GameScene& operator=(GameScene const&) = delete;

    bool IsStarted() const { return m_Started; }
    Velmora::App& GetApp() { return *m_App; }
    Interface& GetInterface() { return *m_Interface; }

    // Reads the buttons (which moves the virtual clock by one frame), advances
    // the frame clock, draws and presents. Returns the captured picture's path.
    std::string DrawFrame()
    {
        m_App->ProcessInput();
        m_App->ProcessFrame();
        m_App->ProcessDraw();
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%06d.png", m_FrameCount++);
        return m_Frames.File(name);
    }

private:
    TempDir m_Frames;
    EnvSetting m_Window;
    EnvSetting m_Capture;
    EnvSetting m_Which;
    EnvSetting m_Clock;
    EnvSetting m_Replay;
    EnvSetting m_Record;
    EnvSetting m_Audio;
    Velmora::Ptr<Velmora::App> m_App;
    Velmora::Ptr<Interface> m_Interface;
    bool m_Started = false;
    int m_FrameCount = 0;
};
} // namespace TestSupport
