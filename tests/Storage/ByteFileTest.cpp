/*
 * Tests ByteWriter, whose little-endian output ByteReader reads back. Save writes those bytes
 * through DurableFile, replacing longer earlier content and leaving no other file behind.
 * ByteFile::ReadStart reads at most a limit of bytes from regular files only and reports the full
 * file size.
 */
#include "Storage/ByteFile.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Velmora/Import/ByteReader.h"
#include "tests/Support/TestSupport.h"

using namespace TestSupport;
using namespace Velmora;

namespace
{
// Bytes turns an Array<U8> into a std::vector so gtest can compare and print it.
std::vector<unsigned char> Bytes(Array<U8> const& bytes)
{
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST(ByteWriter, PutsLittleEndianValuesThatByteReaderReadsBack)
{
    ByteWriter out;
    out.PutU8(0xA1);
    out.PutU16(0xB2C3);
    out.PutU32(0xD4E5F607u);
    out.PutI32(-2);
    out.PutFloat(1.0f);
    out.PutText("ab");
    // Least significant byte first: 0xB2C3 is C3 B2, -2 is FE FF FF FF, and 1.0f (0x3F800000) is
    // 00 00 80 3F. The text is written with no length and no terminator.
    std::vector<unsigned char> const expected = {0xA1, 0xC3, 0xB2, 0x07, 0xF6, 0xE5, 0xD4, 0xFE, 0xFF,
                                                 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 'a',  'b'};
    EXPECT_EQ(Bytes(out.GetBytes()), expected);

    ByteReader in(out.GetBytes().data(), out.GetBytes().size());
    EXPECT_EQ(in.ReadU8(), 0xA1);
    EXPECT_EQ(in.ReadU16(), 0xB2C3);
    EXPECT_EQ(in.ReadU32(), 0xD4E5F607u);
    EXPECT_EQ(in.ReadI32(), -2);
    EXPECT_EQ(in.ReadFloat(), 1.0f);
    EXPECT_EQ(in.ReadText(2), "ab");
    // Reading back exactly what was written leaves no bytes and no failure.
    EXPECT_FALSE(in.IsFailed());
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // Saved whole, through DurableFile.
    TempDir dir("velmora-bytefile");
    std::string const path = dir / "song.ogg.scr";
    // The old content is longer than the new, so any leftover bytes would show in the comparison
    // below.
    ASSERT_TRUE(WriteText(path, "an older and longer content"));
    EXPECT_EQ(out.Save(path), DurableFile::Written);
    EXPECT_EQ(ReadText(path), std::string(expected.begin(), expected.end()));
    // The folder holds only the saved file afterwards.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"song.ogg.scr"});
}

TEST(ByteFile, ReadStartTakesAtMostTheLimitOfRegularFilesOnly)
{
    TempDir dir("velmora-bytefile");
    ASSERT_TRUE(WriteText(dir / "ten", "0123456789"));
    ASSERT_TRUE(WriteText(dir / "empty", ""));
    // A named pipe: opening it to read would block until a writer appears.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case
    {
        char const* m_Name;
        std::size_t m_Limit;
        bool m_Opened;
        std::string m_Bytes;
        long long m_FileSize;
    } const cases[] = {
        {"ten", 100, true, "0123456789", 10}, {"ten", 10, true, "0123456789", 10},
        {"ten", 4, true, "0123", 10},         {"empty", 100, true, "", 0},
        {"missing", 100, false, "", 0},       {"", 100, false, "", 0}, // the folder itself
        {"fifo", 100, false, "", 0},                                   // refused without waiting for a writer
    };
    for (Case const& c : cases)
    {
        // The bytes start as "xxx" and the size as -1, so each case shows that ReadStart replaces
        // both, even when it refuses: it leaves no bytes and a size of 0.
        Array<U8> bytes(3, 'x');
        long long fileSize = -1;
        std::string const path = dir / c.m_Name;
        EXPECT_EQ(ByteFile::ReadStart(path, c.m_Limit, bytes, fileSize), c.m_Opened) << c.m_Name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.m_Bytes) << c.m_Name << " " << c.m_Limit;
        EXPECT_EQ(fileSize, c.m_FileSize) << c.m_Name;
    }
}
} // namespace
