// What the player sees: one scripted session through every screen, headless
// at 320 x 240, each stage compared with its reference picture
// (tests/Flow/references/README.md says how to renew them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameSession.h"
#include "tests/Support/ChildProgram.h"

namespace FlowTest
{
namespace
{
namespace fs = std::filesystem;
using Velmora::Input;

std::string FramePath(std::string const& folder, int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06d.png", frame);
    return folder + "/" + name;
}

// Compares a captured frame with its reference, or with
// VELMORA_UPDATE_REFERENCES=1 makes it the new reference.
void ExpectLikeReference(std::string const& frame, std::string const& name)
{
    std::string const reference = TestSupport::SourceDir() + "/tests/Flow/references/" + name;
    char const* update = std::getenv("VELMORA_UPDATE_REFERENCES");
    if (update && std::string(update) == "1")
    {
        fs::copy_file(frame, reference, fs::copy_options::overwrite_existing);
        return;
    }
    ChildProgram::Difference const d = ChildProgram::Compare(frame, reference);
    // Pictures from one renderer match exactly; the room left is for another
    // Mesa version's rounding, not for another picture.
    EXPECT_LE(d.m_Mean, 1.0) << frame << " against " << reference;
    EXPECT_LE(d.m_Max, 64) << frame << " against " << reference;
}

TEST(Screens, EveryScreenLooksLikeItsReference)
{
    TestSupport::TempDir frames("sonavex-screens");
    GameSession game;
    fs::create_directory(game.Music("Collection"));
    ASSERT_TRUE(WriteSong(game.Music("Collection/Slow Waves.ogg"), 3.0, 96.0, 4));
    ASSERT_TRUE(WriteSong(game.Music("Night Drive.ogg"), 9.0, 128.0));
    ASSERT_TRUE(WriteSong(game.Music("An Unusually Long Name For A Song That Scrolls.ogg"), 3.0, 110.0, 3));
    game.CaptureInto(frames.Path());
    ASSERT_TRUE(game.Start());
    auto last = [&game, &frames] { return FramePath(frames.Path(), game.FrameCount() - 1); };

    // The title, its start text at full strength half a second in.
    ASSERT_TRUE(game.ReachMenu());
    game.Frames(30);
    ExpectLikeReference(last(), "title.png");

    // The song selection on the long name, scrolled a little.
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(Down);
    game.Press(Down);
    game.Frames(45);
    ExpectLikeReference(last(), "song_selection.png");

    // The analysis of the next song, a few frames in.
    game.Press(Down);
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "Night Drive.ogg");
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    game.Frames(3);
    ASSERT_EQ(game.Game().GetState(), MainApp::StateConvert);
    ExpectLikeReference(last(), "analysis.png");

    // The race with its read-outs, the ship steered to collect capsules.
    ASSERT_TRUE(game.RunUntil(MainApp::StatePlay, 500));
    U32 buttons = 0;
    for (int frame = 0; frame < 300; ++frame)
    {
        buttons = Autopilot::Buttons(*game.Game().GetRace(), buttons);
        game.Frame(buttons);
    }
    ExpectLikeReference(last(), "race.png");
    ASSERT_TRUE(game.RaceToTheEnd());
    ASSERT_TRUE(game.RunUntil(MainApp::StateHiscore, 5));
    ASSERT_GT(game.Game().GetScore(), 0);

    // The name entry: "SX" typed, the cursor on the third letter.
    for (int i = 0; i < 19; ++i)
        game.Press(Up);
    game.Press(Right);
    for (int i = 0; i < 13; ++i)
        game.Press(Down);
    game.Press(Right);
    game.Frames(3);
    ExpectLikeReference(last(), "hiscore_entry.png");

