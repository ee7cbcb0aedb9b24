// State 5, Convert: the song's first analysis, a few blocks per frame under a
// turning loading icon and the analysed time. Menu abandons it (nothing is
// written); a song analysed before goes straight on to the race.
#include "Flow/MainApp.h"

#include <cstdio>

#include <unistd.h>

#include "Flow/FrameBudget.h"
#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

void MainApp::EnterConvert()
{
    if (GenerateTrk::TrackExists(m_SongPath))
    {
        Request(State::PlayPrepare);
        return;
    }
    // Looked for above already: a track file there now is one the race
    // refuses, which the analysis replaces.
    m_Generator = GenerateTrk::Create(m_SongPath, true);
    if (!m_Generator)
    {
        ShowNotice("Cannot read this song");
        Request(State::Menu);
        return;
    }
    if (!BuildAnalysisScreen())
    {
        Logger::Instance()->p("[E] ").p("MainApp/InitState: the analysis screen could not be built.").pLF();
        m_Generator = nullptr;
        ShowDataFileNotice();
        Request(State::Menu);
        return;
    }
    if (::access((m_SongPath + ".trk").c_str(), F_OK) == 0)
        ShowNotice("Track file damaged: analysing again");
}

void MainApp::UpdateConvert()
{
    if (!m_Generator)
        return;
    if (IsPressed(Input::ButtonMenu))
    {
        PlaySound(SoundEffects::MenuBack);
        Request(State::Menu);
        return;
    }

    int result = GenerateTrk::BlockAnalysed;
    int blocks = 0;
    do
    {
        result = m_Generator->Process();
        ++blocks;
    } while (result == GenerateTrk::BlockAnalysed &&
             (blocks < ConvertBlocksPerFrame || FrameBudget::HasTimeForMore(blocks)));

    int const s = static_cast<int>(m_Generator->GetTime());
    m_Analysis.m_NameTime += m_DeltaTime;
    ShowAnalysisProgress();
    if (m_Analysis.m_LoadingTransform)
        m_Analysis.m_LoadingTransform->SetRotation(
            Vector3T<Fixed>(Fixed::Zero, Fixed::Zero, Fixed((7 * s) % 360)));
    if (result == GenerateTrk::BlockAnalysed)
        return;
    int const closed = m_Generator->Close();
    if (closed == GenerateTrk::CannotWrite)
        ShowNotice(Notice::CardFailure(m_SongPath, "track"));
    else if (closed != GenerateTrk::Written)
        ShowNotice("Cannot read this song");
    Request(closed == GenerateTrk::Written ? State::PlayPrepare : State::Menu);
}

void MainApp::LeaveConvert()
{
    m_Generator = nullptr;
    DropAnalysisScreen();
}
