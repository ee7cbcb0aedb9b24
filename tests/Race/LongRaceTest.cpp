// Whole races on roads longer than the 16.16 range reaches: a loud
// synthesised song of 15 minutes and a track file of the most records the
// format holds. The world's origin follows the ship; every frame the ship, the
// camera and the obstacles near the ship must lie where the whole road, taken
// in 64-bit integers, puts them, moved by that origin.
//
// The races step coarser than the game's 60 frames a second (the checks are
// of places, not of the player's timing) so that they stay a few seconds long;
// the ARM build, whose tests run under emulation, steps coarser still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "SongTrack.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
#if defined(__arm__)
int const SongFramesPerSecond = 2;
int const LimitFramesPerSecond = 1;
#else
int const SongFramesPerSecond = 8;
int const LimitFramesPerSecond = 3;
#endif

// A point in 16.16 units without a range limit.
struct Wide
{
    I64 x = 0, y = 0, z = 0;
    bool operator==(Wide const& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(Wide const& b) const { return !(*this == b); }
};

Wide Widen(Vector3T<Fixed> const& v, Vector3T<I32> const& origin)
{
    Wide w;
    w.x = v.x.GetRaw() + static_cast<I64>(origin.x) * 65536;
    w.y = v.y.GetRaw() + static_cast<I64>(origin.y) * 65536;
    w.z = v.z.GetRaw() + static_cast<I64>(origin.z) * 65536;
    return w;
}

std::ostream& operator<<(std::ostream& out, Wide const& w)
{
    return out << "(" << static_cast<double>(w.x) / 65536.0 << ", " << static_cast<double>(w.y) / 65536.0
               << ", " << static_cast<double>(w.z) / 65536.0 << ")";
}

bool InRange(Vector3T<Fixed> const& v, float limit)
{
    return std::fabs(v.x.ToFloat()) < limit && std::fabs(v.y.ToFloat()) < limit &&
           std::fabs(v.z.ToFloat()) < limit;
}

// What a whole race showed.
struct Outcome
{
    long m_Frames = 0;
    int m_Moves = 0; // of the world's origin
    int m_ObstaclesChecked = 0;
    bool m_Over = false;
};

// Races the song to its end with a lane change now and then, checking every frame.
Outcome RaceAndCheck(std::string const& song, int framesPerSecond)
{
    Outcome out;
    RaceRun run(framesPerSecond);
    if (!run.Enter(song))
    {
        ADD_FAILURE() << "the race could not be entered";
        return out;
    }
    Race& race = run.GetRace();
    HighwayGeometry const& road = *race.GetTrack()->GetHighway();
    LaneGroup const& lanes = *race.GetTrack()->GetLanes();
    EXPECT_TRUE(road.IsBeyondRange()) << "the road must leave the 16.16 range for this test";

    // Every obstacle's place on the whole road, as the lanes built it.
    std::vector<std::vector<Wide>> placed(lanes.GetObstacles().size());
    for (std::size_t s = 0; s < placed.size(); ++s)
        for (Ptr<LookTransform> const& o : lanes.GetObstacles()[s])
            placed[s].push_back(Widen(o->GetTranslation(), lanes.GetSecondOrigins()[s]));

    Player const& player = *race.GetPlayer();
    Vector3T<I32> origin = road.GetOrigin();
    long const longest = static_cast<long>(race.GetSongDuration().ToInt() + 4) * framesPerSecond;
    U32 const lanesToTake[4] = {Right, Right, Left, Left};
    int failures = 0;
    while (!out.m_Over && out.m_Frames < longest && failures < 5)
    {
        U32 const buttons = out.m_Frames % (3 * framesPerSecond) == 0
                                ? lanesToTake[(out.m_Frames / (3 * framesPerSecond)) % 4]
                                : 0;
        out.m_Over = run.Frame(buttons);
        ++out.m_Frames;
        Fixed const t = race.GetSongTime();
        if (road.GetOrigin() != origin)
        {
            ++out.m_Moves;
            origin = road.GetOrigin();
        }
        Vector3T<Fixed> c, s, u, v, c1, s1, u1, v1;
        if (out.m_Over || !road.Eval(t + Fixed::FromRaw(0x4000), c1, s1, u1, v1))
            continue;

        // The ship on the whole road: its surface point moved sideways by the ship's offset.
        Vector3T<I32> const stretch = road.GetStretchOriginAt(t);
        EXPECT_TRUE(road.EvalFrom(stretch, t, c, s, u, v));
        Wide const ship = Widen(s + v * player.m_Offset, stretch);
        Wide const placedShip = Widen(player.m_Ship->GetTranslation(), origin);
        if (placedShip != ship)
        {
            ADD_FAILURE() << "frame " << out.m_Frames << " at " << t.ToFloat() << " s: ship at " << placedShip
                          << ", the whole road puts it at " << ship;
            ++failures;
        }
        // Everything placed stays well inside the range.
        if (!InRange(player.m_Ship->GetTranslation(), 30000.0f) ||
            !InRange(player.m_CameraRig->GetTranslation(), 30000.0f) ||
            !InRange(race.GetStarTransform()->GetTranslation(), 30000.0f))
        {
            ADD_FAILURE() << "frame " << out.m_Frames << ": placed beyond 30000 units from the origin";
            ++failures;
        }
        // On the ribbon as drawn: between the edge vertices of the samples around the ship.
        {
            auto const& vertices = road.m_Data->m_Vertices;
            std::size_t const n = road.GetCenterPoints().size();
            std::size_t const i = static_cast<std::size_t>(
                std::min<I64>(static_cast<I64>(n) - 1, static_cast<I64>(t.GetRaw()) *
                                                           static_cast<I64>(road.GetTimes().size()) /
                                                           road.GetDuration().GetRaw()));
            Vector3T<float> const middle = (vertices[2 * i] + vertices[2 * i + 1]) * 0.5f;
            Vector3T<Fixed> const at = player.m_Ship->GetTranslation();
            float const dx = at.x.ToFloat() - middle.x, dy = at.y.ToFloat() - middle.y,
                        dz = at.z.ToFloat() - middle.z;
            // Within the sideways offset (at most 7) and a step (at most 10) of the ribbon's middle.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > 7.0f + 10.5f)
            {
                ADD_FAILURE() << "frame " << out.m_Frames << " at " << t.ToFloat() << " s: the ship is "
                              << std::sqrt(dx * dx + dy * dy + dz * dz) << " units from the ribbon";
                ++failures;
            }
        }
        // The obstacles of this second and the next three where the lanes built
        // them (collected ones have left the lists).
        int const second = t.ToInt();
        for (int k = second; k <= second + 3 && static_cast<std::size_t>(k) < placed.size(); ++k)
        {
            std::vector<Wide> const& built = placed[static_cast<std::size_t>(k)];
            for (Ptr<LookTransform> const& o : lanes.GetObstacles()[static_cast<std::size_t>(k)])
            {
                Wide const now = Widen(o->GetTranslation(), origin);
                bool found = false;
                for (Wide const& w : built)
                    found = found || w == now;
                ++out.m_ObstaclesChecked;
                if (!found)
                {
                    ADD_FAILURE() << "frame " << out.m_Frames << ": an obstacle of second " << k << " at "
                                  << now << " is not where the lanes built it";
                    ++failures;
                }
            }
        }
    }
    race.Leave();
    return out;
}
} // namespace

