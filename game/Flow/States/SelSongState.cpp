// State 4, SelSong: the song browser. Up and Down move (a held key repeats
// after 0.2 s, then every 0.1 s), B or Select picks a song or enters a folder,
// X shows the song's hiscores, Menu goes back to the title.
#include "Flow/MainApp.h"

#include "Velmora/App/Input.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
Fixed const FirstRepeat = Fixed::FromRaw(13107); // 0.2 s
Fixed const NextRepeat = Fixed::FromRaw(6553);   // 0.1 s
} // namespace

void MainApp::EnterSelSong()
{
    m_KeyRepeatTime = Fixed::Zero;
    m_SongPath.clear();
    if (m_SongSelectGroup)
    {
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
        m_KeyRepeatTime = FirstRepeat;
    }
    else if (IsPressed(Input::ButtonUp))
    {
        m_Browser->SelectPrevious();
        m_KeyRepeatTime = FirstRepeat;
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
        m_KeyRepeatTime = NextRepeat;
    }
    m_KeyRepeatTime -= m_DeltaTime;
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
