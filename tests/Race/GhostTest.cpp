// The best run's ghost: a scripted race is recorded and saved; a second race of
// the same song shows the ghost ship in the scene where the first race's ship
// was, frame by frame, with the difference to the first race's score in the
// HUD; X and Y together show and hide it; a changed track file or a damaged
// run shows none.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Flow/Layout.h"
#include "Race/RunFile.h"
#include "RaceTestSupport.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/SearchTree.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
// Fixture for the ghost tests; RaceTestBase does all of the setup.
class GhostTest : public RaceTestBase
{
};

// Shorthand for the two buttons that toggle the ghost.
U32 const X = Input::ButtonX;
U32 const Y = Input::ButtonY;

// What the first race's ship did in one frame.
struct Seen
{
    // Song time, ship translation, bank, lane and score as read after one frame.
    Fixed m_Time;
    Vector3T<Fixed> m_Ship;
    Fixed m_Bank;
    int m_Lane;
    int m_Score;
};

// The lane changes of the first race, by frame: single and double steps both
// ways, and a change in every frame of one stretch.
std::map<int, U32> const Script = {
    {20, Right}, {70, Right | B}, {130, Left}, {131, A},        {132, Left},      {200, Left | A},
    {260, B},    {330, Right},    {400, A},    {460, Left | A}, {520, Right | B}, {600, Left},
};

// Drives a race with Script's buttons, frame 1 onwards, recording after each frame until Frame
// reports the race over or 4999 frames pass. seen[0] is the state on entry, so seen[k] is the
// state after frame k.
std::vector<Seen> RaceScripted(RaceRun& run)
{
    std::vector<Seen> seen;
    Race& race = run.GetRace();
    auto look = [&]()
    {
        Player const& p = *race.GetPlayer();
        seen.push_back(
            Seen{race.GetSongTime(), p.m_Ship->GetTranslation(), p.m_Bank, p.m_Lane, race.GetScore()});
    };
    look();
    for (int frame = 1; frame < 5000; ++frame)
    {
        auto const buttons = Script.find(frame);
        // Frames absent from Script get no buttons; the state after the final frame is still
        // recorded before the loop ends.
        bool const over = run.Frame(buttons == Script.end() ? 0 : buttons->second);
        look();
        if (over)
            break;
    }
    return seen;
}

// A "+" is added only for positive values, so 0 reads "0" and -250 reads "-250"; 16 chars hold any
// int with its sign.
std::string Difference(int difference)
{
    char text[16];
    std::snprintf(text, sizeof(text), difference > 0 ? "+%d" : "%d", difference);
    return text;
}
} // namespace

