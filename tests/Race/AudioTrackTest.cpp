// Track assembly: the course from a track file, its shaders and obstacle
// prototypes kept from race to race, and every way the course can fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Race/AudioTrack.h"
#include "RaceTestSupport.h"
#include "Velmora/Import/ExportVSD.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/SearchTree.h"

using namespace RaceTest;
using namespace Velmora;

namespace
{
// Fixture: every test gets its own temporary directory for the song and track files it writes, on
// top of what RaceTestBase sets up.
class AudioTrackTest : public RaceTestBase
{
protected:
    TestSupport::TempDir m_Dir{"sonavex-track"};
};

// Returns the first PolygonGeometry that SearchTreeType finds under scene, or nullptr when the
// tree holds none. The tests compare its m_Data with an obstacle instance's to show that instances
// share the prototype's polygon data.
PolygonGeometry* FirstGeometry(Transform* scene)
{
    Array<Ptr<PolygonGeometry>> geometries;
    SearchTreeType<PolygonGeometry>(scene, geometries);
    return geometries.empty() ? nullptr : geometries[0].Get();
}
} // namespace

TEST_F(AudioTrackTest, BuildsTheCourseAndHangsItIntoTheScene)
{
    // WriteWavyTrack returns the song path, and the track file Init reads is that path with ".trk"
    // appended; the 20 sets how long the generated course is.
    std::string const song = WriteWavyTrack(m_Dir.File("a.ogg"), 20);
    Ptr<Group> root = Group::Create();
    Ptr<AudioTrack> track = AudioTrack::Create();
    // The capture starts before Init so that every line Init logs can be looked up afterwards.
    TestSupport::LogCapture log;
    track->Init(song + ".trk", root);
    ASSERT_TRUE(track->IsValid());
    EXPECT_TRUE(log.HasLine("[D] AudioTrack::Init: constructing Highway."));
    EXPECT_TRUE(log.HasLine("[I] AudioTrack::Init succeeded."));

    // The highway first, then the lanes.
    ASSERT_EQ(root->GetNumChildren(), 2);
    // The order is part of the contract: the highway must be child 0 and the lanes child 1,
    // compared by pointer with what the track exposes.
    EXPECT_EQ(root->GetChild(0), track->GetHighway());
    EXPECT_EQ(root->GetChild(1), track->GetLanes());

    HighwayGeometry const& road = *track->GetHighway();
    // With 20 passed to WriteWavyTrack the road must hold 20*8+1 = 161 control points, so a count
    // that doesn't follow the track's length fails here.
    EXPECT_EQ(road.GetControlPoints().size(), 20u * 8u + 1u);
    EXPECT_EQ(road.GetShader(), track->GetHighwayShader());
    // Vertices and texture coordinates stay in graphics memory; the indices
    // move with the draw window.
    EXPECT_TRUE(road.IsStatic(PolygonGeometryData::StaticVertices));
    EXPECT_TRUE(road.IsStatic(PolygonGeometryData::StaticTexCoords0));
    EXPECT_FALSE(road.IsStatic(PolygonGeometryData::StaticIndices));

    Shader const& highway = *track->GetHighwayShader();
    EXPECT_EQ(highway.GetName(), "HighwayShader");
    EXPECT_FALSE(highway.GetCullingEnabled());
    EXPECT_EQ(highway.GetBlendMode(), Shader::BlendOpaque);
    // Both obstacle shaders sit on layer 9; only their names tell them apart.
    EXPECT_EQ(track->GetActiveShader()->GetName(), "ActiveObstacleShader");
    EXPECT_EQ(track->GetActiveShader()->GetLayer(), 9);
    EXPECT_EQ(track->GetInactiveShader()->GetName(), "InactiveObstacleShader");
    EXPECT_EQ(track->GetInactiveShader()->GetLayer(), 9);

    LaneGroup const& lanes = *track->GetLanes();
    // The lane group must be wired to the very objects the track hands out, not to copies, so
    // these are pointer comparisons.
    EXPECT_EQ(lanes.GetHighway(), track->GetHighway());
    EXPECT_EQ(lanes.GetActiveShader(), track->GetActiveShader());
    EXPECT_EQ(lanes.GetInactiveShader(), track->GetInactiveShader());
    // The wavy track must yield at least one obstacle of each kind, or FirstObstacle below would
    // have nothing to find.
    EXPECT_GT(lanes.GetGoodCount(), 0);
    EXPECT_GT(lanes.GetBadCount(), 0);
    // Capsules share the capsule scene's polygon data, mines the mine's.
    LookTransform* capsule = FirstObstacle(lanes, true);
    LookTransform* mine = FirstObstacle(lanes, false);
    ASSERT_TRUE(capsule && mine);
    // Equal m_Data pointers show the instance reuses the prototype's polygon data; the same check
    // is repeated for the mine.
    EXPECT_EQ(capsule->GetChild(0)->Cast<PolygonGeometry>()->m_Data,
              FirstGeometry(track->GetGoodObstacle())->m_Data);
    EXPECT_EQ(mine->GetChild(0)->Cast<PolygonGeometry>()->m_Data,
              FirstGeometry(track->GetBadObstacle())->m_Data);

    // Exit must leave the track invalid and take both children back out of root.
    track->Exit();
    EXPECT_FALSE(track->IsValid());
    EXPECT_EQ(root->GetNumChildren(), 0);
}

