// The best run's file: written and read back, hostile files refused with a
// line and an empty run, the track stamp, and the recorder's room.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Race/RunFile.h"
#include "Race/RunRecorder.h"
#include "Storage/ByteFile.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
typedef std::vector<unsigned char> Bytes;

// Two lane changes share the raw time 70000, so equal times must pass the reader's "goes back in
// time" check while a smaller time must fail. 131072 + 7 is 2 s plus seven raw steps, which shows
// that times keep their fraction bits.
BestRun SampleRun()
{
    BestRun run;
    run.m_Track.m_Length = 4104;
    run.m_Track.m_Checksum = 0xDEADBEEFu;
    run.m_Score = 1350;
    run.m_Lanes = {{Fixed::FromRaw(70000), -1}, {Fixed::FromRaw(70000), -2}, {Fixed(3), 2}};
    run.m_Scores = {{Fixed(1), 100}, {Fixed::FromRaw(131072 + 7), 0}, {Fixed(9), 1350}};
    return run;
}

// Copies the encoded bytes into a std::vector so the cases can resize, cut and overwrite them.
Bytes Encoded(BestRun const& run)
{
    Array<U8> const bytes = RunFile::Encode(run);
    return Bytes(bytes.begin(), bytes.end());
}

// Writes little-endian, low byte first, the order the layout check expects: 0x11170 becomes 70 11
// 01 00.
void PutU32(Bytes& bytes, std::size_t at, U32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// Where the fields of SampleRun's bytes lie.
std::size_t const ScoreAt = 16, LaneCountAt = 20, ScoreCountAt = 24;
// Each lane change is LaneMarkSize bytes after the header; its time comes first and its lane byte
// sits 4 bytes in.
std::size_t LaneAt(int k)
{
    return RunFile::HeaderSize + static_cast<std::size_t>(k) * RunFile::LaneMarkSize;
}
// The score changes follow the three lane changes of SampleRun, so this offset holds only for a
// run with exactly three lane changes.
std::size_t ScoreMarkAt(int k)
{
    return LaneAt(3) + static_cast<std::size_t>(k) * RunFile::ScoreMarkSize;
}

// An ASSERT on a count leaves only this helper, not the test, so the loops never index past a
// shorter list. The streamed index shows which change differs.
void ExpectSame(BestRun const& a, BestRun const& b)
{
    EXPECT_EQ(a.m_Track, b.m_Track);
    EXPECT_EQ(a.m_Score, b.m_Score);
    ASSERT_EQ(a.m_Lanes.size(), b.m_Lanes.size());
    for (std::size_t i = 0; i < a.m_Lanes.size(); ++i)
    {
        EXPECT_EQ(a.m_Lanes[i].m_Time, b.m_Lanes[i].m_Time) << i;
        EXPECT_EQ(a.m_Lanes[i].m_Lane, b.m_Lanes[i].m_Lane) << i;
    }
    ASSERT_EQ(a.m_Scores.size(), b.m_Scores.size());
    for (std::size_t i = 0; i < a.m_Scores.size(); ++i)
    {
        EXPECT_EQ(a.m_Scores[i].m_Time, b.m_Scores[i].m_Time) << i;
        EXPECT_EQ(a.m_Scores[i].m_Score, b.m_Scores[i].m_Score) << i;
    }
}
} // namespace

TEST(RunFile, AWrittenRunReadsBackAsItWasInItsDocumentedLayout)
{
    TestSupport::TempDir dir("sonavex-run");
    std::string const path = dir.File("song.ogg.run");
    BestRun const run = SampleRun();
    ASSERT_TRUE(RunFile::Write(path, run));
    Bytes const bytes = TestSupport::ReadBytes(path);
    // The size is fixed only by the header and three marks of each kind, with nothing between or
    // after them.
    ASSERT_EQ(bytes.size(), RunFile::HeaderSize + 3 * RunFile::LaneMarkSize + 3 * RunFile::ScoreMarkSize);
    // Sixteen bytes: the magic, version 1, then the length 4104 (0x1008) and the checksum, both
    // little-endian.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "SXRN\x01\x00\x00\x00\x08\x10\x00\x00\xEF\xBE\xAD\xDE", 16));
    // The first lane change: 70000 (0x11170) and lane -1 as one byte.
    EXPECT_EQ(bytes[LaneAt(0)], 0x70);
    EXPECT_EQ(bytes[LaneAt(0) + 2], 0x01);
    EXPECT_EQ(bytes[LaneAt(0) + 4], 0xFF);

    BestRun back;
    ASSERT_TRUE(RunFile::Read(path, back));
    ExpectSame(back, run);

    // A run without changes is a run too.
    BestRun empty;
    empty.m_Track = run.m_Track;
    ASSERT_TRUE(RunFile::Write(path, empty));
    ASSERT_TRUE(RunFile::Read(path, back));
    ExpectSame(back, empty);
}

