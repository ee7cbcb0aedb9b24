// The controls that work in every state: the volume ladder with its read-out,
// the frame-rate read-out and the help panel with each state's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameSession.h"
#include "host/engine/HostClock.h"
#include "tests/Support/RecordingAudioPlayer.h"

namespace FlowTest
{
namespace
{
using Velmora::Input;

U32 const VolumeUp = Input::ButtonVolumeUp;
U32 const VolumeDown = Input::ButtonVolumeDown;
U32 const FpsKey = Input::ButtonL;
U32 const HelpKey = Input::ButtonR;

std::string InfoText(GameSession& game)
{
    return game.Game().GetInterface()->m_InfoText->GetText();
}

// The highest shader layer among the drawables below `node`; -1 when none.
int TopLayer(Velmora::Node* node)
{
    int top = -1;
    if (Velmora::Drawable* drawable = node->Cast<Velmora::Drawable>())
        if (drawable->GetShader())
            top = drawable->GetShader()->GetLayer();
    if (Velmora::Group* group = node->Cast<Velmora::Group>())
        for (Velmora::Ptr<Velmora::Node> const& child : group->GetChildren())
            top = std::max(top, TopLayer(child));
    return top;
}

struct VolumeCase
{
    int m_From;
    U32 m_Buttons;
    int m_To;
};

TEST(Controls, TheVolumeKeysClimbAndDescendTheLadder)
{
    VolumeCase const cases[] = {
        {8, VolumeUp, 10},
        {10, VolumeUp, 15},
        {15, VolumeUp, 20},
        {0, VolumeUp, 2},
        {98, VolumeUp, 100},
        {15, VolumeDown, 10},
        {10, VolumeDown, 8},
        {1, VolumeDown, 0},
        {0, VolumeDown, 0},
        {20, VolumeDown, 15},
        {8, VolumeUp | VolumeDown, 8},
        {15, VolumeUp | VolumeDown, 15},
    };
    GameSession game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    for (VolumeCase const& c : cases)
    {
        game.Game().GetAudioPlayer()->SetVolume(c.m_From);
        game.Frame(c.m_Buttons);
        EXPECT_EQ(game.Game().GetAudioPlayer()->GetVolume(), c.m_To) << "from " << c.m_From;
        EXPECT_EQ(InfoText(game), "VOLUME: " + std::to_string(c.m_To));
        // The read-out stays while the key is held and goes when it is let go.
        game.Frame(c.m_Buttons);
        EXPECT_EQ(InfoText(game), "VOLUME: " + std::to_string(c.m_To));
        game.Frame(0);
        EXPECT_EQ(InfoText(game), "");
    }
}

TEST(Controls, TheFrameRateReadOutAveragesThirtyFrames)
{
    GameSession game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    game.Frame(FpsKey);
    EXPECT_TRUE(game.Game().IsShowingFps());
    // The virtual clock gives every frame 1/60 s, measured as 1092 or 1093
    // units of 1/65536 s; 1/1093 s is 59.96 frames per second, which each
    // sample truncates, so thirty such frames average to 59.
    game.Frames(40, FpsKey);
    EXPECT_EQ(InfoText(game), "FPS: 59");
    game.Frame(0);
    // Letting go blanks the text, but the read-out is on: it comes back at once.
    EXPECT_EQ(InfoText(game), "FPS: 59");
    // A volume key in the same frame as the toggle key keeps the read-out on.
    game.Frame(FpsKey | VolumeUp);
    EXPECT_TRUE(game.Game().IsShowingFps());
    game.Frame(0);
    game.Press(FpsKey);
    EXPECT_FALSE(game.Game().IsShowingFps());
    EXPECT_EQ(InfoText(game), "");
}

// Right after a change of state the read-out still gives the rate the frames
// run at: the transition frame (counted as 1/60 s whatever it took) and the
// next one (measured against that) are left out, and only the frames measured
// since the change are averaged. Slow frames are made by letting the virtual
// clock run one more 1/60 s before each frame.
TEST(Controls, TheFrameRateReadOutShowsTheTrueRateRightAfterAChangeOfState)
{
    struct Case
    {
        int m_Sixtieths; // length of every frame in 1/60 s
        int m_Rate;      // the frames per second they make
    } const cases[] = {{1, 60}, {2, 30}, {3, 20}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Rate);
        GameSession game;
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.ReachMenu());
        auto step = [&game, &c](U32 buttons)
        {
            for (int i = 1; i < c.m_Sixtieths; ++i)
                Velmora::HostClock::AdvanceFrame();
            game.Frame(buttons);
        };
        // Each sample and the average are truncated: one below the rate at most.
        auto expectRate = [&game, &c](int frame)
        {
            std::string const text = InfoText(game);
            EXPECT_TRUE(text == "FPS: " + std::to_string(c.m_Rate) ||
                        text == "FPS: " + std::to_string(c.m_Rate - 1))
                << "frame " << frame << ": " << text;
        };
        step(FpsKey);
        for (int i = 0; i < 40; ++i)
            step(0);
        expectRate(-1);
        step(Select);
        ASSERT_EQ(game.Game().GetNextState(), MainApp::StateSelSong);
        for (int i = 0; i < 40; ++i)
        {
            step(0);
            if (i == 0)
            {
                ASSERT_EQ(game.Game().GetState(), MainApp::StateSelSong);
                EXPECT_EQ(game.Game().GetDeltaTime().GetRaw(), MainApp::TransitionFrameRaw);
            }
            expectRate(i);
        }
    }
}