TEST_F(GhostTest, ASecondRaceShowsTheFirstRacesLanesAtTheirTimesAndTheDifferenceToItsScore)
{
    TestSupport::TempDir dir("sonavex-ghost");
    std::string const song = WriteWavyTrack(dir.File("song.ogg"), 12);

    RaceRun first;
    ASSERT_TRUE(first.Enter(song));
    EXPECT_FALSE(first.GetRace().GetGhost().HasRun()) << "no best run yet";
    EXPECT_EQ(first.GetRace().GetDifferenceText()->m_Enabled, 0);
    std::vector<Seen> const seen = RaceScripted(first);
    // The scripted race must run past 700 frames, so the ghost comparison below covers a long
    // stretch.
    ASSERT_GT(seen.size(), 700u);

    // The recording holds every change the frames showed, at its time.
    BestRun const& recording = first.GetRace().GetRecording();
    std::vector<LaneMark> lanes;
    std::vector<ScoreMark> scores;
    // Rebuilds lane and score changes from consecutive snapshots; the recording must match these
    // one for one.
    for (std::size_t i = 1; i < seen.size(); ++i)
    {
        if (seen[i].m_Lane != seen[i - 1].m_Lane)
            lanes.push_back(LaneMark{seen[i].m_Time, seen[i].m_Lane});
        if (seen[i].m_Score != seen[i - 1].m_Score)
            scores.push_back(ScoreMark{seen[i].m_Time, seen[i].m_Score});
    }
    ASSERT_EQ(recording.m_Lanes.size(), lanes.size());
    EXPECT_GE(lanes.size(), 10u);
    for (std::size_t i = 0; i < lanes.size(); ++i)
    {
        EXPECT_EQ(recording.m_Lanes[i].m_Time, lanes[i].m_Time) << i;
        EXPECT_EQ(recording.m_Lanes[i].m_Lane, lanes[i].m_Lane) << i;
    }
    ASSERT_EQ(recording.m_Scores.size(), scores.size());
    ASSERT_GE(scores.size(), 3u) << "the script should collect capsules";
    // Only the score values are checked here, not their times.
    for (std::size_t i = 0; i < scores.size(); ++i)
        EXPECT_EQ(recording.m_Scores[i].m_Score, scores[i].m_Score) << i;
    // SaveRun writes song + ".run", which RunFile::Read loads next.
    ASSERT_TRUE(first.GetRace().SaveRun(song));
    first.GetRace().Leave();
    BestRun saved;
    ASSERT_TRUE(RunFile::Read(song + ".run", saved));
    EXPECT_EQ(saved.m_Score, seen.back().m_Score);

    // The second race: the player stays on the middle lane.
    RaceRun second;
    ASSERT_TRUE(second.Enter(song));
    Race& race = second.GetRace();
    Ghost const& ghost = race.GetGhost();
    ASSERT_TRUE(ghost.HasRun());
    Player const& shadow = *ghost.GetPlayer();
    // The ghost gets its own ship, separate from the player's.
    ASSERT_NE(shadow.m_Ship, race.GetPlayer()->m_Ship);
    EXPECT_EQ(shadow.m_Ship->GetParent(), second.GetStage().GetRoot());
    EXPECT_EQ(shadow.m_Ship->m_Enabled, 1);
    // The same model, blended in its tint, drawn over the road and under the
    // player's ship, and without a shadow of its own.
    Array<Ptr<PolygonGeometry>> parts, playerParts;
    SearchTreeType<PolygonGeometry>(shadow.m_Ship, parts);
    SearchTreeType<PolygonGeometry>(race.GetPlayer()->m_Model, playerParts);
    ASSERT_EQ(parts.size(), playerParts.size());
    Shader const& look = *shadow.m_ModelShader;
    EXPECT_EQ(look.GetBlendMode(), Shader::BlendAlpha);
    EXPECT_EQ(look.GetLayer(), Layout::GhostLayer);
    // The ghost's layer must lie above the road's and below the player ship's.
    EXPECT_GT(look.GetLayer(), race.GetTrack()->GetHighwayShader()->GetLayer());
    EXPECT_LT(look.GetLayer(), race.GetPlayer()->m_ModelShader->GetLayer());
    EXPECT_LT(look.GetMaterial()->GetDiffuseColor().w, 1.0f);
    EXPECT_EQ(look.GetTexture(0), race.GetPlayer()->m_ModelShader->GetTexture(0));
    EXPECT_EQ(shadow.m_CameraRig->GetParent(), nullptr) << "the ghost has no camera";
    for (Ptr<Node> const& child : shadow.m_Ship->GetChildren())
        EXPECT_EQ(child->Cast<PolygonGeometry>(), nullptr) << "the ghost has no shadow";
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        // Every part uses the ghost's single shader, and its vertices must equal the player
        // model's part for part.
        EXPECT_EQ(parts[i]->GetShader(), &look);
        Array<Vector3T<float>> vertices, playerVertices;
        parts[i]->GetVertexArray(vertices);
        playerParts[i]->GetVertexArray(playerVertices);
        EXPECT_EQ(vertices, playerVertices) << "not the ship's model";
    }

    int differences = 0;
    // Frame 0 is the state right after Enter with no Frame call, matching seen[0].
    for (std::size_t frame = 0; frame < seen.size(); ++frame)
    {
        if (frame > 0)
            second.Frame(0);
        SCOPED_TRACE(frame);
        // Song time must match frame for frame, so lane, position and bank are compared at equal
        // times.
        ASSERT_EQ(race.GetSongTime(), seen[frame].m_Time);
        ASSERT_EQ(ghost.GetLane(), seen[frame].m_Lane);
        ASSERT_EQ(shadow.m_Ship->GetTranslation(), seen[frame].m_Ship);
        ASSERT_EQ(shadow.m_Bank, seen[frame].m_Bank);
        // With no input the player stays on lane 0.
        EXPECT_EQ(race.GetPlayer()->m_Lane, 0);
        // The difference is this race's score minus the first race's score at the same frame.
        int const difference = race.GetScore() - seen[frame].m_Score;
        ASSERT_EQ(race.GetScoreDifference(), difference);
        ASSERT_EQ(race.GetDifferenceText()->m_Enabled, 1);
        ASSERT_EQ(race.GetDifferenceText()->GetText(), Difference(difference));
        differences += difference != 0;
    }
    EXPECT_GT(differences, 0) << "the two races never scored differently";
    race.Leave();
    // Leave must take the ghost ship out of the scene.
    EXPECT_EQ(shadow.m_Ship->GetParent(), nullptr);
}

