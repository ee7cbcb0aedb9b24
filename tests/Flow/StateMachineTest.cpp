// The game's state machine driven through the real game: every transition of
// its table, the files a song's road writes, the screens each state shows, and
// the controls that work in every state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameSession.h"
#include "tests/Support/ChildProgram.h"

namespace FlowTest
{
namespace
{
using Velmora::Input;
// Lists of names compared in one go: the states entered in order, or the browser's entries.
typedef std::vector<std::string> Names;

// Button masks that Press and Frame take, one bit each, so a frame's buttons can be combined with
// |.
U32 const Select = Input::ButtonSelect;
U32 const Menu = Input::ButtonMenu;
U32 const Up = Input::ButtonUp;
U32 const Down = Input::ButtonDown;
U32 const Left = Input::ButtonLeft;
U32 const Right = Input::ButtonRight;
U32 const A = Input::ButtonA;
U32 const B = Input::ButtonB;
U32 const X = Input::ButtonX;

// The analysis as the analyser tool writes it, for comparison.
std::vector<unsigned char> AnalyseWithTheTool(GameSession const& game, std::string const& song,
                                              TestSupport::TempDir& scratch)
{
    // The tool is started from the game's run folder. It analyses a copy in the scratch folder and
    // writes copy.ogg.trk beside it, so the game's own road.ogg.trk is left as the game wrote it.
    TestSupport::WorkingDir run(game.RunFolder());
    std::string const copy = scratch.File("copy.ogg");
    std::filesystem::copy_file(song, copy);
    std::string const log = scratch.File("analyze.log");
    // A non-zero exit prints the tool's log with the failure.
    EXPECT_EQ(ChildProgram::RunProgram("sonavex-analyze", {copy}, {}, log), 0) << TestSupport::ReadText(log);
    return TestSupport::ReadBytes(copy + ".trk");
}

bool Enabled(Velmora::Node* node)
{
    // A missing node counts as not shown, so a screen that was never built reads as off.
    return node && node->m_Enabled != 0;
}

TEST(StateMachine, StartsAtTheMenuInItsFifthFrameWithAllStartStatesLogged)
{
    GameSession game;
    ASSERT_TRUE(game.Start());
    // Start runs no frame yet: the state is still None, with Init only queued.
    EXPECT_EQ(game.Game().GetState(), MainApp::StateNone);
    EXPECT_EQ(game.Game().GetNextState(), MainApp::StateInit);
    // Each of the five frames takes one step, Init then Splash then Menu, and the loop stops once
    // the title is reached.
    for (int frame = 1; frame <= 5; ++frame)
        game.Frame();
    EXPECT_EQ(game.Game().GetState(), MainApp::StateMenu);
    EXPECT_EQ(game.EnteredStates(), (Names{"Init", "Splash", "Menu"}));
    EXPECT_TRUE(game.Log().HasLine("[D] MainApp/ExitState: Init"));
    EXPECT_TRUE(game.Log().HasLine("[D] MainApp/ExitState: Splash"));
    // The title screen, nothing of the race.
    EXPECT_TRUE(Enabled(game.Game().GetMenuGroup()));
    EXPECT_TRUE(Enabled(game.Game().GetInterface()->m_BackgroundGroup));
    EXPECT_FALSE(Enabled(game.Game().GetInterface()->m_HudGroup));
    EXPECT_FALSE(Enabled(game.Game().GetHelp()));
    EXPECT_EQ(game.Game().GetStartText()->GetText(), "PRESS SELECT TO START");
}

TEST(StateMachine, MenuEndsTheGameAfterDrawingThatFrame)
{
    GameSession game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    // The frame in which Menu is pressed still reports true, since it is drawn. Only the next
    // frame reports the end.
    EXPECT_TRUE(game.Frame(Menu));
    EXPECT_TRUE(game.Game().IsQuitting());
    EXPECT_FALSE(game.Frame());
}

TEST(StateMachine, ClosingTheWindowDuringTheNameEntrySavesTheTable)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("song.ogg"), 6.0, 128.0));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    game.Press(Select);
    game.Press(Down);
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
    ASSERT_TRUE(game.RaceToTheEnd());
    ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 5));
    ASSERT_GT(game.Game().GetScore(), 0);
    // Up starts the name entry on the new row, so the first letter becomes 'A' before the window
    // closes.
    game.Press(Up);
    game.Game().m_Buttons->m_Closed = true;
    // The closing frame ends the game, yet Hiscore's exit still runs and saves the table.
    EXPECT_FALSE(game.Frame());
    EXPECT_TRUE(game.Log().HasLine("[D] MainApp/ExitState: Hiscore"));
    std::vector<unsigned char> const table = TestSupport::ReadBytes(game.Music("song.ogg.scr"));
    // The table holds 4 + 4 + 4 bytes before the 20 name bytes, so byte 12 is the first letter of
    // the name.
    ASSERT_EQ(table.size(), 32u);
    EXPECT_EQ(table[12], 'A');
}

