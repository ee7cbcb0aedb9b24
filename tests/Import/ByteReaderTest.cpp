/*
 * Tests ByteReader, which reads little-endian integers, IEEE floats, text and raw bytes from a
 * memory block or a mapped file, moving its position on with each read. A read that would pass the
 * end yields zeros, consumes the rest and sets a failed flag that every later read keeps, even a
 * read of nothing. Open replaces whatever the reader held and clears the failure. A missing file
 * fails to open, while an empty file or a folder opens with no bytes.
 */
#include "Velmora/Import/ByteReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
// A reader over the vector's bytes; the vector must outlive it, as each test keeps it in scope.
ByteReader Over(std::vector<U8> const& bytes)
{
    return ByteReader(bytes.data(), bytes.size());
}

// The float's bit pattern, so that NaNs and payloads compare exactly where float equality would
// not.
U32 Bits(float value)
{
    U32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(ByteReaderTest, IntegersAreLittleEndian)
{
    struct Case
    {
        std::vector<U8> m_Bytes;
        U8 m_U8;
        I8 m_I8;
        U16 m_U16;
        U32 m_U32;
        I32 m_I32;
    };
    // Each width reads the same bytes from the start: 80 7F FE 7F gives 0x80 as U8, -128 as I8,
    // 0x7F80 as U16 and 0x7FFE7F80 as both U32 and I32.
    Case const cases[] = {
        {{0x01, 0x02, 0x03, 0x04}, 0x01, 1, 0x0201, 0x04030201u, 0x04030201},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFF, -1, 0xFFFF, 0xFFFFFFFFu, -1},
        {{0x00, 0x00, 0x00, 0x80}, 0x00, 0, 0x0000, 0x80000000u, -2147483647 - 1},
        {{0x80, 0x7F, 0xFE, 0x7F}, 0x80, -128, 0x7F80, 0x7FFE7F80u, 0x7FFE7F80},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.m_Bytes));
        EXPECT_EQ(Over(c.m_Bytes).ReadU8(), c.m_U8);
        EXPECT_EQ(Over(c.m_Bytes).ReadI8(), c.m_I8);
        EXPECT_EQ(Over(c.m_Bytes).ReadU16(), c.m_U16);
        EXPECT_EQ(Over(c.m_Bytes).ReadU32(), c.m_U32);
        EXPECT_EQ(Over(c.m_Bytes).ReadI32(), c.m_I32);
    }
}

TEST(ByteReaderTest, FloatsAreLittleEndianIEEESingles)
{
    struct Case
    {
        std::vector<U8> m_Bytes;
        U32 m_Bits;
    };
    // The bytes are the float's bits lowest first: 00 00 80 3F is 0x3F800000, which is 1.0.
    Case const cases[] = {
        {{0x00, 0x00, 0x80, 0x3F}, Bits(1.0f)},  {{0x00, 0x00, 0xC0, 0xBF}, Bits(-1.5f)},
        {{0x00, 0x00, 0x80, 0x7F}, 0x7F800000u}, // infinity
        {{0x01, 0x00, 0x00, 0x00}, 0x00000001u}, // the smallest denormal
        {{0x01, 0x00, 0xC0, 0x7F}, 0x7FC00001u}, // a NaN keeps its payload
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.m_Bytes));
        EXPECT_EQ(Bits(Over(c.m_Bytes).ReadFloat()), c.m_Bits);
    }
}

TEST(ByteReaderTest, ReadsMoveThroughTheBytesInOrder)
{
    // Traced: 07; 34 12 as 0x1234; 78 56 34 12 as 0x12345678; 00 00 20 40 as 0x40200000, which is
    // 2.5; then the two letters.
    std::vector<U8> const bytes = {0x07, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12,
                                   0x00, 0x00, 0x20, 0x40, 'a',  'b'};
    ByteReader in = Over(bytes);
    EXPECT_EQ(in.GetSize(), bytes.size());
    EXPECT_EQ(in.ReadU8(), 0x07);
    EXPECT_EQ(in.GetBytesLeft(), 12u);
    EXPECT_EQ(in.ReadU16(), 0x1234);
    EXPECT_EQ(in.ReadU32(), 0x12345678u);
    EXPECT_EQ(in.ReadFloat(), 2.5f);
    EXPECT_EQ(in.ReadText(2), "ab");
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FALSE(in.IsFailed());
}

