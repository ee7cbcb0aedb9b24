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
    if (m_SongSelect.m_Group)
    {
        // The folder may have changed since (a song analysed, a card put in):
        // it is read again, the selection kept where it can be.
        m_SongSelect.m_Browser->Reload();
        m_SongSelect.m_Group->m_Enabled = 1;
        ShowFolderLine();
    }
    else if (!BuildSongSelectScreen())
    {
        Logger::Instance()
            ->p("[E] ")
            .p("MainApp/InitState: the song selection screen could not be built.")
            .pLF();
        ShowDataFileNotice();
        Request(State::Menu);
        return;
    }
    // Nothing to choose but the way up.
    bool anything = false;
    for (FileBrowser::Entry const& entry : m_SongSelect.m_Browser->GetEntries())
        anything = anything || entry.m_Name != "..";
    if (!anything)
        ShowNotice("No songs in Music/");
}

void MainApp::UpdateSelSong()
{
    if (!m_SongSelect.m_Browser)
        return;
    m_SongSelect.m_Browser->Update(m_DeltaTime);
    bool const choose =
        IsPressed(Input::ButtonB) || IsPressed(Input::ButtonSelect) || IsPressed(Input::ButtonX);
    U32 const move = StepUpDown(Input::ButtonDown, false, choose || IsPressed(Input::ButtonMenu));
    if (move != 0)
        PlaySound(SoundEffects::MenuMove);
    if (move == Input::ButtonDown)
        m_SongSelect.m_Browser->SelectNext();
    else if (move == Input::ButtonUp)
        m_SongSelect.m_Browser->SelectPrevious();
    else if (choose)
        ChooseSelected(IsPressed(Input::ButtonX));
    else if (IsPressed(Input::ButtonMenu))
    {
        PlaySound(SoundEffects::MenuBack);
        Request(State::Menu);
    }
}

void MainApp::ChooseSelected(bool hiscoreMode)
{
    FileBrowser::Entry const* entry = m_SongSelect.m_Browser->GetSelected();
    if (!entry)
        return;
    if (!entry->m_IsFolder || !hiscoreMode)
        PlaySound(SoundEffects::MenuConfirm);
    if (!entry->m_IsFolder)
    {
        m_SongPath = m_SongSelect.m_Browser->GetPath() + entry->m_Name;
        Request(hiscoreMode ? State::Hiscore : State::Convert);
    }
    else if (!hiscoreMode)
    {
        m_SongSelect.m_Browser->EnterSelected();
        ShowFolderLine();
    }
}

void MainApp::LeaveSelSong()
{
    if (m_SongSelect.m_Browser)
    {
        m_Settings.Set(FolderKey, m_SongSelect.m_Browser->GetPath());
        m_Settings.Save();
    }
    if (m_SongSelect.m_Group)
        m_SongSelect.m_Group->m_Enabled = 0;
}
