// The sound effects as the audio player sees them: which file is loaded on
// which mixer channel, which source starts for each pickup, mine and bonus of
// a race, and what a missing file or the off switch leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Race/SoundEffects.h"
#include "RaceTestSupport.h"
#include "Velmora/App/AudioPlayer.h"
#include "tests/Support/RecordingAudioPlayer.h"

namespace RaceTest
{
namespace
{
using Velmora::AudioPlayer;
using Velmora::AudioSource;
using Velmora::Ptr;

using RecordingPlayer = TestSupport::RecordingAudioPlayer;

// Each test gets a fresh recording player in SetUp. The player records each load (file and
// channel) and each start (file, channel and loop count), so what one test records never reaches
// the next.
class SoundEffectsTest : public RaceTestBase
{
protected:
    void SetUp() override
    {
        RaceTestBase::SetUp();
        m_Player = Velmora::NewObject<RecordingPlayer>();
    }
    // The data set's folder of the run folder the tests start in.
    std::string const m_Folder = "./Data/Sounds/";
    Ptr<RecordingPlayer> m_Player;
};

// Rows are compared by index, so Load must ask the player for the files in exactly this order. The
// final check fails on any warning logged during the load.
TEST_F(SoundEffectsTest, EachEffectIsLoadedOnTheChannelOfItsKind)
{
    struct Row
    {
        char const* m_File;
        int m_Channel;
    } const rows[] = {
        {"mine.wav", SoundEffects::HitChannel},        {"shield.wav", SoundEffects::HitChannel},
        {"perfect.wav", SoundEffects::PerfectChannel}, {"move.wav", SoundEffects::MenuChannel},
        {"confirm.wav", SoundEffects::MenuChannel},    {"back.wav", SoundEffects::MenuChannel},
        {"pickup0.wav", SoundEffects::PickupChannel},  {"pickup1.wav", SoundEffects::PickupChannel},
        {"pickup2.wav", SoundEffects::PickupChannel},  {"pickup3.wav", SoundEffects::PickupChannel},
        {"pickup4.wav", SoundEffects::PickupChannel},  {"pickup5.wav", SoundEffects::PickupChannel},
        {"pickup6.wav", SoundEffects::PickupChannel},  {"pickup7.wav", SoundEffects::PickupChannel},
    };
    TestSupport::LogCapture log;
    Ptr<SoundEffects> sounds = SoundEffects::Create();
    // The third argument true turns the effects on. The switched-off test below passes false and
    // gets no loads at all.
    sounds->Load(m_Player, m_Folder, true);
    // This is an ASSERT and not an EXPECT because a shorter m_Loads would make the indexed loop
    // below read past its end.
    ASSERT_EQ(m_Player->m_Loads.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].m_File);
        EXPECT_EQ(m_Player->m_Loads[i].m_File, rows[i].m_File);
        EXPECT_EQ(m_Player->m_Loads[i].m_Channel, rows[i].m_Channel);
    }
    // Four channels, none of them another kind's.
    EXPECT_EQ(log.Text().find("[W]"), std::string::npos) << log.Text();
}

// Streak n gives Pickup0 + n - 1, capped at Pickup0 + 7 from a streak of 8 upward. Zero and
// negative streaks give Pickup0: for example 3 gives Pickup0 + 2, 40 gives Pickup0 + 7 and -3
// gives Pickup0.
TEST_F(SoundEffectsTest, ThePickupClimbsTheScaleWithTheStreakAndStaysOnTop)
{
    int const streaks[] = {1, 2, 3, 7, 8, 9, 40, 0, -3};
    SoundEffects::Effect const expected[] = {
        SoundEffects::Pickup0,
        static_cast<SoundEffects::Effect>(SoundEffects::Pickup0 + 1),
        static_cast<SoundEffects::Effect>(SoundEffects::Pickup0 + 2),
        static_cast<SoundEffects::Effect>(SoundEffects::Pickup0 + 6),
        static_cast<SoundEffects::Effect>(SoundEffects::Pickup0 + 7),
        static_cast<SoundEffects::Effect>(SoundEffects::Pickup0 + 7),
        static_cast<SoundEffects::Effect>(SoundEffects::Pickup0 + 7),
        SoundEffects::Pickup0,
        SoundEffects::Pickup0,
    };
    for (std::size_t i = 0; i < std::size(streaks); ++i)
        EXPECT_EQ(SoundEffects::PickupFor(streaks[i]), expected[i]) << "streak " << streaks[i];
}