// The read-outs are drawn over the shown help panel, board and lines, in
// every state that has a panel (the interface overlay draws its layers in
// increasing order).
TEST(Controls, TheReadOutsShowAboveTheHelpPanel)
{
    GameSession game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    Interface* ui = game.Game().GetInterface();
    Help* help = game.Game().GetHelp();
    game.Press(HelpKey);
    ASSERT_EQ(help->m_Enabled, 1);
    ASSERT_GT(TopLayer(help), 0);
    // The read-outs hang in the same overlay as the panel.
    ASSERT_EQ(help->GetParentTransform(), ui->m_UiTransform);
    ASSERT_EQ(ui->m_InfoText->GetParentTransform()->GetParentTransform(), ui->m_UiTransform);

    game.Frame(VolumeUp);
    EXPECT_EQ(InfoText(game).substr(0, 8), "VOLUME: ");
    EXPECT_GT(TopLayer(ui->m_InfoText), TopLayer(help));
    game.Frame(0);
    game.Press(FpsKey);
    game.Frames(5);
    EXPECT_EQ(InfoText(game).substr(0, 5), "FPS: ");
    EXPECT_GT(TopLayer(ui->m_InfoText), TopLayer(help));
    // Also over the panel's new text after a change of state.
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    EXPECT_EQ(help->m_Enabled, 1);
    EXPECT_GT(TopLayer(ui->m_InfoText), TopLayer(help));
}

TEST(Controls, EachStateGivesTheHelpPanelItsTextAndTheHelpKeyShowsIt)
{
    GameSession game;
    ASSERT_TRUE(game.Start());
    game.Frame();
    game.Frame();
    game.Frame(); // Splash entered
    ASSERT_EQ(game.Game().GetState(), MainApp::StateSplash);
    Help* help = game.Game().GetHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetText(), "");
    // The help key is ignored in the splash state.
    game.Frame(HelpKey);
    EXPECT_EQ(help->m_Enabled, 0);
    game.Frame(0);
    ASSERT_EQ(game.Game().GetState(), MainApp::StateMenu);
    EXPECT_EQ(help->GetText(), MainApp::GetHelpText(MainApp::StateMenu));
    EXPECT_EQ(help->GetText().substr(0, 12), "- Sonavex - ");
    game.Frame(HelpKey);
    EXPECT_EQ(help->m_Enabled, 1);
    // The text follows the state also while the panel is shown.
    game.Frame(0);
    game.Press(Select);
    game.Frame();
    ASSERT_EQ(game.Game().GetState(), MainApp::StateSelSong);
    EXPECT_EQ(help->GetText(), MainApp::GetHelpText(MainApp::StateSelSong));
    EXPECT_EQ(help->m_Enabled, 1);
    game.Press(HelpKey);
    EXPECT_EQ(help->m_Enabled, 0);
    // And while it is hidden.
    game.Press(Menu);
    game.Frame();
    ASSERT_EQ(game.Game().GetState(), MainApp::StateMenu);
    EXPECT_EQ(help->GetText(), MainApp::GetHelpText(MainApp::StateMenu));
}
// The menus' sounds: each confirm, move and back plays its effect on the
// menus' own channel, once.
TEST(Controls, TheMenusPlayTheirMoveConfirmAndBackSounds)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("song.ogg"), 30.0));
    Velmora::Ptr<TestSupport::RecordingAudioPlayer> player =
        Velmora::NewObject<TestSupport::RecordingAudioPlayer>();
    game.UseAudioPlayer(player);
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    EXPECT_TRUE(player->m_Started.empty()) << "nothing before a key";
    game.Press(Select); // the title: start
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(Down);
    game.Press(Up);
    game.Press(Menu); // back to the title
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(Down);
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "song.ogg");
    game.Press(B); // the song
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    game.Press(Menu); // the analysis abandoned
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
    EXPECT_EQ(player->StartedFiles(),
              (std::vector<std::string>{"confirm.wav", "move.wav", "move.wav", "back.wav", "confirm.wav",
                                        "move.wav", "confirm.wav", "back.wav"}));
    for (TestSupport::RecordingAudioPlayer::Start const& s : player->m_Started)
        EXPECT_EQ(s.m_Channel, SoundEffects::MenuChannel) << s.m_File;
}
} // namespace
} // namespace FlowTest
