// The edges of a song's road through the states: the command-line song, the
// browser's buttons, an abandoned or skipped analysis, hiscores looked at from
// the browser, races in a row, and the best run a race leaves for the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Flow/FrameBudget.h"
#include "GameSession.h"
#include "Race/RunFile.h"

namespace FlowTest
{
namespace
{

// Starts the game and goes from the title to the browser with `name` selected
// (false when it is not listed).
bool SelectInBrowser(GameSession& game, std::string const& name)
{
    if (!game.Start() || !game.ReachMenu())
        return false;
    game.Press(Select);
    if (!game.RunUntil(MainApp::StateSelSong, 5))
        return false;
    FileBrowser* browser = game.Game().GetBrowser();
    for (std::size_t i = 0; i < browser->GetEntries().size(); ++i)
    {
        if (browser->GetSelected() && browser->GetSelected()->m_Name == name)
            return true;
        game.Press(Down);
    }
    return false;
}

struct CommandLineCase
{
    char const* m_Name;
    std::vector<std::string> m_Args; // "@" stands for the game's folder
    Names m_States;                  // entered after the title
};

TEST(SongRoad, TheFirstArgumentNamingAnOggFileIsPlayedAtOnceWhenItOpens)
{
    CommandLineCase const cases[] = {
        {"none", {"sonavex"}, {}},
        {"no .ogg anywhere", {"sonavex", "@/Music/song.txt"}, {}},
        {"a song", {"sonavex", "@/Music/song.ogg"}, {"Convert", "PlayPrepare", "Play"}},
        // Only the substring counts; the analysis then refuses the name.
        {".ogg in the middle", {"sonavex", "@/Music/song.ogg.txt"}, {"Convert", "Menu"}},
        {"a song that does not open", {"sonavex", "@/Music/missing.ogg"}, {}},
        // Only the first match is looked at, even when it does not open.
        {"first match missing", {"sonavex", "@/Music/missing.ogg", "@/Music/song.ogg"}, {}},
        {"the program's own name", {"@/Music/song.ogg"}, {"Convert", "PlayPrepare", "Play"}},
        // MP3 and FLAC songs too, the ending in any case.
        {"an MP3 song", {"sonavex", "@/Music/song.MP3"}, {"Convert", "PlayPrepare", "Play"}},
        {"a FLAC song", {"sonavex", "@/Music/song.flac"}, {"Convert", "PlayPrepare", "Play"}},
        {"an upper-case ending", {"sonavex", "@/Music/SONG.OGG"}, {"Convert", "PlayPrepare", "Play"}},
    };
    for (CommandLineCase const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        GameSession game;
        ASSERT_TRUE(WriteSong(game.Music("song.ogg"), 3.0));
        ASSERT_TRUE(TestSupport::WriteText(game.Music("song.ogg.txt"), "not a song"));
        ASSERT_TRUE(TestSupport::WriteText(game.Music("song.txt"), "not a song"));
        std::filesystem::copy_file(game.Music("song.ogg"), game.Music("SONG.OGG"));
        SongSynth::SongSpec spec;
        spec.m_Frames = 3 * spec.m_SampleRate;
        ASSERT_TRUE(SongSynth::WriteMp3(game.Music("song.MP3"), spec, nullptr));
        ASSERT_TRUE(SongSynth::WriteFlac(game.Music("song.flac"), spec, nullptr));
        std::vector<std::string> args;
        for (std::string a : c.m_Args)
        {
            if (a[0] == '@')
                a = game.Folder() + a.substr(1);
            args.push_back(a);
        }
        ASSERT_TRUE(game.Start(args));
        game.Frames(60);
        Names expected = {"Init", "Splash", "Menu"};
        expected.insert(expected.end(), c.m_States.begin(), c.m_States.end());
        EXPECT_EQ(game.EnteredStates(), expected);
    }
}

TEST(SongRoad, MenuAbandonsTheAnalysisWithoutATrackAndTheNextTryStartsAgain)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("long.ogg"), 40.0));
    ASSERT_TRUE(SelectInBrowser(game, "long.ogg"));
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    game.Frames(3);
    ASSERT_NE(game.Game().GetGenerator(), nullptr);
    float const analysed = game.Game().GetGenerator()->GetTime();
    EXPECT_GT(analysed, 0.0f);
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
    EXPECT_EQ(game.Game().GetGenerator(), nullptr);
    EXPECT_EQ(game.Game().GetProgressText(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(game.Music("long.ogg.trk")));

    // The browser kept its place; the analysis starts from the beginning.
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "long.ogg");
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    game.Frame();
    ASSERT_NE(game.Game().GetGenerator(), nullptr);
    EXPECT_LT(game.Game().GetGenerator()->GetTime(), analysed);
    // One analysis screen at a time: a single progress read-out on the screen.
    int texts = 0;
    for (auto const& child : game.Game().GetInterface()->m_BackgroundGroup->GetChildren())
        texts += child->Is(Velmora::TextGeometry::ID) ? 1 : 0;
    EXPECT_EQ(texts, 1);
}

