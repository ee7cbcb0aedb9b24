// State 3, Menu: the title screen. Select or B goes to the song selection,
// Menu ends the game; a song named on the command line is raced at once.
#include "Flow/MainApp.h"

#include "Velmora/App/Input.h"

using namespace Velmora;

void MainApp::EnterMenu()
{
    m_DrawTree->SetCamera(m_Camera);
    m_SongPath.clear();
    if (!BuildTitleScreen())
        ShowDataFileNotice();
    if (m_Title.m_Group)
        m_Title.m_Group->m_Enabled = 1;
    m_Interface->m_BackgroundGroup->m_Enabled = 1;
    m_Interface->m_HudGroup->m_Enabled = 0;
    if (!m_CommandLineSong.empty())
    {
        m_SongPath = m_CommandLineSong;
        Request(State::Convert);
        m_CommandLineSong.clear();
    }
}

void MainApp::UpdateMenu()
{
    if (IsPressed(Input::ButtonSelect) || IsPressed(Input::ButtonB))
    {
        PlaySound(SoundEffects::MenuConfirm);
        Request(State::SelSong);
    }
    else if (IsPressed(Input::ButtonMenu))
        m_Quit = true;

    if (m_Title.m_StartText)
    {
        // Between half and full opacity, once every two seconds.
        Fixed const a = Fixed(0.75f) + Fixed(0.25f) * Fixed::Sin(Fixed(180) * m_StateTime);
        m_Title.m_StartText->SetColorMul(Vector4T<float>(1.0f, 1.0f, 1.0f, a.ToFloat()));
    }
}

void MainApp::LeaveMenu()
{
    if (m_Title.m_Group)
        m_Title.m_Group->m_Enabled = 0;
}