TEST_F(AudioTrackTest, TwoRacesInARowShareShadersAndPrototypes)
{
    // The two tracks differ in length (20 and 30), so a longer highway duration after the second
    // Init shows the road was really rebuilt rather than kept.
    std::string const first = WriteWavyTrack(m_Dir.File("first.ogg"), 20);
    std::string const second = WriteWavyTrack(m_Dir.File("second.ogg"), 30);
    Ptr<Group> root = Group::Create();
    Ptr<AudioTrack> track = AudioTrack::Create();

    track->Init(first + ".trk", root);
    ASSERT_TRUE(track->IsValid());
    // Held in Ptr so the first race's road and lanes stay alive after Exit and can be compared
    // with the second race's.
    Ptr<HighwayGeometry> road = track->GetHighway();
    Ptr<LaneGroup> lanes = track->GetLanes();
    // These are kept as raw pointers because the track itself is expected to hold them across
    // Exit; the EXPECT_EQs after the second Init check exactly that.
    Shader* shaders[] = {track->GetHighwayShader(), track->GetActiveShader(), track->GetInactiveShader()};
    Transform* prototypes[] = {track->GetGoodObstacle(), track->GetBadObstacle()};
    track->Exit();
    // Exit must detach the old road and lanes, not only drop the track's references to them.
    EXPECT_EQ(road->GetParent(), nullptr);
    EXPECT_EQ(lanes->GetParent(), nullptr);

    track->Init(second + ".trk", root);
    ASSERT_TRUE(track->IsValid());
    EXPECT_NE(track->GetHighway(), road.Get());
    EXPECT_NE(track->GetLanes(), lanes.Get());
    EXPECT_GT(track->GetHighway()->GetDuration(), road->GetDuration());
    EXPECT_EQ(track->GetHighwayShader(), shaders[0]);
    EXPECT_EQ(track->GetActiveShader(), shaders[1]);
    EXPECT_EQ(track->GetInactiveShader(), shaders[2]);
    EXPECT_EQ(track->GetGoodObstacle(), prototypes[0]);
    EXPECT_EQ(track->GetBadObstacle(), prototypes[1]);
    // Still two children: the first race's road and lanes were removed, not stacked under the new
    // ones.
    EXPECT_EQ(root->GetNumChildren(), 2);
    track->Exit();
}

// ---- track files that give no course ---------------------------------------

struct BadTrack
{
    // Case label, used by PrintTo in gtest's failure messages.
    char const* m_Name;
    std::vector<unsigned char> m_Bytes; // empty: no file at all
    // Expected line from the reader; an empty string selects the "failed to open" line, which the
    // test builds from the temporary path.
    char const* m_ReaderLine;
};

// Lets gtest print a case by its name instead of dumping the byte vector.
void PrintTo(BadTrack const& c, std::ostream* out)
{
    *out << c.m_Name;
}

