// State 8, Hiscore: the song's top-10 table. After a race a qualifying score
// opens the name entry (Up/Down pick a character, Right/B/Select and Left/X
// move) and Menu saves the table (a race that takes rank 1 is saved at once as
// the song's best run); from the song selection the table is only
// shown, and Menu or X goes back there.
#include "Flow/MainApp.h"

#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

using namespace Velmora;

void MainApp::EnterHiscore()
{
    m_HiscoreFrom = m_PrevState;
    if (!BuildHiscoreScreen())
    {
        Logger::Instance()->p("[E] ").p("MainApp/InitState: the hiscore screen could not be built.").pLF();
        Request(State::Menu);
        return;
    }
    m_HiscoreScreen.m_Group->m_Enabled = 1;
    if (m_SongPath.empty())
    {
        Request(State::Menu);
        return;
    }
    // The path is the one the table is saved to as well. A table whose file
    // could not take its last score is shown as it is.
    std::string const path = Platform::GetSongFilePath(m_SongPath, ".scr", true);
    if (!m_UnsavedScores || m_HiscoreScreen.m_Table->GetFilePath() != path)
    {
        m_HiscoreScreen.m_Table->Load(path);
        m_UnsavedScores = false;
    }
    if (m_HiscoreFrom == State::Play)
    {
        m_HiscoreScreen.m_Table->SetStartName(m_Settings.GetString(NameKey, ""));
        // A race that takes rank 1 becomes the song's best run, for its ghost.
        if (m_HiscoreScreen.m_Table->AddScore(m_Score) && m_HiscoreScreen.m_Table->GetEditRow() == 0 && m_Race)
            m_Race->SaveRun(m_SongPath);
    }
    m_HiscoreScreen.m_Table->Refresh();
}

void MainApp::UpdateHiscore()
{
    if (!m_HiscoreScreen.m_Table)
        return;
    m_HiscoreScreen.m_Table->Update(m_DeltaTime);

    bool const positionKey = IsPressed(Input::ButtonLeft) || IsPressed(Input::ButtonRight) ||
                             IsPressed(Input::ButtonB) || IsPressed(Input::ButtonSelect) ||
                             IsPressed(Input::ButtonX);
    if (IsPressed(Input::ButtonLeft))
        m_HiscoreScreen.m_Table->PreviousPosition(false);
    else if (IsPressed(Input::ButtonRight) || IsPressed(Input::ButtonB) || IsPressed(Input::ButtonSelect))
        m_HiscoreScreen.m_Table->NextPosition();
    else if (IsPressed(Input::ButtonX))
        m_HiscoreScreen.m_Table->PreviousPosition(true);
    U32 const move = StepUpDown(Input::ButtonUp, positionKey, false);
    if (move == Input::ButtonUp)
        m_HiscoreScreen.m_Table->NextCharacter();
    else if (move == Input::ButtonDown)
        m_HiscoreScreen.m_Table->PreviousCharacter();

    if (move != 0)
        PlaySound(SoundEffects::MenuMove);
    if (m_HiscoreFrom == State::SelSong)
    {
        if (IsPressed(Input::ButtonMenu) || IsPressed(Input::ButtonX))
        {
            PlaySound(SoundEffects::MenuBack);
            Request(State::SelSong);
        }
    }
    else if (IsPressed(Input::ButtonMenu))
    {
        PlaySound(SoundEffects::MenuConfirm);
        Request(State::Menu);
    }
}

void MainApp::LeaveHiscore()
{
    // A table looked at from the song selection stays as it is for the next
    // visit; one shown after a race is saved and let go.
    if (m_HiscoreFrom != State::SelSong && m_HiscoreScreen.m_Table)
    {
        std::string const name = m_HiscoreScreen.m_Table->GetTypedName();
        if (!name.empty())
        {
            m_Settings.Set(NameKey, name);
            m_Settings.Save();
        }
        if (m_HiscoreScreen.m_Table->Save())
        {
            m_HiscoreScreen.m_Table->SetParent(nullptr);
            m_HiscoreScreen.m_Table = nullptr;
        }
        else
        {
            // Kept, so that the song's table still shows the score.
            ShowNotice(Notice::CardFailure(m_HiscoreScreen.m_Table->GetFilePath(), "score"));
            m_UnsavedScores = true;
        }
    }
    if (m_HiscoreScreen.m_Group)
        m_HiscoreScreen.m_Group->m_Enabled = 0;
}
