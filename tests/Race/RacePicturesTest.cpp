// Three moments of a race as the player sees them, drawn headless through the
// host GL ES driver at 320 x 240 and compared with reference pictures that
// were looked at when they were made: the start, a capsule that completes a
// run of perfect picks (flash and burst), and the fade near the end. See
// references/README.md for the command that draws them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "RaceTestSupport.h"
#include "SongTrack.h"
#include "tests/Support/ChildProgram.h"
#include "tests/Support/GameScene.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
std::string References()
{
    return TestSupport::SourceDir() + "/tests/Race/references/";
}

bool Regenerating()
{
    char const* regenerate = std::getenv("VELMORA_REGENERATE_FIXTURES");
    return regenerate && std::strcmp(regenerate, "1") == 0;
}

// Same picture but for another Mesa version's rounding.
void ExpectLike(std::string const& frame, std::string const& name)
{
    std::string const reference = References() + name;
    if (Regenerating())
    {
        std::filesystem::copy_file(frame, reference, std::filesystem::copy_options::overwrite_existing);
        std::printf("Wrote %s\n", reference.c_str());
        return;
    }
    ChildProgram::Difference const d = ChildProgram::Compare(frame, reference);
    EXPECT_LE(d.m_Mean, 1.0) << name;
    EXPECT_LE(d.m_Max, 64) << name;
}

// Enters a race of the song on the game scene's screen as the game does (the
// 3D scene and the HUD, the menus' background off) and starts its clock; null
// (with a failure) when it cannot.
Ptr<Race> StartOnScreen(TestSupport::GameScene& scene, std::string const& song)
{
    App& app = scene.GetApp();
    Interface& ui = scene.GetInterface();
    ui.m_BackgroundGroup->m_Enabled = 0;
    ui.m_HudGroup->m_Enabled = 1;
    Ptr<Shader> gui = MakeGuiShader();
    Ptr<Race> race = Race::Create();
    Race::Scene const where{app.GetSceneRoot(), app.GetSceneTransform(), ui.m_HudGroup, ui.m_BigFontShader,
                            gui};
    if (!gui || !race->Enter(where, song, nullptr))
    {
        ADD_FAILURE() << "the race of " << song << " cannot be entered";
        return nullptr;
    }
    app.GetDrawTree()->SetCamera(race->GetCamera());
    race->Start(System::GetSystemTimerTicks());
    return race;
}
} // namespace

TEST(RacePictures, StartCapsuleBurstAndFadeLookLikeTheirReferences)
{
    TestSupport::TempDir dir("sonavex-race-pictures");
    std::string const song = dir.File("piece.ogg");
    ASSERT_FALSE(TrackTest::MakeTrackFile(song, TrackTest::PieceSong(30, 7)).empty());

    TestSupport::GameScene scene;
    ASSERT_TRUE(scene.IsStarted());
    App& app = scene.GetApp();
    Ptr<Race> race = StartOnScreen(scene, song);
    ASSERT_TRUE(race);

    // The first capsule on the middle lane, where the ship rides, and the last
    // capsule before it (passed on another lane, which ends any run).
    LaneGroup const& lanes = *race->GetTrack()->GetLanes();
    HighwayGeometry const& road = *race->GetTrack()->GetHighway();
    Fixed target(-1), passed(-1);
    for (std::size_t s = 0; s < lanes.GetObstacles().size() && target < Fixed(0); ++s)
    {
        for (std::size_t k = 0; k < lanes.GetObstacles()[s].size() && target < Fixed(0); ++k)
        {
            LookTransform const* o = lanes.GetObstacles()[s][k];
            Fixed const t = lanes.GetObstacleTimes()[s][k];
            if (!IsCapsule(lanes, o))
                continue;
            if (SidewaysPosition(road, o, t) == 0)
                target = t;
            else
                passed = t;
        }
    }
    ASSERT_GT(target, Fixed(0));

    U32 previous = 0;
    auto frame = [&](U32 buttons)
    {
        race->Step(buttons, previous, app.GetDeltaTime(), System::GetSystemTimerTicks());
        previous = buttons;
        return scene.DrawFrame();
    };

    // 1: half a second into the race.
    std::string picture;
    for (int i = 0; i < 30; ++i)
        picture = frame(0);
    ExpectLike(picture, "race_start.png");

    // 2: the run of perfect picks is one capsule short when the ship reaches
    // the target; a few frames after it is collected, flash and sparks show.
    bool armed = false;
    int afterPickup = -1;
    for (int i = 0; i < 600 && afterPickup < 3; ++i)
    {
        picture = frame(0);
        // Armed once the passed capsule has ended the run (its miss counts
        // when the ship can no longer touch it).
        if (!armed && race->GetLastMissedTime() >= passed && !race->GetPendingMiss() &&
            race->GetSongTime() < target)
        {
            race->SetStreak(race->GetPerfectPicks() - 1);
            armed = true;
        }
        if (afterPickup >= 0)
            ++afterPickup;
        else if (armed && race->GetCapsulesCollected() > 0)
            afterPickup = 0;
    }
    ASSERT_EQ(afterPickup, 3) << "the capsule at " << target.ToFloat() << " s was not collected";
    EXPECT_EQ(race->GetPerfectEffect()->m_Enabled, 1);
    EXPECT_EQ(race->GetPickupEffect()->m_Enabled, 1);
    ExpectLike(picture, "race_capsule.png");

    // 3: Menu; half a second into the fade, the screen is half dark.
    frame(Velmora::Input::ButtonMenu);
    for (int i = 0; i < 30; ++i)
        picture = frame(0);
    float const alpha = race->GetFade()->GetColorMul().w;
    EXPECT_GT(alpha, 0.4f);
    EXPECT_LT(alpha, 0.6f);
    ExpectLike(picture, "race_fade.png");
    race->Leave();
}