TEST_F(GhostTest, XAndYTogetherShowAndHideTheGhostAndItsDifference)
{
    TestSupport::TempDir dir("sonavex-ghost");
    std::string const song = WriteWavyTrack(dir.File("song.ogg"), 6);
    RaceRun first;
    ASSERT_TRUE(first.Enter(song));
    RaceScripted(first);
    ASSERT_TRUE(first.GetRace().SaveRun(song));
    first.GetRace().Leave();

    RaceRun second;
    ASSERT_TRUE(second.Enter(song));
    Race& race = second.GetRace();
    LookTransform const& ship = *race.GetGhost().GetPlayer()->m_Ship;
    struct Step
    {
        U32 m_Buttons;
        int m_Shown;
    };
    // One of the two alone does nothing; both, however pressed, flip once.
    Step const steps[] = {{X, 1}, {0, 1}, {Y, 1},     {X | Y, 0}, {X | Y, 0},
                          {0, 0}, {X, 0}, {X | Y, 1}, {Y, 1},     {0, 1}};
    // After each frame the ship and the difference text must both follow m_Shown, and IsGhostShown
    // must agree.
    for (Step const& step : steps)
    {
        second.Frame(step.m_Buttons);
        EXPECT_EQ(ship.m_Enabled, step.m_Shown);
        EXPECT_EQ(race.GetDifferenceText()->m_Enabled, step.m_Shown);
        EXPECT_EQ(race.IsGhostShown(), step.m_Shown == 1);
    }
    // Hidden, it stays hidden in the next race; the ghost still follows the run.
    second.Frame(X | Y);
    race.Leave();
    RaceRun third;
    // Set before Enter, so the race's setup must honour it while still loading the run.
    third.GetRace().SetGhostShown(false);
    ASSERT_TRUE(third.Enter(song));
    EXPECT_TRUE(third.GetRace().GetGhost().HasRun());
    EXPECT_EQ(third.GetRace().GetGhost().GetPlayer()->m_Ship->m_Enabled, 0);
    EXPECT_EQ(third.GetRace().GetDifferenceText()->m_Enabled, 0);
}

