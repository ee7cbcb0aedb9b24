// Pins the whole chain from a synthesised song to the race course: the song
// is analysed into a track file, read back as the race reads it, and turned
// into the highway and its lanes. Every number that decides a race (vertices,
// texture coordinates, second table, window, Eval samples, obstacles) is
// summarised and compared with fixtures/track_regression.txt. See
// fixtures/README.txt for the command that writes the file again.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Analysis/AnalysisTestSupport.h"
#include "Analysis/GenerateTrk.h"
#include "Analysis/TrackFile.h"
#include "SongSynth.h"
#include "SongTrack.h"
#include "TrackTestSupport.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Track/HighwayGeometry.h"
#include "Velmora/Track/LaneGroup.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// 64-bit FNV-1a over raw bytes (floats by their bits, little-endian host).
struct Hash
{
    // Each Add folds its bytes into this running value, so the order of Add calls is part of the
    // result: hashing points then times differs from times then points.
    std::uint64_t m_Value = 14695981039346656037ull;
    void Add(void const* data, std::size_t size)
    {
        unsigned char const* p = static_cast<unsigned char const*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            // XOR the byte in first, then multiply by the FNV prime; that order is what makes this
            // FNV-1a.
            m_Value ^= p[i];
            m_Value *= 1099511628211ull;
        }
    }
    template<class T>
    void Add(Array<T> const& a)
    {
        // An empty array adds nothing, so its hash stays at the starting value.
        if (!a.empty())
            Add(a.data(), a.size() * sizeof(T));
    }
    // Hashes the vector's raw fixed-point bytes, so any change in a single raw unit changes the
    // hash.
    void Add(Vector3T<Fixed> const& v) { Add(&v, sizeof(v)); }
};

std::string HashText(std::uint64_t v)
{
    char buffer[32];
    // Always 16 zero-padded hex digits, so a hash of 0x1f prints as 000000000000001f and fixture
    // lines keep one width.
    std::snprintf(buffer, sizeof(buffer), "%016" PRIx64, v);
    return buffer;
}

std::string Bits(float f)
{
    std::uint32_t u;
    // Copies the float's bits into an integer so the fixture compares exact bits, not rounded
    // decimals; Bits(1.0f) gives 3f800000.
    std::memcpy(&u, &f, sizeof(u));
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%08x", u);
    return buffer;
}

std::string Raw(Vector3T<Fixed> const& v)
{
    std::ostringstream s;
    // Raw integers, not decimals, so two runs match only when every fixed-point value is
    // identical.
    s << v.x.GetRaw() << " " << v.y.GetRaw() << " " << v.z.GetRaw();
    return s.str();
}

// The song of the fixture: the synthesiser's piece, 40 s.
SongSynth::SongSpec FixtureSong()
{
    // Any change to these arguments changes nearly every line of the fixture, and its header text
    // must be changed to match.
    return TrackTest::PieceSong(40, 7);
}

// Synthesises the song and analyses it as the Convert state does; returns the
// track file's path.
std::string MakeTrackFile(TempDir const& folder, std::string const& name)
{
    // Every call uses the same spec, which is what lets SameSongGivesTheSameTrackFile expect two
    // runs to give identical bytes.
    return TrackTest::MakeTrackFile(folder / name, FixtureSong());
}

// One triangle with legs of length `size`; the good and bad prototypes use different sizes so
// their geometry differs.
Ptr<Transform> MakePrototype(float size)
{
    Ptr<Transform> root = Transform::Create();
    Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
    geometry->SetVertexArray({{0, 0, 0}, {size, 0, 0}, {0, size, 0}});
    geometry->SetIndexArray({0, 1, 2});
    geometry->SetParent(root);
    return root;
}

// Everything that decides a race, as text.
std::string Summarise(std::vector<unsigned char> const& trackBytes)
{
    std::ostringstream out;
    Hash fileHash;
    // Hashes the raw file, so a change in the analyser shows on the first line even when the
    // points read back unchanged.
    fileHash.Add(trackBytes.data(), trackBytes.size());
    out << "trackfile bytes " << trackBytes.size() << " fnv " << HashText(fileHash.m_Value) << "\n";
    return out.str();
}