// Each case names a damage, and the words the log must contain when the reader refuses the file.
TEST(RunFile, HostileFilesAreRefusedWithALineAndLeaveNoRun)
{
    struct Case
    {
        char const* m_Name;
        std::function<void(Bytes&)> m_Damage;
        char const* m_Line;
    };
    // The counts are judged against the file's size. So a huge count, one count too many or too
    // few, a trailing byte and a cut last mark all give the same line.
    Case const cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "no magic"},
        {"magic cut short", [](Bytes& b) { b.resize(3); }, "no magic"},
        {"foreign magic", [](Bytes& b) { b[0] = 'X'; }, "no magic"},
        {"later version", [](Bytes& b) { PutU32(b, 4, 2); }, "unknown version"},
        {"header cut short", [](Bytes& b) { b.resize(ScoreCountAt + 2); }, "header cut short"},
        {"negative final score", [](Bytes& b) { PutU32(b, ScoreAt, 0xFFFFFFFFu); }, "negative score"},
        {"lane count far beyond the file", [](Bytes& b) { PutU32(b, LaneCountAt, 0xFFFFFFFFu); },
         "counts do not match"},
        {"score count far beyond the file", [](Bytes& b) { PutU32(b, ScoreCountAt, 0x7FFFFFFFu); },
         "counts do not match"},
        {"one lane change too many", [](Bytes& b) { PutU32(b, LaneCountAt, 4); }, "counts do not match"},
        {"one score change too few", [](Bytes& b) { PutU32(b, ScoreCountAt, 2); }, "counts do not match"},
        {"a byte after the last change", [](Bytes& b) { b.push_back(0); }, "counts do not match"},
        {"last change cut short", [](Bytes& b) { b.pop_back(); }, "counts do not match"},
        {"lane change going back in time", [](Bytes& b) { PutU32(b, LaneAt(2), 69999); },
         "goes back in time"},
        {"negative lane change time", [](Bytes& b) { PutU32(b, LaneAt(0), 0xFFFFFFF0u); },
         "goes back in time"},
        {"score change going back in time", [](Bytes& b) { PutU32(b, ScoreMarkAt(1), 65535); },
         "goes back in time"},
        {"lane 3", [](Bytes& b) { b[LaneAt(1) + 4] = 3; }, "a lane outside -2 ... 2"},
        {"lane -3", [](Bytes& b) { b[LaneAt(1) + 4] = 0xFD; }, "a lane outside -2 ... 2"},
        {"negative score change", [](Bytes& b) { PutU32(b, ScoreMarkAt(2) + 4, 0x80000000u); },
         "a negative score"},
    };
    TestSupport::TempDir dir("sonavex-run");
    std::string const path = dir.File("song.ogg.run");
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Every case damages a fresh, valid encoding, so each checks only its own fault.
        Bytes bytes = Encoded(SampleRun());
        c.m_Damage(bytes);
        ASSERT_TRUE(TestSupport::WriteBytes(path, bytes));
        // The run starts out filled, so the empty lists and zero score below show that a failed
        // Read clears it.
        BestRun run = SampleRun();
        std::string const log = TestSupport::CaptureLog([&] { EXPECT_FALSE(RunFile::Read(path, run)); });
        EXPECT_NE(log.find(c.m_Line), std::string::npos) << log;
        EXPECT_NE(log.find("is no best run"), std::string::npos) << log;
        EXPECT_TRUE(run.m_Lanes.empty());
        EXPECT_TRUE(run.m_Scores.empty());
        EXPECT_EQ(run.m_Score, 0);
    }
}