// The ghost of a best run that went one lane to the right: beside the ship on
// the middle lane, then behind it while the ship moves over into the ghost's
// lane (the ship is always drawn over the ghost).
TEST(RacePictures, TheGhostBesideAndBehindTheShipLookLikeTheirReferences)
{
    TestSupport::TempDir dir("sonavex-race-pictures");
    std::string const song = dir.File("piece.ogg");
    ASSERT_FALSE(TrackTest::MakeTrackFile(song, TrackTest::PieceSong(30, 7)).empty());
    TestSupport::GameScene scene;
    ASSERT_TRUE(scene.IsStarted());
    {
        // The best run, raced without a screen: one lane to the right.
        RaceRun best;
        ASSERT_TRUE(best.Enter(song));
        for (int frame = 1; frame <= 240; ++frame)
            best.Frame(frame == 30 ? Right : 0);
        ASSERT_TRUE(best.GetRace().SaveRun(song));
        best.GetRace().Leave();
    }

    App& app = scene.GetApp();
    Ptr<Race> race = StartOnScreen(scene, song);
    ASSERT_TRUE(race);
    ASSERT_TRUE(race->GetGhost().HasRun());
    U32 previous = 0;
    auto frame = [&](U32 buttons)
    {
        race->Step(buttons, previous, app.GetDeltaTime(), System::GetSystemTimerTicks());
        previous = buttons;
        return scene.DrawFrame();
    };
    Player const& ghost = *race->GetGhost().GetPlayer();
    Player const& ship = *race->GetPlayer();

    // 1: two seconds in, the ghost a lane to the right, settled.
    std::string picture;
    for (int i = 0; i < 120; ++i)
        picture = frame(0);
    EXPECT_EQ(race->GetGhost().GetLane(), 1);
    EXPECT_EQ(ship.m_Lane, 0);
    EXPECT_EQ(ghost.m_Offset, ghost.m_TargetOffset);
    ExpectLike(picture, "race_ghost_beside.png");

    // 2: the ship moves over to the ghost's lane and, four frames on, covers
    // half of it.
    for (int i = 0; i < 80; ++i)
        picture = frame(0);
    picture = frame(Right);
    for (int i = 0; i < 3; ++i)
        picture = frame(0);
    Fixed const apart = ghost.m_Offset - ship.m_Offset;
    EXPECT_GT(apart, Fixed(1));
    EXPECT_LT(apart, Fixed(3));
    ExpectLike(picture, "race_ghost_behind.png");
    race->Leave();
}