class LongRace : public RaceTestBase
{
};

TEST_F(LongRace, ALoudSongOfFifteenMinutesRacesOnTheWholeRoad)
{
    TestSupport::TempDir dir("sonavex-long-race");
    std::string const song = dir.File("loud.ogg");
    // Mono at 8 kHz keeps the synthesis and the analysis cheap. Kick and a
    // bright bass at full level in every section, fast: the low band stays
    // high and the road runs downhill in long steps, some 40,000 units.
    SongSynth::SongSpec spec = TrackTest::PieceSong(900, 3);
    spec.m_SampleRate = 8000;
    spec.m_Channels = 1;
    spec.m_Frames = 8000L * 900;
    spec.m_Tempo = 300.0;
    spec.m_Quality = 0.0f;
    spec.m_DrumsAndBass = 1.0;
    {
        TestSupport::LogCapture quiet;
        ASSERT_FALSE(TrackTest::MakeTrackFile(song, spec).empty());
    }
    Outcome out;
    {
        TestSupport::LogCapture quiet;
        out = RaceAndCheck(song, SongFramesPerSecond);
    }
    EXPECT_TRUE(out.m_Over);
    EXPECT_GT(out.m_Moves, 0);
    EXPECT_GT(out.m_ObstaclesChecked, 0);
}

TEST_F(LongRace, ATrackOfTheMostRecordsTheFormatHoldsRacesOnTheWholeRoad)
{
    TestSupport::TempDir dir("sonavex-long-race");
    std::string const song = dir.File("limit.ogg");
    // 32,767 records a second apart by eighths (68 minutes), with the bass
    // loud enough to carry the road some 200,000 units.
    int const count = 32767;
    std::vector<TrackRecord> records;
    records.reserve(count);
    for (int i = 1; i <= count; ++i)
    {
        float const t = static_cast<float>(i) * 0.125f;
        records.push_back(TrackRecord{170.0f + 30.0f * std::sin(t * 3.4f),
                                      70.0f + 50.0f * std::sin(t * 5.0f + 1.0f),
                                      40.0f + 30.0f * std::sin(t * 8.2f + 2.0f), t});
    }
    ASSERT_TRUE(TestSupport::WriteBytes(song + ".trk", TrackBytes(1, count, records)));
    Outcome out;
    {
        TestSupport::LogCapture quiet;
        out = RaceAndCheck(song, LimitFramesPerSecond);
    }
    EXPECT_TRUE(out.m_Over);
    EXPECT_GT(out.m_Moves, 5);
    EXPECT_GT(out.m_ObstaclesChecked, 0);
}
