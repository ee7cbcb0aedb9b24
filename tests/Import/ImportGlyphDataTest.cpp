/*
 * Tests ImportGlyphData on files made of "GLY", a version byte, a 4-byte header value for versions
 * after '0', and then records of nine little-endian 32-bit fields. The records land in a table
 * indexed by character code, and unfilled slots hold -1 in their character field. ReadBack writes
 * the bytes to a temporary file, imports it and keeps the log. The tests cover where each record
 * is placed, the header value, malformed headers, a missing file, duplicate codes, trailing
 * partial records and codes out of range.
 */
#include "Velmora/Import/ImportGlyphData.h"

#include <gtest/gtest.h>

#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
void PutLE32(std::vector<unsigned char>& out, I32 value)
{
    // Going through U32 writes negative values as their two's-complement bytes. The lowest byte
    // goes first, so 0x01020304 becomes 04 03 02 01.
    U32 v = static_cast<U32>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// A glyph record whose fields are derived from the code, so each field's
// position in the record is checked.
Glyph MakeGlyph(I32 code, I32 salt = 0)
{
    // The salt changes only the second field, so two records with the same code can still be told
    // apart.
    return Glyph{code,     code + 1 + salt, code + 2, code + 3,   code + 4,
                 code + 5, -(code + 6),     code + 7, -(code + 8)};
}

void PutGlyph(std::vector<unsigned char>& out, Glyph const& g)
{
    // Nine fields of 4 bytes each, 36 bytes per record, in the order the importer reads them.
    for (I32 v :
         {g.m_Char, g.m_X, g.m_Y, g.m_Width, g.m_Height, g.m_AdvanceX, g.m_AdvanceY, g.m_Unused, g.m_Top})
        PutLE32(out, v);
}

std::vector<unsigned char> Header(char version)
{
    // The version travels as the fourth byte, a character such as '0'.
    return {'G', 'L', 'Y', static_cast<unsigned char>(version)};
}

void ExpectGlyph(Glyph const& actual, Glyph const& expected)
{
    EXPECT_EQ(actual.m_Char, expected.m_Char);
    EXPECT_EQ(actual.m_X, expected.m_X);
    EXPECT_EQ(actual.m_Y, expected.m_Y);
    EXPECT_EQ(actual.m_Width, expected.m_Width);
    EXPECT_EQ(actual.m_Height, expected.m_Height);
    EXPECT_EQ(actual.m_AdvanceX, expected.m_AdvanceX);
    EXPECT_EQ(actual.m_AdvanceY, expected.m_AdvanceY);
    EXPECT_EQ(actual.m_Unused, expected.m_Unused);
    EXPECT_EQ(actual.m_Top, expected.m_Top);
}

class ImportGlyphDataTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.IsValid()); }

    // Writes the bytes, reads them back and keeps the log of the read.
    GlyphData ReadBack(std::vector<unsigned char> const& bytes)
    {
        std::string path = m_Dir.File("font.gly");
        EXPECT_TRUE(TestSupport::WriteBytes(path, bytes));
        TestSupport::LogCapture log;
        GlyphData data = Import::ImportGlyphData(path);
        m_Log = log.Text();
        return data;
    }

    TestSupport::TempDir m_Dir;
    std::string m_Log;
};

TEST_F(ImportGlyphDataTest, RecordsAreStoredAtTheirCharacterCode)
{
    std::vector<unsigned char> bytes = Header('0');
    PutGlyph(bytes, MakeGlyph(65));
    PutGlyph(bytes, MakeGlyph(32));
    GlyphData data = ReadBack(bytes);

    // Version '0' carries no header value, and the imported value is 0.
    EXPECT_EQ(data.m_HeaderValue, 0);
    // The table is as long as the highest code plus one: 65 + 1 = 66. Record order in the file
    // does not matter.
    ASSERT_EQ(data.m_Glyphs.size(), 66u);
    for (std::size_t i = 0; i < data.m_Glyphs.size(); ++i)
    {
        if (i != 32 && i != 65)
        {
            EXPECT_EQ(data.m_Glyphs[i].m_Char, -1) << "slot " << i;
        }
    }
    ExpectGlyph(data.m_Glyphs[32], MakeGlyph(32));
    ExpectGlyph(data.m_Glyphs[65], MakeGlyph(65));
    EXPECT_EQ(m_Log.find("[E]"), std::string::npos) << m_Log;
}

TEST_F(ImportGlyphDataTest, LaterVersionsCarryAHeaderValue)
{
    std::vector<unsigned char> bytes = Header('1');
    // For version '1' the four bytes after the header are the header value, and the records follow
    // them.
    PutLE32(bytes, -123456);
    PutGlyph(bytes, MakeGlyph(3));
    GlyphData data = ReadBack(bytes);

    EXPECT_EQ(data.m_HeaderValue, -123456);
    ASSERT_EQ(data.m_Glyphs.size(), 4u);
    ExpectGlyph(data.m_Glyphs[3], MakeGlyph(3));
}