TEST(SongRoad, UnderTheVirtualClockEveryFrameAnalysesTheSameNumberOfBlocks)
{
    // The console analyses ten blocks per frame; a PC goes on while the frame
    // has time, except under the virtual clock, where a fixed number keeps
    // scripted runs the same on every machine.
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("long.ogg"), 40.0));
    Velmora::Ptr<GenerateTrk> reference = GenerateTrk::Create(game.Music("long.ogg"));
    ASSERT_NE(reference, nullptr);
    std::vector<float> expected;
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int block = 0; block < FrameBudget::VirtualClockBlocks; ++block)
            ASSERT_EQ(reference->Process(), 1);
        expected.push_back(reference->GetTime());
    }
    ASSERT_GE(FrameBudget::VirtualClockBlocks, MainApp::ConvertBlocksPerFrame);

    ASSERT_TRUE(SelectInBrowser(game, "long.ogg"));
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    for (float time : expected)
    {
        game.Frame();
        ASSERT_NE(game.Game().GetGenerator(), nullptr);
        EXPECT_EQ(game.Game().GetGenerator()->GetTime(), time);
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(expected.back()) / 60,
                  static_cast<int>(expected.back()) % 60);
    EXPECT_EQ(game.Game().GetProgressText()->GetText(), text);
}

TEST(SongRoad, ASongAnalysedBeforeGoesStraightToTheRace)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("known.ogg"), 3.0));
    // A first pass writes the track.
    ASSERT_TRUE(SelectInBrowser(game, "known.ogg"));
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
    std::vector<unsigned char> const track = TestSupport::ReadBytes(game.Music("known.ogg.trk"));
    ASSERT_FALSE(track.empty());
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 400));
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));

    // Second pass: Convert hands over to PlayPrepare in its own frame.
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(B);
    ASSERT_EQ(game.Game().GetState(), MainApp::StateConvert);
    EXPECT_EQ(game.Game().GetNextState(), MainApp::StatePlayPrepare);
    EXPECT_EQ(game.Game().GetGenerator(), nullptr);
    EXPECT_EQ(game.Game().GetProgressText(), nullptr);
    EXPECT_TRUE(game.Log().HasLine("[D] " + game.SongPath("known.ogg") + ".trk exists."));
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 5));
    EXPECT_EQ(TestSupport::ReadBytes(game.Music("known.ogg.trk")), track);
}