TEST_F(GhostTest, ARunOfAnotherTrackFileOrADamagedRunShowsNoGhost)
{
    TestSupport::TempDir dir("sonavex-ghost");
    std::string const song = WriteWavyTrack(dir.File("song.ogg"), 6);
    RaceRun first;
    ASSERT_TRUE(first.Enter(song));
    RaceScripted(first);
    ASSERT_TRUE(first.GetRace().SaveRun(song));
    first.GetRace().Leave();
    // The original bytes are kept to build damaged copies and to restore the files afterwards.
    std::vector<unsigned char> const track = TestSupport::ReadBytes(song + ".trk");
    std::vector<unsigned char> const run = TestSupport::ReadBytes(song + ".run");

    struct Case
    {
        char const* m_Name;
        std::vector<unsigned char> m_Track;
        std::vector<unsigned char> m_Run;
    };
    std::vector<unsigned char> oneByte = track;
    // Offset 8+16*5 = 88: past the 8-byte header and five 16-byte records.
    oneByte[8 + 16 * 5] ^= 0x01; // the lowest bit of the sixth record's x: same length
    std::vector<unsigned char> longer = track;
    // Appends a copy of the last 16-byte record; the byte at offset 4 is the record count.
    longer.insert(longer.end(), track.end() - 16, track.end());
    longer[4] = static_cast<unsigned char>(longer[4] + 1); // one record more
    std::vector<unsigned char> badLane = run;
    // The case name calls this byte a lane outside the road.
    badLane[RunFile::HeaderSize + 4] = 7;
    Case const cases[] = {
        {"one bit of the track changed", oneByte, run},
        {"the track a record longer", longer, run},
        {"a lane outside the road", track, badLane},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        ASSERT_TRUE(TestSupport::WriteBytes(song + ".trk", c.m_Track));
        ASSERT_TRUE(TestSupport::WriteBytes(song + ".run", c.m_Run));
        RaceRun again;
        // A bad ghost must not stop the race from starting.
        ASSERT_TRUE(again.Enter(song));
        Race& race = again.GetRace();
        EXPECT_FALSE(race.GetGhost().HasRun());
        Player const* shadow = race.GetGhost().GetPlayer();
        // Without a run, the ghost may have no player, no ship, or a ship that isn't in the scene;
        // any of these passes.
        EXPECT_TRUE(!shadow || !shadow->m_Ship || !shadow->m_Ship->GetParent());
        EXPECT_EQ(race.GetDifferenceText()->m_Enabled, 0);
        // 60 frames with one lane change at frame 10, so the race moves on without a ghost to
        // compare against.
        for (int i = 0; i < 60; ++i)
            again.Frame(i == 10 ? Right : 0);
        // With no run the difference is the score itself, as if measured against zero.
        EXPECT_EQ(race.GetScoreDifference(), race.GetScore());
        EXPECT_EQ(race.GetDifferenceText()->m_Enabled, 0);
        race.Leave();
    }
    // The run itself is left alone: the same track file shows the ghost again.
    ASSERT_TRUE(TestSupport::WriteBytes(song + ".trk", track));
    ASSERT_TRUE(TestSupport::WriteBytes(song + ".run", run));
    RaceRun back;
    ASSERT_TRUE(back.Enter(song));
    EXPECT_TRUE(back.GetRace().GetGhost().HasRun());
}

TEST_F(GhostTest, TheDifferenceReadsWithItsSign)
{
    // The HUD is built alone on a stage, without a race, to test the text formatting.
    RaceStage stage;
    RaceHud hud;
    hud.Build(stage.GetInterface().m_HudGroup, stage.GetInterface().m_BigFontShader, MakeGuiShader());
    struct Case
    {
        int m_Difference;
        char const* m_Text;
    };
    // Positive values gain a "+", zero reads "0" and negatives keep their "-".
    Case const cases[] = {{300, "+300"}, {-250, "-250"}, {0, "0"}, {12500, "+12500"}, {-100, "-100"}};
    for (Case const& c : cases)
    {
        hud.ShowDifference(true, c.m_Difference);
        EXPECT_EQ(hud.GetDifferenceText()->GetText(), c.m_Text);
        EXPECT_EQ(hud.GetDifferenceText()->m_Enabled, 1);
    }
    // false hides the text whatever the value.
    hud.ShowDifference(false, 700);
    EXPECT_EQ(hud.GetDifferenceText()->m_Enabled, 0);
}
