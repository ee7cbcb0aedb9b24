// The race step: lanes, sideways motion and roll, the pickup rule with score,
// energy, streak and perfect picks, the HUD read-outs, the pickup colour, the
// end of the race with Menu and the fade, and setting up and leaving races.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Race/RaceColors.h"
#include "RaceTestSupport.h"
#include "Velmora/App/AudioSource.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
// Music that only counts the fade-outs it was asked for.
class CountingMusic : public AudioSource
{
public:
    void Start(int) override {}
    void Stop() override {}
    void FadeIn(int, int) override {}
    void FadeOut(int ms) override
    {
        ++m_FadeOuts;
        m_LastFadeMs = ms;
    }
    bool IsPlaying() override { return true; }

    int m_FadeOuts = 0;
    int m_LastFadeMs = 0;
};

class RaceTestCase : public RaceTestBase
{
protected:
    void SetUp() override
    {
        RaceTestBase::SetUp();
        m_Song = WriteWavyTrack(m_Dir.File("wavy.ogg"), 40);
    }

    TestSupport::TempDir m_Dir{"sonavex-race"};
    std::string m_Song;
};

Matrix4T<Fixed> WorldOf(Transform const* t)
{
    return t->GetWorldMatrix();
}

bool SameMatrix(Matrix4T<Fixed> const& a, Matrix4T<Fixed> const& b)
{
    for (int i = 0; i < 16; ++i)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}
} // namespace

// ---- scoring ----------------------------------------------------------------

struct ScoringCase
{
    char const* m_Name;
    int m_Score, m_Energy, m_Streak; // before
    int m_PerfectPicks;
    char const* m_Pickups; // C: a capsule, M: a mine, in this order
    int m_ExpectedScore, m_ExpectedEnergy, m_ExpectedStreak;
    int m_ExpectedBursts;
};

void PrintTo(ScoringCase const& c, std::ostream* out)
{
    *out << c.m_Name;
}

class ScoringTest : public RaceTestCase, public ::testing::WithParamInterface<ScoringCase>
{
};