TEST(SongRoad, TheBrowsersButtonsOnFilesAndFolders)
{
    GameSession game;
    std::filesystem::create_directory(game.Music("Folder"));
    ASSERT_TRUE(WriteSong(game.Music("Folder/inner.ogg"), 2.0));
    ASSERT_TRUE(WriteSong(game.Music("song.ogg"), 2.0));
    ASSERT_TRUE(SelectInBrowser(game, "Folder"));
    FileBrowser* browser = game.Game().GetBrowser();
    std::string const music = browser->GetPath();

    // X on a folder does nothing.
    game.Press(X);
    game.Frame();
    EXPECT_EQ(game.Game().GetState(), MainApp::StateSelSong);
    EXPECT_EQ(browser->GetPath(), music);
    // Up and Down together: only Down acts.
    game.Press(Up | Down);
    EXPECT_EQ(browser->GetSelected()->m_Name, "song.ogg");
    game.Press(Up);
    // B on a folder enters it.
    game.Press(B);
    EXPECT_EQ(game.Game().GetState(), MainApp::StateSelSong);
    EXPECT_EQ(browser->GetPath(), music + "Folder/");
    game.Press(Down);
    ASSERT_EQ(browser->GetSelected()->m_Name, "inner.ogg");
    // B and X together on a file: the hiscores, not the analysis.
    game.Press(B | X);
    game.Frame();
    EXPECT_EQ(game.Game().GetState(), MainApp::StateHiscore);
    EXPECT_EQ(game.Game().GetSongPath(), browser->GetPath() + "inner.ogg");
}

TEST(SongRoad, HiscoresLookedAtFromTheBrowserKeepItsPlaceAndWriteNothing)
{
    GameSession game;
    for (char const* name : {"a.ogg", "b.ogg", "c.ogg"})
        ASSERT_TRUE(WriteSong(game.Music(name), 2.0));
    std::vector<unsigned char> const table = {1, 0, 0, 0, 200, 0, 0, 0, 3, 0, 0, 0, 'A', 'B', 'C'};
    ASSERT_TRUE(TestSupport::WriteBytes(game.Music("b.ogg.scr"), table));
    ASSERT_TRUE(SelectInBrowser(game, "b.ogg"));
    int const selection = game.Game().GetBrowser()->GetSelection();

    for (U32 leave : {X, Menu})
    {
        game.Press(X);
        ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 5));
        HiscoreTable* shown = game.Game().GetHiscores();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetEntries()[0].m_Score, 200);
        EXPECT_EQ(shown->GetEntries()[0].m_Name, "ABC");
        EXPECT_EQ(shown->GetEditRow(), -1);
        EXPECT_TRUE(game.Game().GetHiscoreGroup()->m_Enabled);
        game.Press(leave);
        ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
        EXPECT_FALSE(game.Game().GetHiscoreGroup()->m_Enabled);
        EXPECT_TRUE(game.Game().GetSongSelectGroup()->m_Enabled);
        EXPECT_EQ(game.Game().GetBrowser()->GetSelection(), selection);
        // Kept for the next look, not saved.
        EXPECT_EQ(game.Game().GetHiscores(), shown);
    }
    EXPECT_EQ(TestSupport::ReadBytes(game.Music("b.ogg.scr")), table);
    EXPECT_FALSE(std::filesystem::exists(game.Music("a.ogg.scr")));
    EXPECT_FALSE(std::filesystem::exists(game.Music("c.ogg.scr")));
    EXPECT_EQ(game.EnteredStates(),
              (Names{"Init", "Splash", "Menu", "SelSong", "Hiscore", "SelSong", "Hiscore", "SelSong"}));
}

TEST(SongRoad, AHeldKeyMovesAtOnceThenAfterAFifthOfASecondThenEveryTenth)
{
    GameSession game;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(TestSupport::WriteText(game.Music("song" + std::to_string(10 + i) + ".ogg"), "x"));
    ASSERT_TRUE(SelectInBrowser(game, ".."));
    FileBrowser* browser = game.Game().GetBrowser();
    std::vector<int> moves;
    int last = browser->GetSelection();
    for (int frame = 0; frame < 40; ++frame)
    {
        game.Frame(Down);
        if (browser->GetSelection() != last)
            moves.push_back(frame);
        last = browser->GetSelection();
    }
    // 1/60 s frames: the press, then 0.2 s later (12 frames of 1092 or 1093
    // units use up 13107), then every 0.1 s (6 or 7 frames).
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], 0);
    EXPECT_EQ(moves[1], 13);
    EXPECT_EQ(moves[2] - moves[1], 7);
    EXPECT_EQ(moves[3] - moves[2], 7);
}

