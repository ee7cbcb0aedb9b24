/*
 * Checks the reader of track files: a 32-bit version, a 32-bit record count and that many records
 * of four little-endian floats (x, y, z, time), which Read must turn into 16.16 fixed-point
 * positions and times with the first record's position repeated at time 0 in front. TrackBytes
 * builds such files field by field, and ReadTrack writes them into a TempDir, fills the outputs
 * with leftovers and captures the log around Read. Broken files must leave the outputs empty and
 * log their own error, while IsAccepted refuses the same files without logging anything.
 */
#include "Analysis/TrackFile.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// Track file bytes, built field by field (32-bit little-endian values).
class TrackBytes
{
public:
    // Takes 64 bits so that signed counts such as INT_MIN and raw float bits both fit; only the
    // low 32 bits are written, low byte first, so -3 becomes FD FF FF FF.
    TrackBytes& Int(std::int64_t value)
    {
        U32 const v = static_cast<U32>(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(static_cast<unsigned char>(v >> shift));
        return *this;
    }
    // Copies the float's bit pattern unchanged, so NaN and out-of-range values reach the reader as
    // they are.
    TrackBytes& Float(float value)
    {
        U32 bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return Int(bits);
    }
    TrackBytes& Record(float x, float y, float z, float time)
    {
        return Float(x).Float(y).Float(z).Float(time);
    }
    // 'count' records at (i, 2i, 3i) and time 0.125 (i + 1).
    TrackBytes& Records(int count)
    {
        // Record i has time 0.125 (i + 1) s, raw 8192 (i + 1) once read, which the time checks
        // below rely on.
        for (int i = 0; i < count; ++i)
            Record(static_cast<float>(i), static_cast<float>(2 * i), static_cast<float>(3 * i),
                   0.125f * static_cast<float>(i + 1));
        return *this;
    }
    TrackBytes& Cut(std::size_t size)
    {
        // Used only to shorten here, cutting the file inside a field; the header is 8 bytes and
        // each record 16.
        m_Bytes.resize(size);
        return *this;
    }
    std::vector<unsigned char> const& Get() const { return m_Bytes; }

private:
    std::vector<unsigned char> m_Bytes;
};

struct ReadResult
{
    bool m_Ok;
    Array<Vector3T<Fixed>> m_Positions;
    Array<Fixed> m_Times;
    std::string m_Log;
};

ReadResult ReadTrack(TempDir const& folder, std::vector<unsigned char> const& bytes)
{
    std::string const path = folder / "song.ogg.trk";
    WriteBytes(path, bytes);
    ReadResult result;
    // Leftovers of an earlier read must not survive.
    result.m_Positions.push_back(Vector3T<Fixed>(Fixed(7), Fixed(7), Fixed(7)));
    result.m_Times.push_back(Fixed(7));
    LogCapture log;
    result.m_Ok = TrackFile::Read(path, result.m_Positions, result.m_Times);
    result.m_Log = log.Text();
    return result;
}
} // namespace

// In the cases, 8 + 16 * 2 + 6 cuts inside the third record's 12 position bytes, + 12 ends just
// before its time and + 14 inside it. The number after ControlPoint is the count minus the failing
// record's ordinal: count 10, failing on the third record gives 7, on the tenth 0.
struct BrokenTrack
{
    char const* m_Name;
    std::vector<unsigned char> m_Bytes;
    char const* m_Message;
};

void PrintTo(BrokenTrack const& c, std::ostream* out)
{
    *out << c.m_Name;
}

class TrackFileBroken : public testing::TestWithParam<BrokenTrack>
{
};

// A rejected file must leave both arrays empty although ReadTrack filled them beforehand, log the
// start of reading and its own error line, and never reach building the highway.
TEST_P(TrackFileBroken, IsRejectedWithItsMessage)
{
    BrokenTrack const& c = GetParam();
    TempDir folder;
    ReadResult const r = ReadTrack(folder, c.m_Bytes);
    EXPECT_FALSE(r.m_Ok);
    EXPECT_TRUE(r.m_Positions.empty());
    EXPECT_TRUE(r.m_Times.empty());
    EXPECT_TRUE(HasLine(r.m_Log, "[D] AudioTrack::Init: reading TrackData.")) << r.m_Log;
    EXPECT_TRUE(HasLine(r.m_Log, std::string("[E] ") + c.m_Message)) << r.m_Log;
    EXPECT_EQ(r.m_Log.find("[D] AudioTrack::Init: constructing Highway."), std::string::npos) << r.m_Log;
}

TEST_P(TrackFileBroken, IsRefusedByTheCheckWithoutAWord)
{
    TempDir folder;
    std::string const path = folder / "song.ogg.trk";
    WriteBytes(path, GetParam().m_Bytes);
    LogCapture log;
    // Every broken case is refused with nothing at all in the log.
    EXPECT_FALSE(TrackFile::IsAccepted(path));
    EXPECT_EQ(log.Text(), "");
}

