// What the game keeps between runs on a PC: the volume, the song selection's
// folder, the name last entered and the ghost's switch, read back by the next
// run.
#include <gtest/gtest.h>

#include <string>

#include "GameSession.h"

namespace FlowTest
{
namespace
{
// Races the selected song to its end with the autopilot and waits for the
// hiscores; false when the race did not get there.
bool RaceSelected(GameSession& game)
{
    game.Press(B);
    return game.RunUntil(MainApp::StatePlay, 2000) && game.RaceToTheEnd() &&
           game.RunUntil(MainApp::StateHiscore, 600);
}

TEST(KeptSettings, VolumeFolderNameAndGhostLastFromOneRunToTheNext)
{
    TestSupport::TempDir config("sonavex-config");
    // A song folder of its own, named on the first run's command line.
    TestSupport::TempDir songs("sonavex-songs");
    fs::create_directory(songs.File("sub"));
    ASSERT_TRUE(WriteSong(songs.File("sub/song.ogg"), 12.0, 132.0, 3));
    {
        GameSession game;
        game.UseConfigHome(config.Path());
        ASSERT_TRUE(game.Start({"sonavex", songs.Path()}));
        ASSERT_TRUE(game.ReachMenu());
        game.Press(Velmora::Input::ButtonVolumeUp);
        game.Press(Select);
        ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
        game.Press(Down); // [sub]
        game.Press(B);
        game.Press(Down); // song.ogg
        game.Press(B);
        ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 2000));
        game.Press(Velmora::Input::ButtonX | Velmora::Input::ButtonY); // the ghost off
        ASSERT_FALSE(game.Game().GetRace()->IsGhostShown());
        ASSERT_TRUE(game.RaceToTheEnd() && game.RunUntil(MainApp::StateHiscore, 600));
        ASSERT_GE(game.Game().GetHiscores()->GetEditRow(), 0) << "the score enters the table";
        game.Press(Up); // A
        game.Press(Up); // B
        game.Press(Menu);
        ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
        game.Press(Menu);
        EXPECT_TRUE(game.Game().IsQuitting());
    }
    std::string const kept = TestSupport::ReadText(config.File("sonavex/settings"));
    EXPECT_TRUE(TestSupport::HasLine(kept, "volume = 25")) << kept;
    EXPECT_TRUE(TestSupport::HasLine(kept, "name = B")) << kept;
    EXPECT_TRUE(TestSupport::HasLine(kept, "ghost = 0")) << kept;

    // The next run starts in the folder the song selection was left in.
    GameSession game;
    game.UseConfigHome(config.Path());
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    EXPECT_EQ(game.Game().GetAudioPlayer()->GetVolume(), 25);
    EXPECT_EQ(game.Game().GetMusicFolder(), fs::canonical(songs.File("sub")).string() + "/");
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(Down); // song.ogg of the kept folder
    ASSERT_TRUE(RaceSelected(game));
    EXPECT_FALSE(game.Game().GetRace()->IsGhostShown()) << "the ghost stays off";
    HiscoreTable const* table = game.Game().GetHiscores();
    ASSERT_GE(table->GetEditRow(), 0);
    EXPECT_EQ(table->GetEntries()[static_cast<std::size_t>(table->GetEditRow())].m_Name.substr(0, 2), "B ")
        << "the name entry starts from the kept name";
}
} // namespace
} // namespace FlowTest
