// What the player sees: one scripted session through every screen, headless
// at 320 x 240, each stage compared with its reference picture
// (tests/Flow/references/README.md says how to renew them).
#include <gtest/gtest.h>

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
    game.Press(Input::ButtonSelect);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    game.Press(Input::ButtonDown);
    game.Press(Input::ButtonDown);
    game.Frames(45);
    ExpectLikeReference(last(), "song_selection.png");

    // The analysis of the next song, a few frames in.
    game.Press(Input::ButtonDown);
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "Night Drive.ogg");
    game.Press(Input::ButtonB);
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
        game.Press(Input::ButtonUp);
    game.Press(Input::ButtonRight);
    for (int i = 0; i < 13; ++i)
        game.Press(Input::ButtonDown);
    game.Press(Input::ButtonRight);
    game.Frames(3);
    ExpectLikeReference(last(), "hiscore_entry.png");

    // The help panel over the hiscores.
    game.Press(Input::ButtonR);
    game.Frames(2);
    ExpectLikeReference(last(), "help.png");
}
} // namespace
} // namespace FlowTest