// The number in the record messages counts down: the records still to be read
// after the failing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackFileBroken,
    testing::Values(
        BrokenTrack{"Empty", {}, "AudioTrack::Init: TrackData version read failed."},
        BrokenTrack{"ShortVersion", {1, 0, 0}, "AudioTrack::Init: TrackData version read failed."},
        BrokenTrack{"VersionOnly", TrackBytes().Int(1).Get(),
                    "AudioTrack::Init: Read controlpoints count failed."},
        BrokenTrack{"ShortCount", TrackBytes().Int(1).Int(5).Cut(7).Get(),
                    "AudioTrack::Init: Read controlpoints count failed."},
        BrokenTrack{"Version2", TrackBytes().Int(2).Int(1).Records(1).Get(),
                    "AudioTrack::Init: Track file has an incompatible Version."},
        BrokenTrack{"VersionMax", TrackBytes().Int(INT_MAX).Int(1).Records(1).Get(),
                    "AudioTrack::Init: Track file has an incompatible Version."},
        BrokenTrack{"NoRecords", TrackBytes().Int(1).Int(0).Get(), "AudioTrack::Init: TrackData invalid."},
        BrokenTrack{"NegativeCount", TrackBytes().Int(1).Int(-3).Records(2).Get(),
                    "AudioTrack::Init: TrackData invalid."},
        BrokenTrack{"MostNegativeCount", TrackBytes().Int(1).Int(INT_MIN).Get(),
                    "AudioTrack::Init: TrackData invalid."},
        BrokenTrack{"CutInThirdRecordData", TrackBytes().Int(1).Int(10).Records(3).Cut(8 + 16 * 2 + 6).Get(),
                    "AudioTrack::Init: Read of Data @ ControlPoint #7 failed."},
        BrokenTrack{"CutBeforeThirdRecordTime",
                    TrackBytes().Int(1).Int(10).Records(3).Cut(8 + 16 * 2 + 12).Get(),
                    "AudioTrack::Init: Read of Time @ ControlPoint #7 failed."},
        BrokenTrack{"CutInThirdRecordTime", TrackBytes().Int(1).Int(10).Records(3).Cut(8 + 16 * 2 + 14).Get(),
                    "AudioTrack::Init: Read of Time @ ControlPoint #7 failed."},
        BrokenTrack{"LastRecordMissing", TrackBytes().Int(1).Int(10).Records(9).Get(),
                    "AudioTrack::Init: Read of Data @ ControlPoint #0 failed."},
        BrokenTrack{"CountOnly", TrackBytes().Int(1).Int(1).Get(),
                    "AudioTrack::Init: Read of Data @ ControlPoint #0 failed."},
        // The highway can index only 32768 points: the origin and 32767 records.
        BrokenTrack{"TooManyRecords", TrackBytes().Int(1).Int(32768).Records(2).Get(),
                    "AudioTrack::Init: Too many controlpoints (32768, at most 32767)."},
        // Nothing is allocated from the count: a huge count in a tiny file is harmless.
        BrokenTrack{"HugeCount", TrackBytes().Int(1).Int(INT_MAX).Records(1).Get(),
                    "AudioTrack::Init: Too many controlpoints (2147483647, at most 32767)."}),
    [](testing::TestParamInfo<BrokenTrack> const& param) { return std::string(param.param.m_Name); });

TEST(TrackFile, MissingFileIsReported)
{
    TempDir folder;
    LogCapture log;
    Array<Vector3T<Fixed>> positions;
    Array<Fixed> times;
    std::string const path = folder / "none.ogg.trk";
    // A file that cannot be opened fails before reading starts: only the open error is logged,
    // with the full path.
    EXPECT_FALSE(TrackFile::Read(path, positions, times));
    EXPECT_TRUE(log.HasLine("[E] AudioTrack failed to open " + path)) << log.Text();
    EXPECT_FALSE(log.Contains("[D] AudioTrack::Init: reading TrackData."));
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(times.empty());
}

TEST(TrackFile, SingleRecordGivesTheOriginAtItsPosition)
{
    TempDir folder;
    // One record gives two points at its position, the second at its time: 2.0 is 2 * 65536, -3.5
    // is -229376, 0.25 is 16384 and 1.5 s is 98304 in 16.16.
    ReadResult const r = ReadTrack(folder, TrackBytes().Int(1).Int(1).Record(2.0f, -3.5f, 0.25f, 1.5f).Get());
    ASSERT_TRUE(r.m_Ok) << r.m_Log;
    ASSERT_EQ(r.m_Positions.size(), 2u);
    ASSERT_EQ(r.m_Times.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(r.m_Positions[i].x.GetRaw(), 2 * 65536);
        EXPECT_EQ(r.m_Positions[i].y.GetRaw(), -229376);
        EXPECT_EQ(r.m_Positions[i].z.GetRaw(), 16384);
    }
    EXPECT_EQ(r.m_Times[0].GetRaw(), 0);
    EXPECT_EQ(r.m_Times[1].GetRaw(), 98304); // 1.5 s
    EXPECT_TRUE(HasLine(r.m_Log, "[D] AudioTrack::Init: reading TrackData."));
    EXPECT_TRUE(HasLine(r.m_Log, "[D] AudioTrack::Init: constructing Highway."));
    EXPECT_TRUE(TrackFile::IsAccepted(folder / "song.ogg.trk"));
}