std::string Summarise(std::string const& trackPath)
{
    std::ostringstream out;
    out << Summarise(ReadBytes(trackPath));

    Array<Vector3T<Fixed>> points;
    Array<Fixed> times;
    // An unreadable file ends the summary here, so the comparison fails on this line instead of
    // building a road from nothing.
    if (!TrackFile::Read(trackPath, points, times))
        return out.str() + "track file unreadable\n";
    Hash in;
    in.Add(points);
    in.Add(times);
    out << "points " << points.size() << " fnv " << HashText(in.m_Value) << "\n";

    Ptr<HighwayGeometry> road = HighwayGeometry::Create();
    // Construct must run before any getter below; every later line reads the road it builds.
    road->Construct(points, times);
    out << "duration " << road->GetDuration().GetRaw() << "\n";
    out << "bounds " << Raw(road->GetMinBounds()) << " " << Raw(road->GetMaxBounds()) << "\n";

    Array<Vector3T<float>> vertices;
    Array<Vector2T<float>> uv;
    Array<unsigned short> indices;
    road->GetVertexArray(vertices);
    road->GetTexCoordArray(0, uv);
    road->GetIndexArray(indices);
    struct Named
    {
        char const* m_Name;
        Hash m_Hash;
    } hashes[7];
    hashes[0].m_Name = "vertices";
    hashes[0].m_Hash.Add(vertices);
    hashes[1].m_Name = "texcoords";
    hashes[1].m_Hash.Add(uv);
    hashes[2].m_Name = "indices";
    hashes[2].m_Hash.Add(indices);
    hashes[3].m_Name = "centre";
    hashes[3].m_Hash.Add(road->GetCenterPoints());
    hashes[4].m_Name = "surface";
    hashes[4].m_Hash.Add(road->GetSurfacePoints());
    hashes[5].m_Name = "side";
    hashes[5].m_Hash.Add(road->GetSideVectors());
    hashes[6].m_Name = "up";
    hashes[6].m_Hash.Add(road->GetUpVectors());
    for (Named const& h : hashes)
        out << "fnv " << h.m_Name << " " << HashText(h.m_Hash.m_Value) << "\n";
    out << "counts vertices " << vertices.size() << " texcoords " << uv.size() << " indices "
        << indices.size() << " primitives " << road->GetPrimitiveCount() << "\n";

    // Every 8th vertex pair and its texture coordinates, as float bits.
    for (std::size_t i = 0; i < vertices.size(); i += 16)
    {
        out << "vertex " << i;
        // uv is read with the vertex index, so the texture coordinate array must be at least as
        // long as the vertex array.
        for (std::size_t e = i; e < i + 2 && e < vertices.size(); ++e)
            out << " " << Bits(vertices[e].x) << " " << Bits(vertices[e].y) << " " << Bits(vertices[e].z)
                << " " << Bits(uv[e].x) << " " << Bits(uv[e].y);
        out << "\n";
    }
    // vertices.back() and uv.back() need non-empty arrays; only the last v coordinate is printed.
    out << "vertex last " << Bits(vertices.back().x) << " " << Bits(vertices.back().y) << " "
        << Bits(vertices.back().z) << " " << Bits(uv.back().y) << "\n";

    out << "seconds";
    for (int entry : road->GetSecondTable())
        out << " " << entry;
    out << "\n";

    // The draw window for every second of the song and one past it.
    int const seconds = road->GetDuration().ToInt() + 2;
    out << "window";
    for (int s = 0; s < seconds; ++s)
    {
        // The time must be set before GetFirstVisibleIndex, which reports the window for that
        // time.
        road->SetCurrentTime(Fixed(s));
        out << " " << road->GetFirstVisibleIndex();
    }
    out << "\n";

    // Eval every 1.25 s and just before the end.
    Fixed const duration = road->GetDuration();
    // The loop ends after the first t not below the duration, so the end itself is sampled exactly
    // once.
    for (Fixed t(0); t < duration + Fixed(1); t += Fixed(1.25f))
    {
        // Eval is asked for one raw unit before the end; for a 40 s road, t = 40 becomes 40 minus
        // one raw unit and the loop then stops.
        Fixed const at = t < duration ? t : duration - Fixed::FromRaw(1);
        Vector3T<Fixed> c, s, u, v;
        bool const ok = road->Eval(at, c, s, u, v);
        out << "eval " << at.GetRaw() << " " << ok << " " << Raw(c) << " " << Raw(s) << " " << Raw(u) << " "
            << Raw(v) << "\n";
        if (!(t < duration))
            break;
    }

    // The lanes, built as the race builds them.
    Ptr<LaneGroup> lanes = LaneGroup::Create();
    Ptr<Transform> good = MakePrototype(1.0f);
    Ptr<Transform> bad = MakePrototype(2.0f);
    Ptr<Shader> active = Shader::Create();
    Ptr<Shader> inactive = Shader::Create();
    // Prototypes, shaders and highway are all set before Construct, which builds the obstacles
    // from them.
    lanes->SetGoodObstacle(good);
    lanes->SetBadObstacle(bad);
    lanes->SetInactiveShader(inactive);
    lanes->SetActiveShader(active);
    lanes->SetHighway(road);
    lanes->Construct();
    out << "obstacles good " << lanes->GetGoodCount() << " bad " << lanes->GetBadCount() << "\n";
    auto const& buckets = lanes->GetObstacles();
    for (std::size_t s = 0; s < buckets.size(); ++s)
    {
        for (std::size_t k = 0; k < buckets[s].size(); ++k)
        {
            LookTransform const* o = buckets[s][k];
            Fixed const t = lanes->GetObstacleTimes()[s][k];
            // The lane, read back from the place across the road.
            Vector3T<Fixed> c, p, u, v;
            road->Eval(t, c, p, u, v);
            // The offset across the road, in units of 4, gives the lane: an offset of -4 gives
            // lane 2, 0 gives lane 1, and +4 gives lane 0.
            int const lane =
                1 - static_cast<int>(std::lround((o->GetTranslation() - p).Dot(v).ToFloat() / 4.0f));
            // An obstacle counts as good when its first child draws with the active shader.
            bool const isGood = o->GetChild(0)->Cast<Drawable>()->GetShader() == active.Get();
            out << "obstacle " << s << " " << t.GetRaw() << " lane " << lane << " "
                << (isGood ? "good" : "bad") << " at " << Raw(o->GetTranslation()) << " look "
                << Raw(o->GetLookAt()) << " up " << Raw(o->GetUp()) << " spin "
                << lanes->GetSpinRates()[s][k].GetRaw() << "\n";
        }
    }

    // A race at 60 frames a second: per second, the obstacles shown, the missed
    // capsule and a hash of the animation.
    Fixed const frame = Fixed::FromRaw(65536 / 60);
    Hash animation;
    int second = -1;
    for (Fixed t(0); t < duration; t += frame)
    {
        lanes->SetCurrentTime(t);
        road->SetCurrentTime(t);
        Vector3T<Fixed> c, s, u, v;
        road->Eval(t, c, s, u, v);
        // Only the buckets from the current second to three seconds on are hashed, clamped to the
        // number of buckets.
        for (int k = t.ToInt(); k <= t.ToInt() + 3 && static_cast<std::size_t>(k) < buckets.size(); ++k)
            for (Ptr<LookTransform> const& o : buckets[static_cast<std::size_t>(k)])
            {
                animation.Add(o->GetOffset());
                animation.Add(o->GetRotation());
            }
        // Runs once per second, on the first frame whose whole second differs from the last one
        // printed.
        if (t.ToInt() != second)
        {
            second = t.ToInt();
            int shown = 0;
            for (auto const& bucket : buckets)
                for (Ptr<LookTransform> const& o : bucket)
                    shown += o->m_Enabled;
            // The missed obstacle time is queried half a second ahead of the frame.
            out << "race " << second << " shown " << shown << " missed "
                << lanes->GetMissedObstacleTime(t + Fixed(0.5f)).GetRaw() << " window "
                << road->GetFirstVisibleIndex() << " anim " << HashText(animation.m_Value) << "\n";
        }
    }
    return out.str();
}