    // The help panel over the hiscores.
    game.Press(Input::ButtonR);
    game.Frames(2);
    ExpectLikeReference(last(), "help.png");
}

// The analysis screen of a song 16 s long by its headers: the share analysed
// and the bar follow the analysed time, the name stands above, a long one
// scrolling as the browser scrolls it. (The analysis takes the virtual clock's
// blocks per frame, about 0.74 s of the song.)
TEST(Screens, TheAnalysisShowsTheSongAndHowMuchOfItIsDone)
{
    struct Case
    {
        char const* m_Name;
        char const* m_FirstShown; // the name line in the first frame
    } const cases[] = {
        {"Night Drive.ogg", "Night Drive.ogg"},
        {"An Unusually Long Name For A Song That Scrolls.ogg", "An Unusually Long Name For A Song That S"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        GameSession game;
        ASSERT_TRUE(WriteSong(game.Music(c.m_Name), 16.0));
        ASSERT_TRUE(game.Start({"sonavex", game.Music(c.m_Name)}));
        ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 10));
        AnalysisScreen const& screen = game.Game().GetAnalysisScreen();
        ASSERT_TRUE(screen.m_NameText && screen.m_PercentText && screen.m_Bar);
        EXPECT_EQ(screen.m_NameText->GetText(), c.m_FirstShown);
        std::vector<int> shares;
        bool sawHalf = false;
        int frames = 0;
        while (game.Game().GetState() == MainApp::StateConvert &&
               game.Game().GetNextState() == MainApp::StateConvert)
        {
            double const t = game.Game().GetGenerator()->GetTime();
            int const percent = static_cast<int>(100.0 * t / 16.0);
            EXPECT_EQ(screen.m_PercentText->GetText(), std::to_string(percent) + "%") << t << " s";
            // The bar: 160 units for the whole song.
            EXPECT_EQ(screen.m_Bar->GetDimension().x.ToInt(), 160 * percent / 100) << t << " s";
            // Half-way: the first frame that reads eight seconds is at most
            // one frame's blocks past half.
            if (!sawHalf && screen.m_ProgressText->GetText() == "00:08")
            {
                sawHalf = true;
                EXPECT_GE(percent, 50);
                EXPECT_LE(percent, 54);
            }
            shares.push_back(percent);
            game.Frame();
            ++frames;
            ASSERT_LT(frames, 1000);
        }
        EXPECT_TRUE(sawHalf);
        ASSERT_FALSE(shares.empty());
        EXPECT_LE(shares.front(), 5);
        EXPECT_GE(shares.back(), 95);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    }
}

// The new parts of the screens: the analysis half-way, the browser in a
// sub-folder with its folder line, and the title with a notice.
TEST(Screens, ProgressFolderAndNoticeLookLikeTheirReferences)
{
    TestSupport::TempDir frames("sonavex-screens");
    GameSession game;
    fs::create_directories(game.Music("Collection/Late Night Sessions"));
    ASSERT_TRUE(WriteSong(game.Music("Collection/Late Night Sessions/Slow Waves.ogg"), 8.0, 96.0, 4));
    ASSERT_TRUE(WriteSong(game.Music("Collection/Late Night Sessions/Night Drive.ogg"), 3.0, 128.0));
    TestSupport::WriteText(game.Music("Collection/Late Night Sessions/Not A Song.ogg"), "just words");
    game.CaptureInto(frames.Path());
    ASSERT_TRUE(game.Start());
    auto last = [&game, &frames] { return FramePath(frames.Path(), game.FrameCount() - 1); };
    ASSERT_TRUE(game.ReachMenu());
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    for (int level = 0; level < 2; ++level)
    {
        game.Press(Down);
        game.Press(B);
    }
    game.Press(Down);
    game.Press(Down);
    game.Frames(10);
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "Not A Song.ogg");
    ExpectLikeReference(last(), "song_selection_folder.png");

    // A song that cannot be read: back at the title, which says so.
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 10));
    game.Frames(30);
    ASSERT_EQ(game.Game().GetNotice()->GetText(), "Cannot read this song");
    ExpectLikeReference(last(), "title_notice.png");
    game.Frames(Notice::ShowSeconds * 60);

    // The analysis half-way through a song.
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(Down);
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "Slow Waves.ogg");
    game.Press(B);
    ASSERT_TRUE(game.RunUntil(MainApp::StateConvert, 5));
    for (int i = 0; i < 1000 && game.Game().GetAnalysisPercent() < 50; ++i)
        game.Frame();
    ASSERT_EQ(game.Game().GetState(), MainApp::StateConvert);
    ExpectLikeReference(last(), "analysis_half.png");
}
} // namespace
} // namespace FlowTest
