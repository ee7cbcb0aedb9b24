// State 4, SelSong: the song browser. Up and Down move (a held key repeats
// after 0.2 s, then every 0.1 s), B or Select picks a song or enters a folder,
// X shows the song's hiscores, Menu goes back to the title.
#include "Flow/MainApp.h"

#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

void MainApp::EnterSelSong()
{
    m_KeyRepeatTime = Fixed::Zero;
    m_SongPath.clear();
    if (m_SongSelectGroup)
    {
        // The folder may have changed since (a song analysed, a card put in):
        // it is read again, the selection kept where it can be.
        m_Browser->Reload();
        m_SongSelectGroup->m_Enabled = 1;
        return;
    }
    if (!BuildSongSelectScreen())
    {
        Logger::Instance()
            ->p("[E] ")
            .p("MainApp/InitState: the song selection screen could not be built.")
            .pLF();
        Request(StateMenu);
    }
}

void MainApp::UpdateSelSong()
{
    if (!m_Browser)
        return;
    m_Browser->Update(m_DeltaTime);
    if (IsPressed(Input::ButtonDown))
    {
        m_Browser->SelectNext();
        m_KeyRepeatTime = Fixed::FromRaw(FirstRepeatRaw);
    }
    else if (IsPressed(Input::ButtonUp))
    {
        m_Browser->SelectPrevious();
        m_KeyRepeatTime = Fixed::FromRaw(FirstRepeatRaw);
    }
    else if (IsPressed(Input::ButtonB) || IsPressed(Input::ButtonSelect) || IsPressed(Input::ButtonX))
    {
        ChooseSelected(IsPressed(Input::ButtonX));
    }
    else if (IsPressed(Input::ButtonMenu))
    {
        Request(StateMenu);
    }
    else if (m_KeyRepeatTime < Fixed::Zero)
    {
        if (IsStillHeld(Input::ButtonUp))
            m_Browser->SelectPrevious();
        else if (IsStillHeld(Input::ButtonDown))
            m_Browser->SelectNext();
        m_KeyRepeatTime = Fixed::FromRaw(NextRepeatRaw);
    }
    m_KeyRepeatTime -= GetKeyRepeatStep(IsPressed(Input::ButtonUp) || IsPressed(Input::ButtonDown));
}

void MainApp::ChooseSelected(bool hiscoreMode)
{
    FileBrowser::Entry const* entry = m_Browser->GetSelected();
    if (!entry)
        return;
    if (!entry->m_IsFolder)
    {
        m_SongPath = m_Browser->GetPath() + entry->m_Name;
        Request(hiscoreMode ? StateHiscore : StateConvert);
    }
    else if (!hiscoreMode)
    {
        m_Browser->EnterSelected();
    }
}

void MainApp::LeaveSelSong()
{
    if (m_SongSelectGroup)
        m_SongSelectGroup->m_Enabled = 0;
}