// A race's pickups and mines, each with the sources it starts: the pickup's
// note climbs with the streak and starts again from the bottom after a mine;
// a mine on a full bar is the shield's sound; the fifth capsule in a row also
// plays the bonus.
TEST_F(SoundEffectsTest, ARaceStartsTheSourceOfEachPickupAndMine)
{
    struct Case
    {
        char const* m_Name;
        int m_Energy;          // before
        char const* m_Pickups; // C: a capsule, M: a mine
        // The list is compared in order with StartedFiles(), so an extra, missing or swapped sound
        // fails the case. In the fourth case, energy 4 plus one capsule is taken to be the full
        // bar of the third case: the first mine plays the shield and the second plays the mine.
        std::vector<std::string> m_Started;
    } const cases[] = {
        {"a streak climbs", 0, "CCC", {"pickup0.wav", "pickup1.wav", "pickup2.wav"}},
        {"a mine breaks the streak", 0, "CCMC", {"pickup0.wav", "pickup1.wav", "mine.wav", "pickup0.wav"}},
        {"a full shield absorbs", 5, "M", {"shield.wav"}},
        {"the shield only while full", 4, "CMM", {"pickup0.wav", "shield.wav", "mine.wav"}},
        {"the bonus with the fifth capsule",
         0,
         "CCCCCC",
         {"pickup0.wav", "pickup1.wav", "pickup2.wav", "pickup3.wav", "pickup4.wav", "perfect.wav",
          "pickup5.wav"}},
    };
    // One track file is shared by all the cases, but each case builds its own effects and its own
    // race.
    TestSupport::TempDir dir("sonavex-sounds");
    std::string const song = WriteWavyTrack(dir.File("wavy.ogg"), 40);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Ptr<SoundEffects> sounds = SoundEffects::Create();
        sounds->Load(m_Player, m_Folder, true);
        // Loading goes on the same player in every case, so m_Loads keeps growing. Only m_Started
        // is cleared, so that just this race's starts are compared.
        m_Player->m_Started.clear();
        RaceRun run;
        run.GetStage().SetSounds(sounds);
        ASSERT_TRUE(run.Enter(song));
        Race& race = run.GetRace();
        Velmora::LaneGroup const& lanes = *race.GetTrack()->GetLanes();
        Velmora::LookTransform* capsule = FirstObstacle(lanes, true);
        Velmora::LookTransform* mine = FirstObstacle(lanes, false);
        ASSERT_TRUE(capsule && mine);
        // Energy and the perfect-pick count are set after Enter, so whatever Enter sets cannot
        // override them.
        race.SetEnergy(c.m_Energy);
        race.SetPerfectPicks(5);
        EXPECT_TRUE(m_Player->m_Started.empty()) << "entering the race plays nothing";
        // The string is walked up to its terminating null. 'C' applies the capsule and any other
        // character applies the mine, and the same two obstacles are reused each time.
        for (char const* p = c.m_Pickups; *p; ++p)
            race.ApplyPickup(*p == 'C' ? capsule : mine);
        EXPECT_EQ(m_Player->StartedFiles(), c.m_Started);
        // Each plays once, never looping, on the channel it was loaded for.
        for (RecordingPlayer::Start const& started : m_Player->m_Started)
        {
            EXPECT_EQ(started.m_Loops, 0);
            // The expected channel comes from the file name. Names starting with "pickup" use
            // PickupChannel, "perfect.wav" uses PerfectChannel, and everything else (mine, shield)
            // uses HitChannel, which matches the first test's table.
            EXPECT_EQ(started.m_Channel, started.m_File.compare(0, 6, "pickup") == 0
                                             ? SoundEffects::PickupChannel
                                         : started.m_File == "perfect.wav" ? SoundEffects::PerfectChannel
                                                                           : SoundEffects::HitChannel);
        }
    }
}

TEST_F(SoundEffectsTest, AMissingFileCostsOneWarningAndSilence)
{
    TestSupport::TempDir dir("sonavex-sounds");
    // The folder ends in a slash like m_Folder, because the expected warning joins the folder and
    // the file name directly.
    std::string const folder = dir.Path() + "/";
    // Every file but the mine's.
    for (int i = 0; i < SoundEffects::EffectCount; ++i)
    {
        std::string const name = SoundEffects::GetFileName(static_cast<SoundEffects::Effect>(i));
        if (name != "mine.wav")
            TestSupport::WriteText(folder + name, "RIFF");
    }
    TestSupport::LogCapture log;
    Ptr<SoundEffects> sounds = SoundEffects::Create();
    sounds->Load(m_Player, folder, true);
    // One load is expected per file present: EffectCount - 1 loads, because only the mine's file
    // is absent.
    EXPECT_EQ(m_Player->m_Loads.size(), static_cast<std::size_t>(SoundEffects::EffectCount - 1));
    EXPECT_FALSE(sounds->IsLoaded(SoundEffects::Mine));
    EXPECT_TRUE(sounds->IsLoaded(SoundEffects::Shield));
    std::vector<std::string> warnings;
    // Both warnings and errors are gathered, so an error in place of the expected warning, or any
    // extra line, fails the comparison.
    for (std::string const& line : log.Lines())
        if (line.compare(0, 3, "[W]") == 0 || line.compare(0, 3, "[E]") == 0)
            warnings.push_back(line);
    EXPECT_EQ(warnings,
              std::vector<std::string>{"[W] Sound effect " + folder + "mine.wav missing: it stays silent."});
    // Playing the unloaded effect must start nothing, while the loaded shield still starts.
    sounds->Play(SoundEffects::Mine);
    sounds->Play(SoundEffects::Shield);
    EXPECT_EQ(m_Player->StartedFiles(), std::vector<std::string>{"shield.wav"});
}

TEST_F(SoundEffectsTest, SwitchedOffNothingIsLoadedOrPlayed)
{
    {
        TestSupport::EnvSetting off(SoundEffects::SwitchVariable, "0");
        EXPECT_FALSE(SoundEffects::AreEnabledByEnvironment());
    }
    {
        TestSupport::EnvSetting on(SoundEffects::SwitchVariable, "1");
        EXPECT_TRUE(SoundEffects::AreEnabledByEnvironment());
    }
    {
        // nullptr leaves the variable unset, and an unset switch counts as on.
        TestSupport::EnvSetting unset(SoundEffects::SwitchVariable, nullptr);
        EXPECT_TRUE(SoundEffects::AreEnabledByEnvironment());
    }
    Ptr<SoundEffects> sounds = SoundEffects::Create();
    // The flag false is passed whatever the environment is at this point. With it, neither loading
    // nor playing any effect may reach the player.
    sounds->Load(m_Player, m_Folder, false);
    for (int i = 0; i < SoundEffects::EffectCount; ++i)
        sounds->Play(static_cast<SoundEffects::Effect>(i));
    EXPECT_TRUE(m_Player->m_Loads.empty());
    EXPECT_TRUE(m_Player->m_Started.empty());
}
} // namespace
} // namespace RaceTest
