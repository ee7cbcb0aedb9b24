// State 8, Hiscore: the song's top-10 table. After a race a qualifying score
// opens the name entry (Up/Down pick a character, Right/B/Select and Left/X
// move) and Menu saves the table; from the song selection the table is only
// shown, and Menu or X goes back there.
#include "Flow/MainApp.h"

#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

void MainApp::EnterHiscore()
{
    m_HiscoreFrom = m_PrevState;
    if (!BuildHiscoreScreen())
    {
        Logger::Instance()->p("[E] ").p("MainApp/InitState: the hiscore screen could not be built.").pLF();
        Request(StateMenu);
        return;
    }
    m_HiscoreGroup->m_Enabled = 1;
    if (m_SongPath.empty())
    {
        Request(StateMenu);
        return;
    }
    m_Hiscores->Load(m_SongPath + ".scr");
    if (m_HiscoreFrom == StatePlay)
        m_Hiscores->AddScore(m_Score);
    m_Hiscores->Refresh();
}

void MainApp::UpdateHiscore()
{
    if (!m_Hiscores)
        return;
    m_Hiscores->Update(m_DeltaTime);

    bool repeat = true;
    if (IsPressed(Input::ButtonLeft))
        m_Hiscores->PreviousPosition(false);
    else if (IsPressed(Input::ButtonRight) || IsPressed(Input::ButtonB) || IsPressed(Input::ButtonSelect))
        m_Hiscores->NextPosition();
    else if (IsPressed(Input::ButtonX))
        m_Hiscores->PreviousPosition(true);
    else if (IsPressed(Input::ButtonUp))
    {
        m_Hiscores->NextCharacter();
        m_KeyRepeatTime = Fixed::FromRaw(FirstRepeatRaw);
        repeat = false;
    }
    else if (IsPressed(Input::ButtonDown))
    {
        m_Hiscores->PreviousCharacter();
        m_KeyRepeatTime = Fixed::FromRaw(FirstRepeatRaw);
        repeat = false;
    }
    if (repeat && m_KeyRepeatTime < Fixed::Zero)
    {
        if (IsStillHeld(Input::ButtonUp))
            m_Hiscores->NextCharacter();
        else if (IsStillHeld(Input::ButtonDown))
            m_Hiscores->PreviousCharacter();
        m_KeyRepeatTime = Fixed::FromRaw(NextRepeatRaw);
    }

    if (m_HiscoreFrom == StateSelSong)
    {
        if (IsPressed(Input::ButtonMenu) || IsPressed(Input::ButtonX))
            Request(StateSelSong);
    }
    else if (IsPressed(Input::ButtonMenu))
    {
        Request(StateMenu);
    }
    m_KeyRepeatTime -= GetKeyRepeatStep(!repeat);
}

void MainApp::LeaveHiscore()
{
    // A table looked at from the song selection stays as it is for the next
    // visit; one shown after a race is saved and let go.
    if (m_HiscoreFrom != StateSelSong && m_Hiscores)
    {
        m_Hiscores->Save();
        m_Hiscores->SetParent(nullptr);
        m_Hiscores = nullptr;
    }
    if (m_HiscoreGroup)
        m_HiscoreGroup->m_Enabled = 0;
}