class BadTrackTest : public AudioTrackTest, public ::testing::WithParamInterface<BadTrack>
{
};

TEST_P(BadTrackTest, GivesNoCourse)
{
    BadTrack const& c = GetParam();
    // Named like WriteWavyTrack's output with ".trk" added, so only the contents differ from a
    // good track.
    std::string const path = m_Dir.File("song.ogg.trk");
    // With no bytes nothing is written, so Init meets a file that doesn't exist.
    if (!c.m_Bytes.empty())
    {
        ASSERT_TRUE(TestSupport::WriteBytes(path, c.m_Bytes));
    }
    Ptr<Group> root = Group::Create();
    Ptr<AudioTrack> track = AudioTrack::Create();
    TestSupport::LogCapture log;
    track->Init(path, root);
    EXPECT_FALSE(track->IsValid());
    EXPECT_EQ(track->GetHighway(), nullptr);
    EXPECT_EQ(root->GetNumChildren(), 0);
    // The missing-file message holds the temporary path, which the static case table can't know,
    // so it is built here when m_ReaderLine is empty.
    std::string const reader = c.m_ReaderLine[0] ? c.m_ReaderLine : "[E] AudioTrack failed to open " + path;
    EXPECT_TRUE(log.HasLine(reader)) << log.Text();
    // Every bad track file must end in the same InitHighway failure whatever the reader reported
    // first.
    EXPECT_TRUE(log.HasLine("[E] AudioTrack::Init: InitHighway failed.")) << log.Text();
    // A highway failure must stop Init before it starts on the lanes.
    EXPECT_FALSE(log.Contains("InitLanes"));
    track->Exit();
}

// Takes the vector by value and truncates that copy to size bytes, giving a track file that ends
// early.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// "cut short" keeps 8+16*2+6 = 46 bytes: the 8-byte header, two whole 16-byte records and six
// bytes of the third. The case names contain spaces that gtest test names can't hold, so the cases
// are named Case0 to Case4 by index.
INSTANTIATE_TEST_SUITE_P(
    Files, BadTrackTest,
    ::testing::Values(BadTrack{"missing", {}, ""},
                      BadTrack{"no record", TrackBytes(1, 0, {}), "[E] AudioTrack::Init: TrackData invalid."},
                      BadTrack{"negative count", TrackBytes(1, -3, {}),
                               "[E] AudioTrack::Init: TrackData invalid."},
                      // Ten records announced, cut inside the third.
                      BadTrack{"cut short", Cut(TrackBytes(1, 10, WavyRecords(2)), 8 + 16 * 2 + 6),
                               "[E] AudioTrack::Init: Read of Data @ ControlPoint #7 failed."},
                      BadTrack{"newer version", TrackBytes(2, 16, WavyRecords(2)),
                               "[E] AudioTrack::Init: Track file has an incompatible Version."}),
    [](::testing::TestParamInfo<BadTrack> const& param) { return "Case" + std::to_string(param.index); });

// ---- data files that give no course ------------------------------------------

struct MissingData
{
    char const* m_Name;
    char const* m_File; // left out of the data set
    // Each of these lines must appear in the log; their order isn't checked.
    std::vector<char const*> m_Lines;
    bool m_ReadsTrack; // the track file was read before the failure
};

// Lets gtest print a case by its name.
void PrintTo(MissingData const& c, std::ostream* out)
{
    *out << c.m_Name;
}

class MissingDataTest : public AudioTrackTest, public ::testing::WithParamInterface<MissingData>
{
};