TEST(RunFile, AFileLongerThanAnyRunAndAMissingFileGiveNoRun)
{
    TestSupport::TempDir dir("sonavex-run");
    // A valid start followed by more than any run holds: only the start is read.
    Bytes bytes = Encoded(SampleRun());
    // The encoding stays valid at its start and zeros pad it to one byte past MaxFileSize. Read
    // must refuse the file for its size alone.
    bytes.resize(RunFile::MaxFileSize + 1, 0);
    std::string const path = dir.File("long.run");
    ASSERT_TRUE(TestSupport::WriteBytes(path, bytes));
    BestRun run;
    std::string const log = TestSupport::CaptureLog([&] { EXPECT_FALSE(RunFile::Read(path, run)); });
    EXPECT_NE(log.find("too long"), std::string::npos) << log;
    EXPECT_FALSE(RunFile::Read(dir.File("missing.run"), run));
    // A folder is no run.
    EXPECT_FALSE(RunFile::Read(dir.Path(), run));
}

TEST(RunFile, TheTrackStampIsTheLengthAndCrc32OfTheTrackFile)
{
    unsigned char const check[] = "123456789";
    EXPECT_EQ(RunFile::Crc32(check, 9), 0xCBF43926u); // the CRC-32's check value
    EXPECT_EQ(RunFile::Crc32(check, 0), 0u);

    TestSupport::TempDir dir("sonavex-run");
    std::string const path = dir.File("song.ogg.trk");
    Bytes bytes(check, check + 9);
    ASSERT_TRUE(TestSupport::WriteBytes(path, bytes));
    TrackStamp stamp;
    ASSERT_TRUE(RunFile::StampTrack(path, stamp));
    EXPECT_EQ(stamp.m_Length, 9u);
    EXPECT_EQ(stamp.m_Checksum, 0xCBF43926u);

    // One byte changed, same length: another course.
    bytes[4] ^= 1;
    ASSERT_TRUE(TestSupport::WriteBytes(path, bytes));
    TrackStamp changed;
    ASSERT_TRUE(RunFile::StampTrack(path, changed));
    EXPECT_EQ(changed.m_Length, 9u);
    EXPECT_NE(changed, stamp);
    EXPECT_FALSE(RunFile::StampTrack(dir.File("missing.trk"), changed));
}

TEST(RunRecorder, KeepsOnlyChangesWithinTheRoomReservedAtTheStart)
{
    RunRecorder recorder;
    TrackStamp const track{100, 7};
    // The room is reserved here: 3 * LaneChangesPerSecond + 16 lane changes and 3 + 16 score
    // changes.
    recorder.Begin(track, Fixed(2), 3);
    std::size_t const laneRoom = recorder.GetRun().m_Lanes.capacity();
    std::size_t const scoreRoom = recorder.GetRun().m_Scores.capacity();
    EXPECT_EQ(laneRoom, 3u * RunRecorder::LaneChangesPerSecond + 16u);
    EXPECT_EQ(scoreRoom, 3u + 16u);

    // Lane 0 and score 0 are where a race starts: not recorded.
    recorder.Record(Fixed(0), 0, 0);
    recorder.Record(Fixed(1), 1, 0);
    recorder.Record(Fixed(1), 1, 100);
    recorder.Record(Fixed(2), -1, 100);
    BestRun const& run = recorder.GetRun();
    EXPECT_EQ(run.m_Track, track);
    ASSERT_EQ(run.m_Lanes.size(), 2u);
    EXPECT_EQ(run.m_Lanes[0].m_Time, Fixed(1));
    EXPECT_EQ(run.m_Lanes[0].m_Lane, 1);
    EXPECT_EQ(run.m_Lanes[1].m_Lane, -1);
    ASSERT_EQ(run.m_Scores.size(), 1u);
    EXPECT_EQ(run.m_Scores[0].m_Score, 100);
    EXPECT_TRUE(recorder.IsComplete());

    // A change every frame fills the room: the recording stops, never grows.
    for (std::size_t i = 0; i <= laneRoom; ++i)
        recorder.Record(Fixed(2), static_cast<int>(i % 2), 100);
    EXPECT_FALSE(recorder.IsComplete());
    // The capacity does not change, so the list was never reallocated. Recording stops at the
    // reserved size, and IsComplete shows that changes were dropped.
    EXPECT_EQ(recorder.GetRun().m_Lanes.capacity(), laneRoom);
    EXPECT_EQ(recorder.GetRun().m_Lanes.size(), laneRoom);

    // The next race starts afresh.
    recorder.Begin(track, Fixed(2), 3);
    EXPECT_TRUE(recorder.IsComplete());
    EXPECT_TRUE(recorder.GetRun().m_Lanes.empty());
}