std::string FixturePath()
{
    // The fixture lives in the source tree, so regenerating writes into the checkout, not the
    // build folder.
    return SourceDir() + "/tests/Track/fixtures/track_regression.txt";
}

std::string const Header =
    "# Track geometry regression fixture: a synthesised piece (40 s, 44.1 kHz stereo, tempo 120,\n"
    "# seed 7, quality 0.5) analysed into a track file and built into the highway and lanes.\n"
    "# Regenerate (from the build folder's run directory):\n"
    "#   VELMORA_REGENERATE_FIXTURES=1 ./test_Track --gtest_filter='TrackRegression.*'\n";
} // namespace

TEST(TrackRegression, SameSongGivesTheSameTrackFile)
{
    TempDir folder;
    std::string const first = MakeTrackFile(folder, "first.ogg");
    std::string const second = MakeTrackFile(folder, "second.ogg");
    // The synthesised songs are compared first, so a mismatch there points at the synthesiser
    // rather than the analysis.
    EXPECT_EQ(ReadBytes(folder / "first.ogg"), ReadBytes(folder / "second.ogg"));
    std::vector<unsigned char> const a = ReadBytes(first);
    // At least 3209 bytes, which keeps an almost empty track file from passing the equality check
    // below.
    EXPECT_GT(a.size(), 8u + 16u * 200u);
    EXPECT_EQ(a, ReadBytes(second));
}

TEST(TrackRegression, CourseMatchesTheFixture)
{
    TempDir folder;
    std::string const track = MakeTrackFile(folder, "piece.ogg");
    ASSERT_FALSE(track.empty());
    std::string summary;
    CaptureLog([&] { summary = Header + Summarise(track); });

    char const* regenerate = std::getenv("VELMORA_REGENERATE_FIXTURES");
    // Only the exact value "1" regenerates; any other value runs the comparison.
    if (regenerate && std::strcmp(regenerate, "1") == 0)
    {
        ASSERT_TRUE(WriteText(FixturePath(), summary)) << FixturePath();
        std::printf("Wrote %s\n", FixturePath().c_str());
        // A regenerating run returns without comparing, so it always passes.
        return;
    }

    ASSERT_TRUE(std::filesystem::is_regular_file(FixturePath())) << "missing fixture " << FixturePath();
    std::string const expected = ReadText(FixturePath());
    // Line by line, so that a failure names the first number that moved.
    std::istringstream a(expected), b(summary);
    std::string la, lb;
    int line = 0;
    // The loop stops only when both texts have run out; line numbers start at 1 as in an editor.
    while (true)
    {
        bool const moreA = static_cast<bool>(std::getline(a, la));
        bool const moreB = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!moreA && !moreB)
            break;
        // ASSERT stops at the first line that differs, so only the first moved number is reported.
        ASSERT_EQ(lb, la) << "fixture line " << line;
    }
}