TEST_F(ImportGlyphDataTest, BadHeadersGiveAnEmptyTable)
{
    std::vector<unsigned char> shortValue = Header('2');
    // Version '2' expects a 4-byte header value, but only one byte follows, so the header is
    // short.
    shortValue.push_back(1);
    // 0x2F is the ASCII character just below '0'.
    std::vector<unsigned char> lowVersion = Header(0x2F);
    PutGlyph(lowVersion, MakeGlyph(65));
    std::vector<unsigned char> wrongMagic = {'G', 'L', 'X', '0'};
    PutGlyph(wrongMagic, MakeGlyph(65));

    struct
    {
        char const* name;
        std::vector<unsigned char> bytes;
        char const* message;
    } const cases[] = {
        {"empty file", {}, "[E] ImportGlyphData: invalid header/1.\n"},
        {"three bytes", {'G', 'L', 'Y'}, "[E] ImportGlyphData: invalid header/1.\n"},
        {"header value cut short", shortValue, "[E] ImportGlyphData: invalid header/1.\n"},
        {"wrong magic", wrongMagic, "[E] ImportGlyphData: invalid header/2.\n"},
        {"version below '0'", lowVersion, "[E] ImportGlyphData: invalid header/3.\n"},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        GlyphData data = ReadBack(c.bytes);
        EXPECT_EQ(data.m_HeaderValue, -1);
        EXPECT_TRUE(data.m_Glyphs.empty());
        EXPECT_NE(m_Log.find(c.message), std::string::npos) << m_Log;
    }
}

TEST_F(ImportGlyphDataTest, MissingFileGivesAnEmptyTableSilently)
{
    TestSupport::LogCapture log;
    // A file that cannot be opened gives the same empty result as a bad header, but logs no error.
    GlyphData data = Import::ImportGlyphData(m_Dir.File("missing.gly"));
    EXPECT_EQ(data.m_HeaderValue, -1);
    EXPECT_TRUE(data.m_Glyphs.empty());
    EXPECT_EQ(log.Text().find("[E]"), std::string::npos) << log.Text();
}

TEST_F(ImportGlyphDataTest, LaterRecordWinsAndTrailingBytesAreIgnored)
{
    std::vector<unsigned char> bytes = Header('0');
    PutGlyph(bytes, MakeGlyph(10));
    // Same code 10 with a different salt. The later record replaces the earlier one.
    PutGlyph(bytes, MakeGlyph(10, 100));
    PutGlyph(bytes, MakeGlyph(4));
    // 35 bytes of a further record: not a whole one, so it is dropped.
    std::vector<unsigned char> partial;
    PutGlyph(partial, MakeGlyph(200));
    // 35 bytes are one short of a 36-byte record.
    bytes.insert(bytes.end(), partial.begin(), partial.begin() + 35);
    GlyphData data = ReadBack(bytes);

    // The highest code read is 10, so the table has 11 slots. The cut-off code-200 record did not
    // grow it.
    ASSERT_EQ(data.m_Glyphs.size(), 11u);
    ExpectGlyph(data.m_Glyphs[10], MakeGlyph(10, 100));
    ExpectGlyph(data.m_Glyphs[4], MakeGlyph(4));
}

// A character code outside 0...65535 would ask for a table of up to two
// thousand million entries; such records are skipped with a warning.
TEST_F(ImportGlyphDataTest, CodesOutsideTheTableRangeAreSkipped)
{
    std::vector<unsigned char> bytes = Header('0');
    // -5 is below the range, and 2000000000 and 65536 are above it. 7 and 65535 are kept.
    PutGlyph(bytes, MakeGlyph(-5));
    PutGlyph(bytes, MakeGlyph(2000000000));
    PutGlyph(bytes, MakeGlyph(65536));
    PutGlyph(bytes, MakeGlyph(7));
    PutGlyph(bytes, MakeGlyph(65535));
    GlyphData data = ReadBack(bytes);

    // 65535 is the highest accepted code, so the table is 65536 long.
    ASSERT_EQ(data.m_Glyphs.size(), 65536u);
    ExpectGlyph(data.m_Glyphs[7], MakeGlyph(7));
    ExpectGlyph(data.m_Glyphs[65535], MakeGlyph(65535));
    for (I32 code : {-5, 2000000000, 65536})
    {
        std::string line =
            "[W] ImportGlyphData: skipped glyph record with character code " + std::to_string(code) + ".\n";
        EXPECT_NE(m_Log.find(line), std::string::npos) << m_Log;
    }
}
} // namespace
