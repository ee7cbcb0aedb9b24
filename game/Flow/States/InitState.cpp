// States 1 and 2, Init and Splash: the shared interface, then on to the menu
// in the game's third frame.
#include "Flow/MainApp.h"

#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

void MainApp::EnterInit()
{
    m_Interface = Interface::Create();
    if (!m_Interface->Build(m_SceneRoot, m_Light))
        Logger::Instance()
            ->p("[E] ")
            .p("MainApp/InitState: the fonts could not be loaded; texts stay empty.")
            .pLF();
    m_InfoText = m_Interface->m_InfoText;
    m_Notice = Notice::Create();
    m_Notice->Build(m_Interface->m_UiTransform, m_Interface->m_InfoTextShader);

    m_Help = Help::Create();
    m_Help->SetParent(m_Interface->m_HelpGroup);
    // The panel covers whatever screen is shown, its texts included, so board
    // and lines have layers of their own above the screens.
    Ptr<Shader> board = CreateTexturedShader(DataPaths::Get(DataPaths::Pixel), false, Shader::BlendAlpha);
    if (board)
    {
        board->SetLayer(Layout::HelpBoardLayer);
        m_Help->SetBackgroundShader(board);
    }
    else
        Logger::Instance()->p("[E] ").p("MainApp/InitState: the help panel has no board.").pLF();
    m_Help->SetTextShader(m_Interface->m_HelpTextShader);
    m_Help->m_Enabled = 0;

    m_Sounds = SoundEffects::Create();
    m_Sounds->Load(m_AudioPlayer, DataPaths::Get(SoundEffects::Folder), SoundEffects::AreEnabledByEnvironment());
}

void MainApp::UpdateInit()
{
    Request(State::Splash);
}

void MainApp::EnterSplash() {}

void MainApp::UpdateSplash()
{
    Request(State::Menu);
}