// A whole song's road: browser, analysis, race, name entry, saved table, menu.
TEST(StateMachine, ASongsRoadWritesTheTrackAndTheHiscoreTable)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("road.ogg"), 6.0, 128.0));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());

    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    EXPECT_FALSE(Enabled(game.Game().GetMenuGroup()));
    EXPECT_TRUE(Enabled(game.Game().GetSongSelectGroup()));
    // [..] first, then the song.
    game.Press(Down);
    ASSERT_NE(game.Game().GetBrowser()->GetSelected(), nullptr);
    EXPECT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "road.ogg");
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    EXPECT_EQ(game.Game().GetSongPath(), game.SongPath("road.ogg"));
    EXPECT_FALSE(Enabled(game.Game().GetSongSelectGroup()));
    ASSERT_NE(game.Game().GetProgressText(), nullptr);

    // The analysis runs over many frames before the race, hence the larger frame budget.
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 2000));
    EXPECT_EQ(game.Game().GetProgressText(), nullptr);
    EXPECT_TRUE(Enabled(game.Game().GetInterface()->m_HudGroup));
    EXPECT_FALSE(Enabled(game.Game().GetInterface()->m_BackgroundGroup));

    TestSupport::TempDir scratch;
    // The track the game wrote must be byte for byte what the tool writes for the same song.
    EXPECT_EQ(TestSupport::ReadBytes(game.Music("road.ogg.trk")),
              AnalyseWithTheTool(game, game.Music("road.ogg"), scratch));

    ASSERT_TRUE(game.RaceToTheEnd());
    ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 2000));
    EXPECT_TRUE(Enabled(game.Game().GetHiscoreGroup()));
    int const score = game.Game().GetScore();
    ASSERT_GT(score, 0) << "the autopilot collects capsules";

    // "AB" typed into the new first row.
    game.Press(Up);
    game.Press(Right);
    game.Press(Up);
    game.Press(Up);
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
    EXPECT_EQ(game.EnteredStates(), (Names{"Init", "Splash", "Menu", "SelSong", "Convert", "PlayPrepare",
                                           "Play", "Hiscore", "Menu"}));
    // Leaving Hiscore drops the loaded table.
    EXPECT_EQ(game.Game().GetHiscores(), nullptr);

    // The expected file is the value 1, then the score, then 20, each as four little-endian bytes,
    // then the name padded with spaces to 20 bytes. For example, a score of 300 is written as 44,
    // 1, 0, 0.
    std::vector<unsigned char> expected = {1, 0, 0, 0};
    for (int shift = 0; shift < 32; shift += 8)
        expected.push_back(static_cast<unsigned char>(static_cast<unsigned>(score) >> shift));
    expected.insert(expected.end(), {20, 0, 0, 0});
    std::string const name = "AB                  ";
    expected.insert(expected.end(), name.begin(), name.end());
    EXPECT_EQ(TestSupport::ReadBytes(game.Music("road.ogg.scr")), expected);
}
} // namespace
} // namespace FlowTest