TEST(TrackFile, OldAndNegativeVersionsAreRead)
{
    // Versions of 1 or less, even INT_MIN, are read, while 2 and INT_MAX are refused as
    // incompatible.
    for (int version : {1, 0, -5, INT_MIN})
    {
        TempDir folder;
        ReadResult const r = ReadTrack(folder, TrackBytes().Int(version).Int(3).Records(3).Get());
        EXPECT_TRUE(r.m_Ok) << version << r.m_Log;
        // Three records plus the origin in front give four points.
        EXPECT_EQ(r.m_Positions.size(), 4u) << version;
    }
}

TEST(TrackFile, RecordsBecomeFixedByTruncationTowardZero)
{
    TempDir folder;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Conversion truncates toward zero: -0.00001 * 65536 = -0.66 becomes 0, -1.00001 becomes
    // -65536 and not -65537, 1/3 gives 21845.33 and so 21845, 2.75 gives 180224. A time of 40000
    // s, 2621440000 raw, is past INT_MAX and saturates.
    ReadResult const r = ReadTrack(folder, TrackBytes()
                                               .Int(1)
                                               .Int(3)
                                               .Record(-0.00001f, 0.00001f, -1.00001f, 0.125f)
                                               .Record(2.75f, -2.75f, 1.0f / 3.0f, 0.25f)
                                               // Out of range saturates and NaN is 0, as the console's
                                               // float conversion does.
                                               .Record(1e10f, -1e10f, nan, 40000.0f)
                                               .Get());
    ASSERT_TRUE(r.m_Ok) << r.m_Log;
    ASSERT_EQ(r.m_Positions.size(), 4u);
    EXPECT_EQ(r.m_Positions[1].x.GetRaw(), 0);
    EXPECT_EQ(r.m_Positions[1].y.GetRaw(), 0);
    EXPECT_EQ(r.m_Positions[1].z.GetRaw(), -65536);
    EXPECT_EQ(r.m_Positions[2].x.GetRaw(), 180224);
    EXPECT_EQ(r.m_Positions[2].y.GetRaw(), -180224);
    EXPECT_EQ(r.m_Positions[2].z.GetRaw(), 21845);
    EXPECT_EQ(r.m_Positions[3].x.GetRaw(), INT_MAX);
    EXPECT_EQ(r.m_Positions[3].y.GetRaw(), INT_MIN);
    EXPECT_EQ(r.m_Positions[3].z.GetRaw(), 0);
    EXPECT_EQ(r.m_Times[1].GetRaw(), 8192);
    EXPECT_EQ(r.m_Times[3].GetRaw(), INT_MAX);
    // Element 0 is the first record's position at time 0.
    EXPECT_EQ(r.m_Positions[0].z.GetRaw(), -65536);
    EXPECT_EQ(r.m_Times[0].GetRaw(), 0);
}

TEST(TrackFile, BytesAfterTheLastRecordAreNotRead)
{
    TempDir folder;
    // Count 2 with three records and a trailing integer: reading stops after the second record,
    // whose position (1, 2, 3) and time 0.25 s become point 2.
    ReadResult const r = ReadTrack(folder, TrackBytes().Int(1).Int(2).Records(3).Int(12345).Get());
    ASSERT_TRUE(r.m_Ok) << r.m_Log;
    ASSERT_EQ(r.m_Positions.size(), 3u);
    EXPECT_EQ(r.m_Positions[2].x.GetRaw(), 65536);
    EXPECT_EQ(r.m_Positions[2].z.GetRaw(), 3 * 65536);
    EXPECT_EQ(r.m_Times[2].GetRaw(), 16384);
}

TEST(TrackFile, LongestTrackTheHighwayCanTakeIsRead)
{
    TempDir folder;
    // 32767 records, the most allowed, give 32768 points; the last time is 0.125 s * 32767, raw
    // 32767 * 8192.
    ReadResult const r = ReadTrack(folder, TrackBytes().Int(1).Int(32767).Records(32767).Get());
    ASSERT_TRUE(r.m_Ok) << r.m_Log.substr(0, 500);
    EXPECT_EQ(r.m_Positions.size(), 32768u);
    EXPECT_EQ(r.m_Times.size(), 32768u);
    EXPECT_EQ(r.m_Times.back().GetRaw(), 32767 * 8192);
}