TEST(ByteReaderTest, FieldsReadByTheirType)
{
    // Read takes its width from the target's type: 05 into U8, FE into I8 as -2, 02 01 into U16 as
    // 0x0102, four FF into I32 as -1, then two floats of four bytes each.
    std::vector<U8> const bytes = {0x05, 0xFE, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                   0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x03, 0x04, 0xAA};
    ByteReader in = Over(bytes);
    U8 flags = 0;
    I8 joint = 0;
    U16 count = 0;
    I32 value = 0;
    float pair[2] = {0, 0};
    U8 extra[2] = {0, 0};
    EXPECT_TRUE(in.Read(flags));
    EXPECT_TRUE(in.Read(joint));
    EXPECT_TRUE(in.Read(count));
    EXPECT_TRUE(in.Read(value));
    EXPECT_TRUE(in.Read(pair));
    EXPECT_EQ(flags, 5);
    EXPECT_EQ(joint, -2);
    EXPECT_EQ(count, 0x0102);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(pair[0], 1.0f);
    EXPECT_EQ(pair[1], 2.0f);
    // Two bytes asked for, two there; then one more than the rest.
    EXPECT_TRUE(in.Read(extra));
    EXPECT_EQ(extra[0], 3);
    EXPECT_EQ(extra[1], 4);
    EXPECT_FALSE(in.Read(extra));
    // Unlike the ReadBytes case further down, this array read keeps the one byte that was there
    // and zeroes the other.
    EXPECT_EQ(extra[0], 0xAA);
    EXPECT_EQ(extra[1], 0);
    EXPECT_TRUE(in.IsFailed());
}