TEST_P(MissingDataTest, GivesNoCourse)
{
    MissingData const& c = GetParam();
    // The track file itself is good; only the data file named by the case is absent.
    std::string const song = WriteWavyTrack(m_Dir.File("song.ogg"), 10);
    // The folder is built with c.m_File left out, and the working directory is switched into it so
    // the relative data paths Init opens resolve there.
    DataFolder data({c.m_File});
    TestSupport::WorkingDir inData(data.Path());
    Ptr<Group> root = Group::Create();
    Ptr<AudioTrack> track = AudioTrack::Create();
    TestSupport::LogCapture log;
    track->Init(song + ".trk", root);
    EXPECT_FALSE(track->IsValid());
    EXPECT_EQ(track->GetLanes(), nullptr);
    EXPECT_EQ(root->GetNumChildren(), 0);
    for (char const* line : c.m_Lines)
        EXPECT_TRUE(log.HasLine(line)) << line << "\n" << log.Text();
    // The three image cases fail while creating shaders, before TrackData is read; the two scene
    // cases fail after it. So the reading line must appear exactly when m_ReadsTrack is true.
    EXPECT_EQ(log.Contains("AudioTrack::Init: reading TrackData."), c.m_ReadsTrack);
    EXPECT_FALSE(log.Contains("AudioTrack::Init succeeded."));
    track->Exit();
    // Exit must leave no highway behind, even after an Init that failed partway.
    EXPECT_EQ(track->GetHighway(), nullptr);
}

// The expected lines name the shader or step that fails for each missing file.
INSTANTIATE_TEST_SUITE_P(
    Files, MissingDataTest,
    ::testing::Values(
        MissingData{"no road image", "track01.png", {"[E] HighwayShader could not be created."}, false},
        MissingData{
            "no capsule image", "capsule01.png", {"[E] ActiveObstacleShader could not be created."}, false},
        MissingData{
            "no mine image", "mine01.png", {"[E] InactiveObstacleShader could not be created."}, false},
        MissingData{"no capsule scene",
                    "capsule01.vsd",
                    {"[E] AudioTrack::InitLanes: Obstacle loading failed.",
                     "[E] AudioTrack::Init: InitLanes failed."},
                    true},
        MissingData{"no mine scene",
                    "mine01.vsd",
                    {"[E] AudioTrack::InitLanes: Obstacle loading failed.",
                     "[E] AudioTrack::Init: InitLanes failed."},
                    true}),
    [](::testing::TestParamInfo<MissingData> const& param) { return "Case" + std::to_string(param.index); });

TEST_F(AudioTrackTest, AnObstacleSceneWithoutGeometryIsRefusedAndTriedAgainNextRace)
{
    namespace fs = std::filesystem;
    std::string const song = WriteWavyTrack(m_Dir.File("song.ogg"), 10);
    // Made absolute before the working directory changes, so the good mine scene can still be
    // reached from inside the data folder for the repair below.
    fs::path const goodMine = fs::absolute("Data/Sonavex/mine01.vsd");
    DataFolder data;
    // A scene file that holds nothing but its root.
    ASSERT_TRUE(Export::ExportVSD(Ptr<Transform>(Transform::Create()), data.File("Data/Sonavex/mine01.vsd")));
    TestSupport::WorkingDir inData(data.Path());
    Ptr<Group> root = Group::Create();
    Ptr<AudioTrack> track = AudioTrack::Create();
    {
        TestSupport::LogCapture log;
        track->Init(song + ".trk", root);
        EXPECT_FALSE(track->IsValid());
        EXPECT_TRUE(
            log.HasLine("[E] AudioTrack::InitLanes: ./Data/Sonavex/mine01.vsd holds no polygon geometry."))
            << log.Text();
        EXPECT_TRUE(log.HasLine("[E] AudioTrack::InitLanes: Obstacle loading failed."));
        EXPECT_TRUE(log.HasLine("[E] AudioTrack::Init: InitLanes failed."));
        // A refused prototype must not be kept as the mine.
        EXPECT_EQ(track->GetBadObstacle(), nullptr);
        EXPECT_EQ(root->GetNumChildren(), 0);
        track->Exit();
    }
    // Repaired before the next race.
    fs::copy_file(goodMine, "Data/Sonavex/mine01.vsd", fs::copy_options::overwrite_existing);
    // The same track object loads the mine scene again, so a refused prototype isn't remembered as
    // a failure from race to race.
    track->Init(song + ".trk", root);
    EXPECT_TRUE(track->IsValid());
    EXPECT_NE(track->GetBadObstacle(), nullptr);
    track->Exit();
}