TEST_P(ScoringTest, PickupsChangeScoreEnergyAndStreak)
{
    ScoringCase const& c = GetParam();
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    LaneGroup const& lanes = *race.GetTrack()->GetLanes();
    LookTransform* capsule = FirstObstacle(lanes, true);
    LookTransform* mine = FirstObstacle(lanes, false);
    ASSERT_TRUE(capsule && mine);

    race.SetScore(c.m_Score);
    race.SetEnergy(c.m_Energy);
    race.SetStreak(c.m_Streak);
    race.SetPerfectPicks(c.m_PerfectPicks);
    int bursts = 0;
    for (char const* p = c.m_Pickups; *p; ++p)
    {
        race.GetPerfectEffect()->m_Enabled = 0;
        race.ApplyPickup(*p == 'C' ? capsule : mine);
        bursts += race.GetPerfectEffect()->m_Enabled;
        EXPECT_GE(race.GetScore(), 0);
    }
    EXPECT_EQ(race.GetScore(), c.m_ExpectedScore);
    EXPECT_EQ(race.GetEnergy(), c.m_ExpectedEnergy);
    EXPECT_EQ(race.GetStreak(), c.m_ExpectedStreak);
    EXPECT_EQ(bursts, c.m_ExpectedBursts);

    // The read-outs follow: the score with five digits, exactly one energy bar.
    char text[16];
    std::snprintf(text, sizeof(text), "%05d", c.m_ExpectedScore);
    EXPECT_EQ(race.GetScoreText()->GetText(), text);
    for (int e = 0; e < Race::EnergyLevels; ++e)
        EXPECT_EQ(race.GetEnergyBar(e)->m_Enabled, e == c.m_ExpectedEnergy ? 1 : 0) << "bar " << e;

    // The flash takes the colour of the last obstacle.
    Vector4T<float> const expected =
        c.m_Pickups[std::strlen(c.m_Pickups) - 1] == 'C' ? RaceColors::Blue : RaceColors::Red;
    EXPECT_EQ(race.GetPickupColor(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ScoringTest,
    ::testing::Values(ScoringCase{"a capsule", 0, 0, 0, 5, "C", 100, 1, 1, 0},
                      ScoringCase{"five capsules fill the bar and earn a bonus", 0, 0, 0, 5, "CCCCC", 1000, 5,
                                  5, 1},
                      ScoringCase{"the bar stops at five", 0, 0, 0, 10, "CCCCCCC", 700, 5, 7, 0},
                      ScoringCase{"a full bar absorbs a mine", 1000, 5, 5, 5, "M", 1000, 0, 0, 0},
                      ScoringCase{"a mine costs 250 below a full bar", 1000, 4, 4, 5, "M", 750, 0, 0, 0},
                      ScoringCase{"the score never falls below 0", 100, 3, 3, 5, "M", 0, 0, 0, 0},
                      ScoringCase{"bonuses of 500, 1000 and 1500 in one run", 0, 0, 0, 5, "CCCCCCCCCCCCCCC",
                                  4500, 5, 15, 3},
                      ScoringCase{"a mine starts the run again", 0, 0, 0, 5, "CCCCMCCCCC", 1150, 5, 5, 1},
                      ScoringCase{"runs of ten on a long course", 0, 0, 0, 10, "CCCCCCCCCC", 1500, 5, 10, 1}),
    [](::testing::TestParamInfo<ScoringCase> const& param) { return "Case" + std::to_string(param.index); });

TEST(PerfectPicks, FollowTheCapsuleCount)
{
    struct Case
    {
        int m_Capsules;
        int m_PerfectPicks;
    } const cases[] = {{0, 5}, {99, 5}, {100, 10}, {199, 10}, {200, 15}, {1000, 55}};
    for (Case const& c : cases)
        EXPECT_EQ(Race::PerfectPicksFor(c.m_Capsules), c.m_PerfectPicks) << c.m_Capsules << " capsules";
}

TEST_F(RaceTestCase, SetUpResetsTheScoringAndShowsIt)
{
    TestSupport::LogCapture log;
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    int const capsules = race.GetTrack()->GetLanes()->GetGoodCount();
    EXPECT_EQ(race.GetPerfectPicks(), Race::PerfectPicksFor(capsules));
    EXPECT_TRUE(log.HasLine("[D] Perfect Picks=" + std::to_string(race.GetPerfectPicks())));
    EXPECT_EQ(race.GetScore(), 0);
    EXPECT_EQ(race.GetEnergy(), 0);
    EXPECT_EQ(race.GetStreak(), 0);
    EXPECT_EQ(race.GetScoreText()->GetText(), "00000");
    EXPECT_EQ(race.GetEnergyBar(0)->m_Enabled, 1);
    for (int e = 1; e < Race::EnergyLevels; ++e)
        EXPECT_EQ(race.GetEnergyBar(e)->m_Enabled, 0);
    EXPECT_EQ(race.GetFade()->m_Enabled, 0);
    EXPECT_EQ(race.GetFade()->GetColorMul(), Vector4T<float>(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(race.GetSongTime(), Fixed(0));
    EXPECT_EQ(race.GetSongDuration(), race.GetTrack()->GetHighway()->GetDuration());
    EXPECT_FALSE(race.IsFinished());
}

// ---- lanes ------------------------------------------------------------------

struct LaneCase
{
    int m_From;
    U32 m_Pressed;
    U32 m_Held; // held in the previous frame too
    int m_To;
};

void PrintTo(LaneCase const& c, std::ostream* out)
{
    *out << "from " << c.m_From << " pressed 0x" << std::hex << c.m_Pressed << " held 0x" << c.m_Held
         << std::dec;
}

class LaneTest : public RaceTestCase, public ::testing::WithParamInterface<LaneCase>
{
};

TEST_P(LaneTest, NewlyPressedButtonsMoveTheTargetLane)
{
    LaneCase const& c = GetParam();
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    run.Frame(c.m_Held);
    run.GetRace().GetPlayer()->m_Lane = c.m_From;
    run.Frame(c.m_Pressed | c.m_Held);
    EXPECT_EQ(run.GetRace().GetLane(), c.m_To);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LaneTest,
                         ::testing::Values(LaneCase{0, Left, 0, -1}, LaneCase{0, A, 0, -1},
                                           LaneCase{0, Right, 0, 1}, LaneCase{0, B, 0, 1},
                                           // Direction and face button together skip a lane.
                                           LaneCase{1, Left | A, 0, -1}, LaneCase{-1, Left | A, 0, -2},
                                           LaneCase{-1, Right | B, 0, 1}, LaneCase{1, Right | B, 0, 2},
                                           // Only the first case that applies counts.
                                           LaneCase{0, Left | Right, 0, -1}, LaneCase{0, A | B, 0, -1},
                                           LaneCase{0, Right | A, 0, -1}, LaneCase{0, Left | B, 0, -1},
                                           // The edges hold.
                                           LaneCase{-2, Left, 0, -2}, LaneCase{2, Right | B, 0, 2},
                                           LaneCase{-2, A, 0, -2},
                                           // Held buttons do nothing; a new one next to them does.
                                           LaneCase{0, 0, Left, 0}, LaneCase{0, Right, Left, 1}));

// ---- sideways motion and roll ------------------------------------------------

TEST_F(RaceTestCase, TheShipSlidesToItsLaneAndRollsOnTheWay)
{
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    Player const& player = *race.GetPlayer();
    run.Frame();
    Fixed const dt = run.GetClock().GetDelta();
    ASSERT_GT(dt, Fixed(0));

    struct Leg
    {
        U32 m_Button;
        Fixed m_Target; // 0.45 road widths per lane, kept half a unit inside
        Fixed m_Roll;   // the side it rolls to
    } const legs[] = {{Right, Fixed::FromRaw(262142), Fixed(-20)},
                      {Left | A, Fixed::FromRaw(-262142), Fixed(20)},
                      {A, Fixed::FromRaw(-458752), Fixed(20)}}; // 0.75 road widths, -7
    for (Leg const& leg : legs)
    {
        run.Frame(leg.m_Button);
        int frames = 1;
        bool rolled = false;
        while (player.m_Offset != leg.m_Target && frames < 200)
        {
            Fixed const before = player.m_Offset;
            run.Frame();
            ++frames;
            Fixed const moved = Fixed::Absolute(player.m_Offset - before);
            // 40 units a second, and not beyond the target.
            EXPECT_TRUE(moved == player.m_LateralSpeed * run.GetClock().GetDelta() ||
                        player.m_Offset == leg.m_Target);
            EXPECT_LE(Fixed::Absolute(player.m_Bank), Fixed(20));
            rolled = rolled ||
                     (player.m_Bank != Fixed(0) && (player.m_Bank < Fixed(0)) == (leg.m_Roll < Fixed(0)));
        }
        EXPECT_EQ(player.m_Offset, leg.m_Target);
        EXPECT_EQ(player.m_TargetOffset, leg.m_Target);
        EXPECT_TRUE(rolled) << "no roll towards " << leg.m_Roll.ToFloat();
        // Arrived: the roll comes back to level and stays there.
        for (int i = 0; i < 30; ++i)
            run.Frame();
        EXPECT_EQ(player.m_Bank, Fixed(0));
        EXPECT_EQ(player.m_BankTarget, Fixed(0));
        EXPECT_EQ(player.m_Model->GetRotation(), Vector3T<Fixed>(Fixed(0), Fixed(180), Fixed(0)));
    }

    // The ship sits at its offset along the road's side vector.
    Vector3T<Fixed> c, s, u, v;
    ASSERT_TRUE(race.GetTrack()->GetHighway()->Eval(race.GetSongTime(), c, s, u, v));
    EXPECT_EQ(player.m_Ship->GetTranslation(), s + v * player.m_Offset);
}

TEST_F(RaceTestCase, TheRollFollowsItsRateAndLimit)
{
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Player const& player = *run.GetRace().GetPlayer();
    run.Frame();
    // Moving right rolls to the left: 160 degrees a second towards -20, held
    // there while the ship moves.
    run.Frame(Right);
    Fixed const step = player.m_BankRate * run.GetClock().GetDelta();
    EXPECT_EQ(player.m_Bank, -step);
    EXPECT_EQ(player.m_Model->GetRotation().z, player.m_Bank);
    Fixed previous = player.m_Bank;
    while (player.m_Offset != player.m_TargetOffset)
    {
        run.Frame();
        EXPECT_LE(player.m_Bank, previous);
        EXPECT_GE(player.m_Bank, Fixed(-20));
        previous = player.m_Bank;
    }
    // Arrived: the roll still reaches its limit, then comes back to level at the
    // same rate.
    int frames = 0;
    while (player.m_Bank != Fixed(-20) && frames++ < 10)
        run.Frame();
    EXPECT_EQ(player.m_Bank, Fixed(-20));
    while (player.m_Bank != Fixed(0) && frames++ < 60)
    {
        previous = player.m_Bank;
        run.Frame();
        Fixed const rise = player.m_BankRate * run.GetClock().GetDelta();
        EXPECT_TRUE(player.m_Bank == previous + rise || player.m_Bank == Fixed(0));
    }
    EXPECT_EQ(player.m_Bank, Fixed(0));
}

// ---- collisions ---------------------------------------------------------------

TEST_F(RaceTestCase, AShipOnTheMiddleLaneCollectsTheMiddleCapsulesAndMissesTheOthers)
{
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    LaneGroup const& lanes = *race.GetTrack()->GetLanes();
    HighwayGeometry const& road = *race.GetTrack()->GetHighway();
    // What lies on the middle lane, counted before the race removes anything.
    int middleCapsules = 0, middleMines = 0, otherCapsules = 0;
    for (std::size_t s = 0; s < lanes.GetObstacles().size(); ++s)
    {
        for (std::size_t k = 0; k < lanes.GetObstacles()[s].size(); ++k)
        {
            LookTransform const* o = lanes.GetObstacles()[s][k];
            bool const middle = SidewaysPosition(road, o, lanes.GetObstacleTimes()[s][k]) == 0;
            bool const capsule = IsCapsule(lanes, o);
            middleCapsules += middle && capsule;
            middleMines += middle && !capsule;
            otherCapsules += !middle && capsule;
        }
    }
    ASSERT_GT(middleCapsules, 0);
    ASSERT_GT(middleMines, 0);
    ASSERT_GT(otherCapsules, 0);

    int streakBreaks = 0;
    int previousStreak = 0;
    int frames = 0;
    while (!run.Frame() && frames < 60 * 60)
    {
        ++frames;
        if (race.GetStreak() < previousStreak)
            ++streakBreaks;
        previousStreak = race.GetStreak();
    }
    EXPECT_EQ(race.GetCapsulesCollected(), middleCapsules);
    EXPECT_EQ(race.GetMinesHit(), middleMines);
    // Passed capsules break the run (so do mines).
    EXPECT_GT(streakBreaks, 0);
    EXPECT_GT(race.GetLastMissedTime(), Fixed(0));
}

// A ship that arrives in a capsule's lane a little late touches it a few frames
// after the song clock passed its time (the touch test measures the places of
// the frame before). Such a capsule is collected, not missed: the run goes on.
TEST_F(RaceTestCase, ACapsuleTouchedJustAfterItsTimeIsCollectedNotMissed)
{
    // The first capsule on a side lane, 3 s or more into the course.
    std::size_t second = 0, index = 0;
    Fixed time;
    int side = 0;
    {
        RaceRun probe;
        ASSERT_TRUE(probe.Enter(m_Song));
        LaneGroup const& lanes = *probe.GetRace().GetTrack()->GetLanes();
        HighwayGeometry const& road = *probe.GetRace().GetTrack()->GetHighway();
        for (std::size_t s = 3; s < lanes.GetObstacles().size() && side == 0; ++s)
        {
            for (std::size_t k = 0; k < lanes.GetObstacles()[s].size() && side == 0; ++k)
            {
                LookTransform const* o = lanes.GetObstacles()[s][k];
                int const across = SidewaysPosition(road, o, lanes.GetObstacleTimes()[s][k]);
                if (IsCapsule(lanes, o) && across != 0)
                {
                    second = s;
                    index = k;
                    time = lanes.GetObstacleTimes()[s][k];
                    side = across;
                }
            }
        }
        probe.GetRace().Leave();
    }
    ASSERT_NE(side, 0);
    // The first frame whose song time lies past the capsule's.
    long passFrame = static_cast<long>(time.ToFloat() * 60.0f);
    while (Fixed::FromRaw(
               static_cast<I32>(static_cast<long long>(passFrame) * 1000000 / 60 * 65536 / 1000000)) <= time)
        ++passFrame;

    int late = 0, inTime = 0, passed = 0;
    for (long press = passFrame - 24; press <= passFrame + 2; ++press)
    {
        SCOPED_TRACE(press - passFrame);
        RaceRun run;
        ASSERT_TRUE(run.Enter(m_Song));
        Race& race = run.GetRace();
        Ptr<LookTransform> const capsule = race.GetTrack()->GetLanes()->GetObstacles()[second][index];
        long const first = passFrame - 60;
        run.GetClock().Skip(first - 1);
        race.SetStreak(3);
        int streakAtPass = -1, streakBefore = 0, collectedBefore = 0, minesBefore = 0;
        bool touched = false, touchedLate = false, quiet = true;
        for (long f = first; f <= passFrame + 70; ++f)
        {
            streakBefore = race.GetStreak();
            collectedBefore = race.GetCapsulesCollected();
            minesBefore = race.GetMinesHit();
            if (f == passFrame)
                streakAtPass = streakBefore;
            run.Frame(f == press ? (side > 0 ? Right : Left) : 0);
            bool const now = !touched && capsule->GetParent() == nullptr;
            if (f >= passFrame && !touched && !now)
                quiet = quiet && race.GetCapsulesCollected() == collectedBefore &&
                        race.GetMinesHit() == minesBefore;
            if (now)
            {
                touched = true;
                touchedLate = f >= passFrame;
                EXPECT_EQ(race.GetCapsulesCollected(), collectedBefore + 1);
                if (touchedLate && quiet && race.GetMinesHit() == minesBefore)
                {
                    // The streak went on from where it stood when the clock passed the capsule.
                    EXPECT_EQ(race.GetStreak(), streakAtPass + 1);
                    EXPECT_EQ(race.GetPendingMiss(), nullptr);
                    ++late;
                }
                else if (!touchedLate)
                {
                    EXPECT_EQ(race.GetStreak(), streakBefore + 1);
                    ++inTime;
                }
            }
        }
        if (!touched)
        {
            // Missed: counted once it could no longer be touched, by the end of its second at the latest.
            ++passed;
            EXPECT_GE(race.GetLastMissedTime(), time);
            EXPECT_EQ(race.GetPendingMiss(), nullptr);
        }
    }
    // The presses cover all three outcomes.
    EXPECT_GT(late, 0);
    EXPECT_GT(inTime, 0);
    EXPECT_GT(passed, 0);
}

TEST_F(RaceTestCase, ACapsuleOutOfReachIsCountedMissedOnceTheShipIsPastIt)
{
    // The ship keeps to the middle: a side-lane capsule the clock passes waits
    // only while the ship is within the touch distance (about 2.24 units) of
    // its place along the road, a few frames at the road's 20 to 80 units a
    // second, and then breaks the run.
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    int episodes = 0, longest = 0, length = 0, frames = 0;
    while (!run.Frame() && frames++ < 60 * 40)
    {
        if (race.GetPendingMiss())
        {
            episodes += length == 0;
            ++length;
            if (length > longest)
                longest = length;
            continue;
        }
        if (length > 0)
        {
            EXPECT_LE(race.GetStreak(), 1) << "a capsule that passed uncollected breaks the run";
        }
        length = 0;
    }
    EXPECT_GT(episodes, 0);
    EXPECT_LE(longest, 8);
    EXPECT_EQ(race.GetPendingMiss(), nullptr);
}

// ---- read-outs and colour -----------------------------------------------------

TEST_F(RaceTestCase, TheTimeReadOutShowsMinutesAndSecondsOfTheSongClock)
{
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    struct Case
    {
        long m_Frames; // since the start
        char const* m_Text;
    } const cases[] = {{1, "00:00"}, {59, "00:00"}, {60, "00:01"}, {60 * 37 + 30, "00:37"}};
    long at = 0;
    for (Case const& c : cases)
    {
        run.GetClock().Skip(c.m_Frames - 1 - at);
        run.Frame();
        at = c.m_Frames;
        EXPECT_EQ(race.GetTimeText()->GetText(), c.m_Text) << c.m_Frames << " frames";
    }
    // Minutes from the ticks: 61.5 s.
    run.GetRace().Start(0);
    race.Step(0, 0, Fixed::FromRaw(1092), 61500000u);
    EXPECT_EQ(race.GetTimeText()->GetText(), "01:01");
}

TEST_F(RaceTestCase, ThePickupFlashFadesWithinHalfASecond)
{
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    run.Frame();
    race.ApplyPickup(FirstObstacle(*race.GetTrack()->GetLanes(), true));
    EXPECT_EQ(race.GetPickupColor(), RaceColors::Blue);
    int frames = 0;
    float previousAlpha = 1.0f;
    while (race.GetPickupColor().w > 0.0f && frames < 60)
    {
        run.Frame();
        ++frames;
        Vector4T<float> const c = race.GetPickupColor();
        EXPECT_EQ(race.GetPickupEffect()->m_Enabled, c.w > 0.0f ? 1 : 0);
        EXPECT_LT(c.w, previousAlpha);
        EXPECT_GE(c.x, 0.0f);
        EXPECT_LE(c.x, 1.0f);
        previousAlpha = c.w;
    }
    // Two units a second: gone after half a second (30 frames).
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(race.GetPickupColor(), Vector4T<float>(0.0f, 0.0f, 0.0f, 0.0f));
}

// ---- the end ------------------------------------------------------------------

TEST_F(RaceTestCase, MenuJumpsToTwoSecondsBeforeTheEndAndTheScreenFades)
{
    Ptr<CountingMusic> music = NewObject<CountingMusic>();
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song, music));
    Race& race = run.GetRace();
    Fixed const duration = race.GetSongDuration();
    ASSERT_GT(duration, Fixed(35));

    // Race to 30 s, then Menu.
    run.GetClock().Skip(30 * 60 - 1);
    run.Frame();
    EXPECT_EQ(race.GetSongTime().ToInt(), 30);
    EXPECT_EQ(race.GetFade()->m_Enabled, 0);
    EXPECT_EQ(music->m_FadeOuts, 0);
    std::string const timeText = race.GetTimeText()->GetText();
    run.Frame(Menu);
    EXPECT_TRUE(race.IsFinished());
    Matrix4T<Fixed> const ship = WorldOf(race.GetPlayer()->m_Ship);
    Matrix4T<Fixed> const camera = WorldOf(race.GetPlayer()->m_CameraRig);
    Vector3T<float> const star = race.GetStarfield()->m_Data->m_Vertices[0];

    // The next frame reads two seconds before the end (plus the frame).
    run.Frame();
    Fixed const jumped = race.GetSongTime();
    EXPECT_GE(jumped, duration - Fixed(2));
    EXPECT_LT(jumped, duration - Fixed(2) + Fixed::FromRaw(1100));
    EXPECT_EQ(music->m_FadeOuts, 1);
    EXPECT_EQ(music->m_LastFadeMs, 1000);

    int frames = 1;
    bool over = false;
    while (!over && frames < 400)
    {
        float const expected = 2.0f - (duration - race.GetSongTime()).ToFloat();
        EXPECT_EQ(race.GetFade()->m_Enabled, 1);
        EXPECT_EQ(race.GetFade()->GetColorMul(), Vector4T<float>(0.0f, 0.0f, 0.0f, expected));
        over = run.Frame();
        ++frames;
    }
    EXPECT_TRUE(over);
    EXPECT_GT(race.GetSongTime(), duration);
    // About two seconds of fade; the last second fully black.
    EXPECT_NEAR(frames, 120, 2);
    EXPECT_GE(race.GetFade()->GetColorMul().w, 1.0f);
    EXPECT_EQ(music->m_FadeOuts, frames);

    // The ship and camera stayed, the stars moved on, the clock's read-out stopped.
    EXPECT_TRUE(SameMatrix(WorldOf(race.GetPlayer()->m_Ship), ship));
    EXPECT_TRUE(SameMatrix(WorldOf(race.GetPlayer()->m_CameraRig), camera));
    EXPECT_NE(race.GetStarfield()->m_Data->m_Vertices[0], star);
    EXPECT_EQ(race.GetTimeText()->GetText(), timeText);
}

TEST_F(RaceTestCase, PastTheEndOfTheRoadTheShipStaysAndTheRaceEnds)
{
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    Fixed const duration = race.GetSongDuration();
    // Up to the last frame before the end of the road.
    long const lastFrame = static_cast<long>(duration.ToFloat() * 60.0f) - 1;
    run.GetClock().Skip(lastFrame - 1);
    EXPECT_FALSE(run.Frame());
    ASSERT_LT(race.GetSongTime(), duration);
    Matrix4T<Fixed> const ship = WorldOf(race.GetPlayer()->m_Ship);
    Matrix4T<Fixed> const camera = WorldOf(race.GetPlayer()->m_CameraRig);

    bool over = false;
    int frames = 0;
    while (!over && frames < 10)
    {
        over = run.Frame(frames % 2 ? Right : Left);
        ++frames;
        if (race.GetSongTime() + Fixed::FromRaw(0x4000) >= duration)
        {
            // No road to place the ship on: it stays where it was.
            EXPECT_TRUE(SameMatrix(WorldOf(race.GetPlayer()->m_Ship), ship));
            EXPECT_TRUE(SameMatrix(WorldOf(race.GetPlayer()->m_CameraRig), camera));
        }
        EXPECT_EQ(over, race.GetSongTime() > duration);
    }
    EXPECT_TRUE(over);
}

TEST_F(RaceTestCase, MenuOnACourseShorterThanTheFadeStartsTheFadeAtOnce)
{
    std::vector<TrackRecord> const records = {
        {100, 50, 30, 0.125f}, {120, 60, 20, 0.25f}, {90, 40, 35, 1.5f}};
    std::string const song = m_Dir.File("short.ogg");
    ASSERT_TRUE(TestSupport::WriteBytes(song + ".trk", TrackBytes(1, 3, records)));
    RaceRun run;
    ASSERT_TRUE(run.Enter(song));
    Race& race = run.GetRace();
    run.Frame();
    Fixed const before = race.GetSongTime();
    run.Frame(Menu);
    run.Frame();
    // Two seconds before the end lies before the start: the clock goes on
    // from where it was, and the fade has begun.
    EXPECT_GT(race.GetSongTime(), before);
    EXPECT_LT(race.GetSongTime(), Fixed::FromRaw(3400));
    EXPECT_EQ(race.GetFade()->m_Enabled, 1);
    bool over = false;
    for (int i = 0; i < 200 && !over; ++i)
        over = run.Frame();
    EXPECT_TRUE(over);
}

// A course of four wavy seconds whose last record lies at `lastTime` (as one
// damaged record would put it).
std::string WriteCourseEndingAt(TestSupport::TempDir const& dir, float lastTime)
{
    std::vector<TrackRecord> records = WavyRecords(4);
    records.push_back(TrackRecord{100.0f, 60.0f, 30.0f, lastTime});
    std::string const song = dir.File("ending-" + std::to_string(static_cast<int>(lastTime)) + ".ogg");
    EXPECT_TRUE(
        TestSupport::WriteBytes(song + ".trk", TrackBytes(1, static_cast<int>(records.size()), records)));
    return song;
}

// Races on to just before `frame` with a frame every 1000 s: the timer's
// readings lie less than 2^32 microseconds apart, as a running game's do.
void RaceOnTo(RaceRun& run, long frame)
{
    long const step = 1000L * 60;
    while (run.GetClock().GetFrame() + step < frame - 1)
    {
        run.GetClock().Skip(step - 1);
        run.Frame();
    }
    run.GetClock().Skip(frame - 1 - run.GetClock().GetFrame());
}

TEST_F(RaceTestCase, MenuEndsARaceOfAnyLengthAndNeverTurnsTheClockBack)
{
    struct Case
    {
        char const* m_What;
        float m_LastTime;   // the course's last record
        long m_PressFrame;  // Menu is pressed in this frame
        float m_ClockAfter; // the song clock in the frame after, without that frame
    } const cases[] = {
        {"a song of 200 s", 200.0f, 30 * 60, 198.0f},
        {"past 2^32 microseconds", 5000.0f, 4300 * 60, 4998.0f},
        {"before 2^32 microseconds, ending after", 5000.0f, 100 * 60, 4998.0f},
        {"the longest time a track file holds", 32767.0f, 60, 32765.0f},
        {"already fading", 200.0f, 199 * 60, 199.0f},
        {"in the last frames", 200.0f, 199 * 60 + 59, 199.0f + 59.0f / 60.0f},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_What);
        std::string const song = WriteCourseEndingAt(m_Dir, c.m_LastTime);
        RaceRun run;
        ASSERT_TRUE(run.Enter(song));
        Race& race = run.GetRace();
        ASSERT_EQ(race.GetSongDuration(), Fixed(c.m_LastTime));
        RaceOnTo(run, c.m_PressFrame);
        EXPECT_FALSE(run.Frame(Menu));
        // The song clock follows the timer however long the race.
        EXPECT_NEAR(race.GetSongTime().ToFloat(), static_cast<float>(c.m_PressFrame) / 60.0f, 0.001f);
        run.Frame();
        float const frame = 1.0f / 60.0f;
        EXPECT_GE(race.GetSongTime().ToFloat(), c.m_ClockAfter + frame - 0.0001f);
        EXPECT_LE(race.GetSongTime().ToFloat(), c.m_ClockAfter + frame + 0.0001f);
        // The fade runs out and the race ends within the two seconds.
        int frames = 1;
        bool over = false;
        while (!over && frames < 200)
        {
            over = run.Frame();
            ++frames;
        }
        EXPECT_TRUE(over);
        EXPECT_LE(frames, 121);
        EXPECT_EQ(race.GetFade()->m_Enabled, 1);
    }
}

TEST_F(RaceTestCase, TheTimeReadOutGoesOnPastAnHour)
{
    std::string const song = WriteCourseEndingAt(m_Dir, 5000.0f);
    RaceRun run;
    ASSERT_TRUE(run.Enter(song));
    Race& race = run.GetRace();
    // 4300 s: past the 32-bit microsecond range of the timer.
    RaceOnTo(run, 4300 * 60);
    EXPECT_FALSE(run.Frame());
    EXPECT_EQ(race.GetTimeText()->GetText(), "71:40");
    EXPECT_EQ(race.GetSongTime().ToInt(), 4300);
}

// ---- set-up and leaving --------------------------------------------------------

// Where the start of a course puts the ship and the chase camera, as the
// placement rules have it.
void ExpectPlacedAtTheStart(Race const& race)
{
    HighwayGeometry const& road = *race.GetTrack()->GetHighway();
    Vector3T<Fixed> c0, s0, u0, v0, c1, s1, u1, v1;
    ASSERT_TRUE(road.Eval(Fixed(0), c0, s0, u0, v0));
    ASSERT_TRUE(road.Eval(Fixed::FromRaw(0x4000), c1, s1, u1, v1));
    Player const& player = *race.GetPlayer();
    EXPECT_EQ(player.m_Ship->GetTranslation(), s0);
    EXPECT_EQ(player.m_Ship->GetLookAt(), s1);
    EXPECT_EQ(player.m_Ship->GetUp(), u0);
    Vector3T<Fixed> forward = c1 - c0;
    forward.Normalize();
    Vector3T<Fixed> const camera = c0 + u0 * Fixed(4) - forward * Fixed(7);
    EXPECT_EQ(player.m_CameraRig->GetTranslation(), camera);
    Matrix4T<Fixed> const& drawn = player.m_CameraRig->GetWorldMatrix();
    EXPECT_EQ(Vector3T<Fixed>(drawn[12], drawn[13], drawn[14]), camera) << "the first frame draws the start";
    EXPECT_EQ(race.GetTimeText()->GetText(), "00:00");
    EXPECT_EQ(race.GetTrack()->GetLanes()->GetCurrentSecond(), 0);
}

TEST_F(RaceTestCase, StartingARaceOnTheGamesDataLogsNoError)
{
    // The ship, capsule and mine scenes hang their top transforms under the
    // root (parent -1): no error line for that.
    RaceRun run;
    TestSupport::LogCapture log;
    ASSERT_TRUE(run.Enter(m_Song));
    EXPECT_EQ(log.Text().find("[E] "), std::string::npos) << log.Text();
}

TEST_F(RaceTestCase, TheFirstFrameOfEveryRaceShowsItsStart)
{
    std::string const other = WriteWavyTrack(m_Dir.File("other.ogg"), 20);
    RaceRun run;
    Race& race = run.GetRace();
    struct Step
    {
        char const* m_What;
        std::string m_Song;
        long m_Frames; // raced before leaving
    } const races[] = {{"the first race", m_Song, 12 * 60},
                       {"the next race", other, 5 * 60},
                       {"the same song again", m_Song, 0}};
    for (Step const& r : races)
    {
        SCOPED_TRACE(r.m_What);
        // Enter and Start, then the draw of the transition frame, with no race step.
        ASSERT_TRUE(run.Enter(r.m_Song));
        ExpectPlacedAtTheStart(race);
        for (long i = 0; i < r.m_Frames; ++i)
            run.Frame(i == 30 ? Right : 0);
        race.Leave();
    }
}

TEST_F(RaceTestCase, EnterHangsTheRaceIntoTheSceneAndLeaveTakesItOut)
{
    RaceRun run;
    Race& race = run.GetRace();
    race.Leave(); // nothing entered yet
    ASSERT_TRUE(run.Enter(m_Song));
    RaceStage& stage = run.GetStage();
    Player const& player = *race.GetPlayer();
    Transform* root = stage.GetRoot();
    EXPECT_TRUE(stage.HasChild(root, race.GetTrack()->GetHighway()));
    EXPECT_TRUE(stage.HasChild(root, race.GetTrack()->GetLanes()));
    EXPECT_TRUE(stage.HasChild(root, player.m_Ship));
    EXPECT_TRUE(stage.HasChild(root, player.m_CameraRig));
    EXPECT_TRUE(stage.HasChild(stage.GetSceneTransform(), race.GetStarTransform()));
    EXPECT_TRUE(stage.HasChild(stage.GetSceneTransform(), race.GetFog()));
    EXPECT_TRUE(stage.HasChild(stage.GetInterface().m_HudGroup, race.GetPlayHud()));
    EXPECT_TRUE(stage.HasChild(stage.GetInterface().m_HudGroup, race.GetFade()));
    EXPECT_TRUE(stage.HasChild(race.GetStarTransform(), race.GetStarfield()));
    EXPECT_TRUE(stage.HasChild(race.GetStarTransform(), race.GetPickupEffect()));
    EXPECT_TRUE(stage.HasChild(player.m_Ship, race.GetPerfectEffect()));
    EXPECT_EQ(race.GetStarTransform()->m_Enabled, 1);
    EXPECT_EQ(race.GetCamera(), player.m_ChaseCamera.Get());
    EXPECT_EQ(race.GetFog()->m_Density, Fixed::FromRaw(9830));
    EXPECT_EQ(race.GetFog()->m_Start, Fixed(50));
    EXPECT_EQ(race.GetFog()->m_End, Fixed(250));
    EXPECT_EQ(race.GetStarfield()->GetPrimitiveCount(), 200);
    // The HUD's bars and frame, and the three read-outs' places (the
    // difference to the best run hidden without one).
    EXPECT_EQ(race.GetPlayHud()->GetNumChildren(), 3 + Race::EnergyLevels + 1);
    EXPECT_EQ(race.GetDifferenceText()->GetParentTransform()->GetTranslation(),
              Vector3T<Fixed>(Fixed(-152), Fixed(80), Fixed(0)));
    EXPECT_EQ(race.GetDifferenceText()->m_Enabled, 0);
    EXPECT_EQ(race.GetScoreText()->GetParentTransform()->GetTranslation(),
              Vector3T<Fixed>(Fixed(-152), Fixed(111), Fixed(0)));
    EXPECT_EQ(race.GetTimeText()->GetParentTransform()->GetTranslation(),
              Vector3T<Fixed>(Fixed(152), Fixed(111), Fixed(0)));
    EXPECT_EQ(race.GetEnergyBar(5)->GetImagePart(),
              Vector4T<Fixed>(Fixed::FromRaw(34944), Fixed::FromRaw(14336), Fixed::FromRaw(65408),
                              Fixed::FromRaw(21504)));

    race.Leave();
    EXPECT_EQ(race.GetTrack()->GetHighway(), nullptr);
    EXPECT_EQ(race.GetTrack()->GetLanes(), nullptr);
    EXPECT_EQ(player.m_Ship->GetParent(), nullptr);
    EXPECT_EQ(player.m_CameraRig->GetParent(), nullptr);
    EXPECT_EQ(race.GetStarTransform()->m_Enabled, 0);
    EXPECT_EQ(root->GetNumChildren(), 2); // the scene transform and the interface
    race.Leave();
}

TEST_F(RaceTestCase, ASecondRaceReusesTheHudTheEffectsAndTheShip)
{
    RaceRun run;
    Race& race = run.GetRace();
    ASSERT_TRUE(run.Enter(m_Song));
    for (int i = 0; i < 120; ++i)
        run.Frame(i % 40 == 0 ? Right : 0);
    race.ApplyPickup(FirstObstacle(*race.GetTrack()->GetLanes(), true));
    ASSERT_GT(race.GetScore(), 0);
    Group* hud = race.GetPlayHud();
    TextGeometry* score = race.GetScoreText();
    ImageGeometry* fade = race.GetFade();
    Starfield* stars = race.GetStarfield();
    PerfectEffect* burst = race.GetPerfectEffect();
    LookTransform* ship = race.GetPlayer()->m_Ship;
    // Held, so that its block cannot be reused for the next road (a 32-bit
    // heap hands the same address out again).
    Ptr<HighwayGeometry> firstRoad = race.GetTrack()->GetHighway();
    int const hudChildren = run.GetStage().GetInterface().m_HudGroup->GetNumChildren();
    race.Leave();

    std::string const other = WriteWavyTrack(m_Dir.File("other.ogg"), 20);
    ASSERT_TRUE(run.Enter(other));
    EXPECT_EQ(race.GetPlayHud(), hud);
    EXPECT_EQ(race.GetScoreText(), score);
    EXPECT_EQ(race.GetFade(), fade);
    EXPECT_EQ(race.GetStarfield(), stars);
    EXPECT_EQ(race.GetPerfectEffect(), burst);
    EXPECT_EQ(race.GetPlayer()->m_Ship.Get(), ship);
    EXPECT_NE(race.GetTrack()->GetHighway(), firstRoad.Get());
    EXPECT_EQ(run.GetStage().GetInterface().m_HudGroup->GetNumChildren(), hudChildren);
    // A new race: new score, lane and clock.
    EXPECT_EQ(race.GetScore(), 0);
    EXPECT_EQ(race.GetScoreText()->GetText(), "00000");
    EXPECT_EQ(race.GetLane(), 0);
    EXPECT_EQ(race.GetPlayer()->m_Offset, Fixed(0));
    EXPECT_LT(race.GetSongDuration(), Fixed(21));
    race.Leave();
}

struct EnterFailure
{
    char const* m_Name;
    char const* m_Missing; // data file left out, or null
    bool m_NoTrack;        // no track file at all
    std::vector<char const*> m_Lines;
};

void PrintTo(EnterFailure const& c, std::ostream* out)
{
    *out << c.m_Name;
}

class EnterFailureTest : public RaceTestCase, public ::testing::WithParamInterface<EnterFailure>
{
};

TEST_P(EnterFailureTest, IsLoggedAndLeavesNothingInTheScene)
{
    EnterFailure const& c = GetParam();
    DataFolder run(c.m_Missing ? std::vector<std::string>{c.m_Missing} : std::vector<std::string>{});
    std::string const song = c.m_NoTrack ? m_Dir.File("missing.ogg") : m_Song;

    TestSupport::WorkingDir inRun(run.Path());
    TestSupport::LogCapture log;
    RaceRun race;
    EXPECT_FALSE(race.Enter(song));
    for (char const* line : c.m_Lines)
    {
        std::string const expected =
            std::string(line) == "open" ? "[E] AudioTrack failed to open " + song + ".trk" : line;
        EXPECT_TRUE(log.HasLine(expected)) << expected << "\n" << log.Text();
    }
    race.GetRace().Leave();
    // Only the scene transform and the interface remain under the root.
    EXPECT_EQ(race.GetStage().GetRoot()->GetNumChildren(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, EnterFailureTest,
    ::testing::Values(
        EnterFailure{"no track file", nullptr, true, {"open", "[E] AudioTrack::Init: InitHighway failed."}},
        EnterFailure{"no capsule scene",
                     "capsule01.vsd",
                     false,
                     {"[E] AudioTrack::InitLanes: Obstacle loading failed.",
                      "[E] AudioTrack::Init: InitLanes failed."}},
        EnterFailure{
            "no ship scene", "glider01.vsd", false, {"[E] Player::Init: the ship could not be loaded."}}),
    [](::testing::TestParamInfo<EnterFailure> const& param) { return "Case" + std::to_string(param.index); });

TEST_F(RaceTestCase, WithoutTheStarAndFadeImagesTheRaceStillRuns)
{
    DataFolder data({"stars01.png", "pixel.png"});
    TestSupport::WorkingDir inData(data.Path());
    RaceRun run;
    ASSERT_TRUE(run.Enter(m_Song));
    Race& race = run.GetRace();
    EXPECT_EQ(race.GetStarfield()->GetShader(), nullptr);
    EXPECT_EQ(race.GetFade()->GetShader(), nullptr);
    race.SetStreak(race.GetPerfectPicks() - 1);
    race.ApplyPickup(FirstObstacle(*race.GetTrack()->GetLanes(), true));
    EXPECT_EQ(race.GetPerfectEffect()->m_Enabled, 1);
    for (int i = 0; i < 30; ++i)
        run.Frame(i == 10 ? Menu : 0);
    EXPECT_TRUE(race.IsFinished());
    EXPECT_EQ(race.GetFade()->m_Enabled, 1);
    race.Leave();
}
