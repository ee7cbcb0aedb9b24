// Pins a whole race: a synthesised song is analysed into its track file and
// raced headless with the button script fixtures/race.replay and a clock of
// exactly 1/60 s per frame. Per second of song time the fixture holds the
// score, energy, streak, lane, capsules and mines touched and hashes of the
// ship's, the camera rig's and the stars' places (16.16 words), so any change
// in the rules, the order of the random draws or the rounding shows. See
// fixtures/README.md for the command that writes the file again.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "SongTrack.h"
#include "host/engine/ButtonScript.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
// 64-bit FNV-1a over 32-bit words, least significant byte first.
struct Hash
{
    std::uint64_t m_Value = 14695981039346656037ull;
    void Add(U32 word)
    {
        for (int i = 0; i < 4; ++i)
        {
            m_Value ^= (word >> (8 * i)) & 0xFFu;
            m_Value *= 1099511628211ull;
        }
    }
    void Add(Fixed f) { Add(static_cast<U32>(f.GetRaw())); }
    void Add(Vector3T<Fixed> const& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(Matrix4T<Fixed> const& m)
    {
        for (int i = 0; i < 16; ++i)
            Add(m[i]);
    }
    std::string Text() const
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%016" PRIx64, m_Value);
        return buffer;
    }
};

std::string FixtureDir()
{
    return TestSupport::SourceDir() + "/tests/Race/fixtures/";
}

// The button word of every frame of the script.
std::vector<U32> ReadScript(std::string const& path)
{
    std::vector<U32> frames;
    std::vector<std::string> const lines = TestSupport::ReadLines(path);
    EXPECT_FALSE(lines.empty()) << "missing " << path;
    for (std::string const& line : lines)
    {
        U32 word = 0, count = 0;
        std::string error;
        EXPECT_TRUE(ButtonScript::ParseLine(line, word, count, error)) << line << ": " << error;
        frames.insert(frames.end(), count, word);
    }
    return frames;
}

// The header of the fixture for a song of the given format.
std::string Header(char const* format)
{
    return std::string(
               "# Whole-race regression fixture: the synthesiser's piece (30 s, 44.1 kHz stereo, tempo 120,\n"
               "# seed 7, quality 0.5") +
           format +
           ") analysed and raced with race.replay at exactly 60 frames a second.\n"
           "# Regenerate (from the build folder's run directory):\n"
           "#   VELMORA_REGENERATE_FIXTURES=1 ./test_Race --gtest_filter='RaceRegression.*'\n";
}

// Races the song and describes it, second by second.
std::string RaceSummary(std::string const& song, std::vector<U32> const& script)
{
    std::ostringstream out;
    std::vector<unsigned char> const track = TestSupport::ReadBytes(song + ".trk");
    Hash file;
    for (std::size_t i = 0; i + 4 <= track.size(); i += 4)
        file.Add(static_cast<U32>(track[i] | (track[i + 1] << 8) | (track[i + 2] << 16) |
                                  (U32(track[i + 3]) << 24)));
    out << "trackfile bytes " << track.size() << " fnv " << file.Text() << "\n";

    RaceRun run;
    if (!run.Enter(song))
        return out.str() + "race could not be entered\n";
    Race& race = run.GetRace();
    LaneGroup const& lanes = *race.GetTrack()->GetLanes();
    out << "duration " << race.GetSongDuration().GetRaw() << " capsules " << lanes.GetGoodCount() << " mines "
        << lanes.GetBadCount() << " perfectpicks " << race.GetPerfectPicks() << "\n";

    Player const& player = *race.GetPlayer();
    Hash ship, camera, stars;
    int second = 0;
    int bursts = 0;
    long frame = 0;
    bool over = false;
    long const longest = static_cast<long>(race.GetSongDuration().ToInt() + 3) * 60;
    while (!over && frame < longest)
    {
        U32 const buttons =
            static_cast<std::size_t>(frame) < script.size() ? script[static_cast<std::size_t>(frame)] : 0;
        PerfectEffect const& burst = *race.GetPerfectEffect();
        bool const wasShown = burst.m_Enabled != 0;
        Fixed const elapsed = burst.GetElapsed();
        over = run.Frame(buttons);
        ++frame;
        // A trigger shows the burst or starts it again.
        bursts += burst.m_Enabled != 0 && (!wasShown || burst.GetElapsed() < elapsed);
        ship.Add(player.m_Ship->GetWorldMatrix());
        camera.Add(player.m_CameraRig->GetWorldMatrix());
        for (Starfield::Star const& star : race.GetStarfield()->GetStars())
            stars.Add(star.m_Position);
        int const now = race.GetSongTime().ToInt();
        if (now != second || over)
        {
            second = now;
            out << "second " << now << " frame " << frame << " score " << race.GetScore() << " energy "
                << race.GetEnergy() << " streak " << race.GetStreak() << " lane " << race.GetLane()
                << " capsules " << race.GetCapsulesCollected() << " mines " << race.GetMinesHit()
                << " bursts " << bursts << " offset " << player.m_Offset.GetRaw() << " bank "
                << player.m_Bank.GetRaw() << " speed " << player.m_Speed.GetRaw() << " ship " << ship.Text()
                << " camera " << camera.Text() << " stars " << stars.Text() << "\n";
        }
    }
    out << "end frame " << frame << " over " << over << " time " << race.GetSongTime().GetRaw() << " score "
        << race.GetScore() << " text " << race.GetScoreText()->GetText() << " "
        << race.GetTimeText()->GetText() << "\n";
    race.Leave();
    return out.str();
}
} // namespace

class RaceRegression : public RaceTestBase
{
protected:
    // Writes the song under 'name' (its ending picks the format), analyses and
    // races it, and compares the summary with the fixture (or writes it).
    void CheckFixture(std::string const& name, char const* format, std::string const& fixtureName)
    {
        TestSupport::TempDir dir("sonavex-race-regression");
        std::string const song = dir.File(name);
        ASSERT_FALSE(TrackTest::MakeTrackFile(song, TrackTest::PieceSong(30, 7)).empty());
        std::vector<U32> const script = ReadScript(FixtureDir() + "race.replay");
        std::string summary;
        {
            // The race's own log is not part of the fixture.
            TestSupport::LogCapture quiet;
            summary = Header(format) + RaceSummary(song, script);
        }

        std::string const fixture = FixtureDir() + fixtureName;
        char const* regenerate = std::getenv("VELMORA_REGENERATE_FIXTURES");
        if (regenerate && std::strcmp(regenerate, "1") == 0)
        {
            ASSERT_TRUE(TestSupport::WriteText(fixture, summary)) << fixture;
            std::printf("Wrote %s\n", fixture.c_str());
            return;
        }
        std::string const expected = TestSupport::ReadText(fixture);
        ASSERT_FALSE(expected.empty()) << "missing fixture " << fixture;
        EXPECT_TRUE(TestSupport::SameLines(expected, summary)) << fixture;
    }
};

TEST_F(RaceRegression, WholeRaceMatchesTheFixture)
{
    CheckFixture("piece.ogg", "", "race_regression.txt");
}

// The same piece as MP3 (LAME, variable rate; analysed from libmad's samples,
// the encoder's delay and the header frame included) and as FLAC (lossless: the
// synthesiser's 16-bit samples).
TEST_F(RaceRegression, Mp3AndFlacRacesMatchTheirFixtures)
{
    CheckFixture("piece.mp3", ", as MP3", "race_regression_mp3.txt");
    CheckFixture("piece.flac", ", as FLAC", "race_regression_flac.txt");
}