TEST(SongRoad, TwoRacesInARowReuseTheHudAndEachSavesItsOwnTable)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("one.ogg"), 3.0, 140.0, 2));
    ASSERT_TRUE(SelectInBrowser(game, "one.ogg"));
    Velmora::Group* hud = nullptr;
    for (int race = 0; race < 2; ++race)
    {
        SCOPED_TRACE(race);
        if (race == 1)
        {
            game.Press(Select);
            ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
        }
        game.Press(B);
        ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
        if (race == 0)
            hud = game.Game().GetRace()->GetPlayHud();
        EXPECT_EQ(game.Game().GetRace()->GetPlayHud(), hud);
        ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 400));
        EXPECT_NE(game.Game().GetHiscores(), nullptr);
        game.Press(Menu);
        ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
        EXPECT_EQ(game.Game().GetHiscores(), nullptr);
        // The table file exists after every race (also one without a score).
        EXPECT_TRUE(std::filesystem::exists(game.Music("one.ogg.scr")));
    }
}

// The race that takes rank 1 leaves its run beside the table; a lower score
// leaves it as it is, and rides against it.
TEST(SongRoad, ARaceTakingRankOneSavesItsRunAndALowerOneLeavesItAlone)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("one.ogg"), 8.0, 124.0, 3));
    ASSERT_TRUE(SelectInBrowser(game, "one.ogg"));
    std::string const runPath = game.Music("one.ogg.run");

    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
    EXPECT_FALSE(game.Game().GetRace()->GetGhost().HasRun());
    ASSERT_TRUE(game.RaceToTheEnd(800));
    ASSERT_EQ(game.Game().GetState(), MainApp::StateHiscore);
    int const best = game.Game().GetScore();
    ASSERT_GT(best, 0) << "the first race should score";
    EXPECT_EQ(game.Game().GetHiscores()->GetEditRow(), 0);
    BestRun saved;
    ASSERT_TRUE(RunFile::Read(runPath, saved));
    EXPECT_EQ(saved.m_Score, best);
    std::vector<unsigned char> const bytes = TestSupport::ReadBytes(runPath);
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));

    // The second race ends at once, with less.
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
    EXPECT_TRUE(game.Game().GetRace()->GetGhost().HasRun());
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 400));
    EXPECT_LT(game.Game().GetScore(), best);
    EXPECT_EQ(TestSupport::ReadBytes(runPath), bytes);
}

// A best run that cannot be written costs the ghost only: the race and the
// table go on as ever.
TEST(SongRoad, ABestRunThatCannotBeWrittenCostsOnlyTheGhost)
{
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("one.ogg"), 8.0, 124.0, 3));
    // A folder in the run's place: the rename over it fails.
    std::filesystem::create_directories(game.Music("one.ogg.run") + "/x");
    ASSERT_TRUE(SelectInBrowser(game, "one.ogg"));
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
    game.Log().Clear();
    ASSERT_TRUE(game.RaceToTheEnd(800));
    ASSERT_EQ(game.Game().GetState(), MainApp::StateHiscore);
    ASSERT_GT(game.Game().GetScore(), 0);
    EXPECT_NE(game.Log().Text().find("failed to save the best run"), std::string::npos);
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
    EXPECT_TRUE(std::filesystem::exists(game.Music("one.ogg.scr")));
    EXPECT_TRUE(std::filesystem::is_directory(game.Music("one.ogg.run")));
}
} // namespace
} // namespace FlowTest