TEST(ByteReaderTest, AReadPastTheEndYieldsZerosAndFails)
{
    struct Case
    {
        char const* m_Name;
        std::size_t m_Size; // bytes there (0xA5 each)
        std::function<U32(ByteReader&)> m_Read;
    };
    // Filled by the ReadBytes case; declared outside the table so that its lambda can capture it.
    unsigned char out[5];
    Case const cases[] = {
        {"ReadU8 of nothing", 0, [](ByteReader& in) { return static_cast<U32>(in.ReadU8()); }},
        {"ReadI8 of nothing", 0, [](ByteReader& in) { return static_cast<U32>(in.ReadI8()); }},
        {"ReadU16 of one byte", 1, [](ByteReader& in) { return static_cast<U32>(in.ReadU16()); }},
        {"ReadU32 of three bytes", 3, [](ByteReader& in) { return in.ReadU32(); }},
        {"ReadI32 of three bytes", 3, [](ByteReader& in) { return static_cast<U32>(in.ReadI32()); }},
        {"ReadFloat of three bytes", 3, [](ByteReader& in) { return Bits(in.ReadFloat()); }},
        {"ReadBytes of five from four", 4,
         [&out](ByteReader& in)
         {
             // The 0x5A fill and the 1000 added on success make the sum zero only if the call
             // fails and leaves all five bytes zero.
             std::memset(out, 0x5A, sizeof out);
             U32 sum = in.ReadBytes(out, sizeof out) ? 1000 : 0;
             for (unsigned char b : out)
                 sum += b;
             return sum;
         }},
        {"Skip of five from four", 4, [](ByteReader& in) { return static_cast<U32>(in.Skip(5)); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        std::vector<U8> const bytes(c.m_Size, 0xA5);
        ByteReader in = Over(bytes);
        // Each short read returns zero, fails and consumes whatever was left.
        EXPECT_EQ(c.m_Read(in), 0u);
        EXPECT_TRUE(in.IsFailed());
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

TEST(ByteReaderTest, TheFailureStays)
{
    // 01 00 00 00 reads as 1; the second ReadU32 then finds only 02 00.
    std::vector<U8> const bytes = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00};
    ByteReader in = Over(bytes);
    EXPECT_EQ(in.ReadU32(), 1u);
    EXPECT_FALSE(in.IsFailed());
    EXPECT_EQ(in.ReadU32(), 0u); // two bytes short
    EXPECT_TRUE(in.IsFailed());
    // Whatever is read afterwards, even nothing at all, yields zeros and fails.
    EXPECT_EQ(in.ReadU8(), 0);
    EXPECT_EQ(in.ReadText(0), "");
    unsigned char b = 0x5A;
    EXPECT_FALSE(in.ReadBytes(&b, 0));
    EXPECT_FALSE(in.Skip(0));
    U16 value = 7;
    EXPECT_FALSE(in.Read(value));
    // A failed Read overwrites its target with zero rather than leaving the 7.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(in.IsFailed());
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

TEST(ByteReaderTest, TextTakesWhatIsThere)
{
    struct Case
    {
        std::size_t m_Size;
        std::string m_Text;
        bool m_Failed;
        std::size_t m_Left;
    };
    // ReadText returns the bytes that remain when asked for more and then fails: 9 from six gives
    // abcdef, and even 0x7FFFFFFF still gives just those six.
    Case const cases[] = {
        {0, "", false, 6},
        {3, "abc", false, 3},
        {6, "abcdef", false, 0},
        {9, "abcdef", true, 0},
        {0x7FFFFFFF, "abcdef", true, 0},
    };
    std::vector<U8> const bytes = {'a', 'b', 'c', 'd', 'e', 'f'};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Size);
        ByteReader in = Over(bytes);
        EXPECT_EQ(in.ReadText(c.m_Size), c.m_Text);
        EXPECT_EQ(in.IsFailed(), c.m_Failed);
        EXPECT_EQ(in.GetBytesLeft(), c.m_Left);
    }
}

TEST(ByteReaderTest, AReaderOverNothingFailsAtOnce)
{
    // A default reader has no bytes, so its first read fails.
    ByteReader empty;
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.ReadI32(), 0);
    EXPECT_TRUE(empty.IsFailed());
    // A null pointer with a nonzero size is taken as empty.
    ByteReader none(nullptr, 16);
    EXPECT_EQ(none.GetSize(), 0u);
    EXPECT_EQ(none.ReadU8(), 0);
    EXPECT_TRUE(none.IsFailed());
}

TEST(ByteReaderTest, OpenMapsTheWholeFile)
{
    TestSupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    std::string const path = dir.File("bytes.bin");
    ASSERT_TRUE(TestSupport::WriteBytes(path, {0x78, 0x56, 0x34, 0x12, 0x09}));
    ByteReader copy;
    {
        ByteReader in;
        ASSERT_TRUE(in.Open(path));
        EXPECT_EQ(in.GetSize(), 5u);
        EXPECT_EQ(in.ReadU32(), 0x12345678u);
        // A copy reads on from the same place and keeps the mapping.
        copy = in;
    }
    // The copy outlives the reader that opened the file and still reads its fifth byte.
    EXPECT_EQ(copy.ReadU8(), 9);
    EXPECT_FALSE(copy.IsFailed());
    // The file had only five bytes, so the next read fails.
    EXPECT_EQ(copy.ReadU8(), 0);
    EXPECT_TRUE(copy.IsFailed());
}

TEST(ByteReaderTest, OpenTellsAMissingFileFromAnEmptyOne)
{
    TestSupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(TestSupport::WriteBytes(dir.File("empty.bin"), {}));
    struct Case
    {
        char const* m_Name;
        std::string m_Path;
        bool m_Opens;
    };
    Case const cases[] = {
        {"missing", dir.File("missing.bin"), false},
        {"empty", dir.File("empty.bin"), true},
        {"a folder", dir.Path(), true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Whatever the reader held before goes.
        std::vector<U8> const before = {1, 2, 3};
        ByteReader in = Over(before);
        // Leaves the reader failed, so the checks below show that Open drops the old bytes and
        // clears the failure.
        in.ReadU32();
        EXPECT_EQ(in.Open(c.m_Path), c.m_Opens);
        EXPECT_EQ(in.GetSize(), 0u);
        EXPECT_FALSE(in.IsFailed());
        EXPECT_EQ(in.ReadU8(), 0);
        EXPECT_TRUE(in.IsFailed());
    }
}
} // namespace
