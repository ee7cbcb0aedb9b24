// States 6 and 7, PlayPrepare and Play: the song is loaded as music, then the
// race runs until the song clock passes the end of the highway.
#include "Flow/MainApp.h"

#include "Velmora/System/Logger.h"

using namespace Velmora;

void MainApp::EnterPlayPrepare()
{
    m_Music = m_AudioPlayer->AddMusic(m_SongPath);
    if (!m_Music)
    {
        Logger::Instance()->p("[E] ").p("Failed to load ").p(m_SongPath).pLF();
        ShowNotice("Cannot read this song");
        Request(State::Menu);
        return;
    }
    Request(State::Play);
}

void MainApp::EnterPlay()
{
    if (!m_Race)
    {
        m_Race = Race::Create();
        m_Race->SetGhostShown(m_GhostShown);
    }
    // The race's read-outs share the title screen's interface image.
    if (!m_GuiShader)
    {
        Logger::Instance()->p("[E] ").p("MainApp/InitState: the race has no interface image.").pLF();
        ShowDataFileNotice();
        Request(State::Menu);
        return;
    }
    Race::Scene scene;
    scene.m_SceneRoot = m_SceneRoot;
    scene.m_SceneTransform = m_SceneTransform;
    scene.m_HudGroup = m_Interface->m_HudGroup;
    scene.m_BigFontShader = m_Interface->m_BigFontShader;
    scene.m_GuiShader = m_GuiShader;
    scene.m_Sounds = m_Sounds;
    if (!m_Race->Enter(scene, m_SongPath, m_Music))
    {
        ShowDataFileNotice();
        Request(State::Menu);
        return;
    }
    m_DrawTree->SetCamera(m_Race->GetCamera());
    m_Interface->m_HudGroup->m_Enabled = 1;
    m_Interface->m_BackgroundGroup->m_Enabled = 0;
    if (m_Music)
        m_Music->Start(0);
    m_Race->Start(GetTicks());
}

void MainApp::SetGhostShown(bool shown)
{
    m_GhostShown = shown;
    if (m_Race)
        m_Race->SetGhostShown(shown);
}

void MainApp::UpdatePlay()
{
    if (m_Race->Step(m_Buttons, m_PrevButtons, m_DeltaTime, GetTicks()))
        Request(State::Hiscore);
}

void MainApp::LeavePlay()
{
    if (m_Race)
    {
        m_Score = m_Race->GetScore();
        m_Race->Leave();
        // The ghost shown or hidden in the race stays so, also in the next run.
        if (m_Race->IsGhostShown() != m_GhostShown)
        {
            m_GhostShown = m_Race->IsGhostShown();
            m_Settings.SetBool(GhostKey, m_GhostShown);
            m_Settings.Save();
        }
    }
    if (m_Music)
    {
        m_Music->Stop();
        m_Music = nullptr;
    }
    m_Interface->m_HudGroup->m_Enabled = 0;
    m_Interface->m_BackgroundGroup->m_Enabled = 1;
    m_DrawTree->SetCamera(m_Camera);
}
