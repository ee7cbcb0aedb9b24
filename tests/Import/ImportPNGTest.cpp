/*
 * Tests for ImportPNG. Each decode case describes a small PNG that TestFiles writes out. The file
 * is then imported both top-down and flipped, and the test compares the format, size and the bytes
 * of the decoded rows with the expected ones. Further tests cover the flip itself, the debug log
 * of the row copy, missing and damaged files, and the size limits. Those limits are checked with
 * real files and with hand-built headers that only declare huge sizes.
 */
#include "Velmora/Import/ImportPNG.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using TestFiles::PNGDescription;

namespace
{
// One decoded image per entry. expected is always stored top-down, and the flipped result is
// derived from it by reversing rows.
struct DecodeCase
{
    char const* name;
    int colorType;
    int bitDepth;
    int width;
    int height;
    std::vector<unsigned> samples; // one per channel; palette images: indices
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    // transparentColor is only written when this flag is set. Grey images use its gray field and
    // RGB images use red, green and blue.
    bool hasTransparentColor;
    png_color_16 transparentColor;
    Image::Format format;
    std::vector<unsigned char> expected; // top-down rows
    bool interlaced;
};

// Three entries, shared by the palette cases of depth 2, 4 and 8.
std::vector<png_color> const Palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};

// Zeroing first leaves the fields not set here, such as index, at 0.
png_color_16 Color16(png_uint_16 gray, png_uint_16 r, png_uint_16 g, png_uint_16 b)
{
    png_color_16 c = {};
    c.gray = gray;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Every colour type and bit depth a PNG may have, the palette and
// transparency cases, and an interlaced file. After decoding every sample is
// one byte: packed grey is widened to 0...255, 16-bit samples keep their
// high byte, palettes become RGB and a transparency chunk becomes alpha.
// clang-format off
std::vector<DecodeCase> const DecodeCases = {
    {"Gray1", PNG_COLOR_TYPE_GRAY, 1, 3, 2, {1, 0, 1, 0, 1, 0}, {}, {}, false, {},
     Image::FormatLuminance, {255, 0, 255, 0, 255, 0}, false},
    {"Gray2", PNG_COLOR_TYPE_GRAY, 2, 3, 2, {0, 1, 2, 3, 2, 1}, {}, {}, false, {},
     Image::FormatLuminance, {0, 85, 170, 255, 170, 85}, false},
    {"Gray4", PNG_COLOR_TYPE_GRAY, 4, 3, 2, {0, 5, 15, 10, 1, 2}, {}, {}, false, {},
     Image::FormatLuminance, {0, 85, 255, 170, 17, 34}, false},
    {"Gray8", PNG_COLOR_TYPE_GRAY, 8, 3, 2, {1, 2, 3, 250, 251, 252}, {}, {}, false, {},
     Image::FormatLuminance, {1, 2, 3, 250, 251, 252}, false},
    {"Gray16", PNG_COLOR_TYPE_GRAY, 16, 3, 2, {0x1200, 0x3400, 0xFF00, 0x0100, 0x0000, 0xAB00}, {}, {},
     false, {}, Image::FormatLuminance, {0x12, 0x34, 0xFF, 0x01, 0x00, 0xAB}, false},
    {"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 2, {10, 255, 20, 128, 30, 0, 40, 64}, {}, {}, false, {},
     Image::FormatLuminanceAlpha, {10, 255, 20, 128, 30, 0, 40, 64}, false},
    {"GrayAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, 1, {0x1000, 0xFF00, 0x2000, 0x8000}, {}, {}, false, {},
     Image::FormatLuminanceAlpha, {0x10, 0xFF, 0x20, 0x80}, false},
    {"RGB8", PNG_COLOR_TYPE_RGB, 8, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}, false, {},
     Image::FormatRGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false},
    {"RGB16", PNG_COLOR_TYPE_RGB, 16, 2, 1, {0x0100, 0x0200, 0x0300, 0xFE00, 0xFD00, 0xFC00}, {}, {}, false,
     {}, Image::FormatRGB, {1, 2, 3, 0xFE, 0xFD, 0xFC}, false},
    {"RGBA8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, 2,
     {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
     {}, {}, false, {}, Image::FormatRGBA,
     {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
     false},
    {"RGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 2, {0x1100, 0x2200, 0x3300, 0x4400, 0x5500, 0x6600, 0x7700, 0x8800},
     {}, {}, false, {}, Image::FormatRGBA, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, false},
    {"Palette1", PNG_COLOR_TYPE_PALETTE, 1, 3, 2, {0, 1, 1, 1, 0, 0}, {{10, 20, 30}, {40, 50, 60}}, {}, false,
     {}, Image::FormatRGB, {10, 20, 30, 40, 50, 60, 40, 50, 60, 40, 50, 60, 10, 20, 30, 10, 20, 30}, false},
    {"Palette2", PNG_COLOR_TYPE_PALETTE, 2, 3, 1, {2, 1, 0}, Palette, {}, false, {}, Image::FormatRGB,
     {70, 80, 90, 40, 50, 60, 10, 20, 30}, false},
    {"Palette4", PNG_COLOR_TYPE_PALETTE, 4, 3, 1, {1, 2, 0}, Palette, {}, false, {}, Image::FormatRGB,
     {40, 50, 60, 70, 80, 90, 10, 20, 30}, false},
    {"Palette8", PNG_COLOR_TYPE_PALETTE, 8, 3, 2, {2, 0, 1, 0, 0, 2}, Palette, {}, false, {}, Image::FormatRGB,
     {70, 80, 90, 10, 20, 30, 40, 50, 60, 10, 20, 30, 10, 20, 30, 70, 80, 90}, false},
    // Entries past the end of the transparency chunk are opaque.
    {"PaletteWithTransparency", PNG_COLOR_TYPE_PALETTE, 8, 3, 1, {0, 1, 2}, Palette, {0, 128}, false, {},
     Image::FormatRGBA, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}, false},
    {"RGBWithTransparentColor", PNG_COLOR_TYPE_RGB, 8, 2, 1, {1, 2, 3, 4, 5, 6}, {}, {}, true,
     Color16(0, 4, 5, 6), Image::FormatRGBA, {1, 2, 3, 255, 4, 5, 6, 0}, false},
    {"GrayWithTransparentColor", PNG_COLOR_TYPE_GRAY, 8, 3, 1, {7, 8, 9}, {}, {}, true, Color16(8, 0, 0, 0),
     Image::FormatLuminanceAlpha, {7, 255, 8, 0, 9, 255}, false},
    {"InterlacedRGB8", PNG_COLOR_TYPE_RGB, 8, 3, 3, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                      15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
     {}, {}, false, {}, Image::FormatRGB, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                          15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
     true},
};
// clang-format on

class ImportPNGTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.IsValid()); }

    TestSupport::TempDir m_Dir;
};

// Counts width * height * bytes per pixel, so the rows are expected to be packed with no padding
// between them.
std::vector<unsigned char> Pixels(Image const& image)
{
    int bytes = image.GetWidth() * image.GetHeight() * Image::GetBytesPerPixel(image.GetFormat());
    unsigned char const* data = image.GetDataPtr();
    return std::vector<unsigned char>(data, data + bytes);
}

// Copies whole rows from the last to the first. The size must be a multiple of rowBytes, and
// "row-- > 0" tests before decrementing, so the unsigned counter never wraps. For example, 24
// bytes with rowBytes 12 give bytes 12..23 and then 0..11.
std::vector<unsigned char> ReverseRows(std::vector<unsigned char> const& pixels, std::size_t rowBytes)
{
    std::vector<unsigned char> result;
    for (std::size_t row = pixels.size() / rowBytes; row-- > 0;)
        result.insert(result.end(), pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes);
    return result;
}

// rowBytes comes from the decoded format, not the file's. For example, PaletteWithTransparency is
// 3 pixels of RGBA, so 12 bytes.
TEST_F(ImportPNGTest, DecodesEveryColorTypeAndDepthIntoItsFormat)
{
    for (DecodeCase const& c : DecodeCases)
    {
        SCOPED_TRACE(c.name);
        PNGDescription d;
        d.width = c.width;
        d.height = c.height;
        d.bitDepth = c.bitDepth;
        d.colorType = c.colorType;
        d.interlaced = c.interlaced;
        d.palette = c.palette;
        d.paletteAlpha = c.paletteAlpha;
        d.hasTransparentColor = c.hasTransparentColor;
        d.transparentColor = c.transparentColor;
        d.SetSamples(c.samples);
        std::string path = m_Dir.File(std::string(c.name) + ".png");
        ASSERT_TRUE(TestFiles::WritePNG(path, d));

        std::size_t rowBytes = static_cast<std::size_t>(c.width) * Image::GetBytesPerPixel(c.format);
        for (bool flip : {false, true})
        {
            SCOPED_TRACE(flip ? "flipped" : "top-down");
            Ptr<Image> image = Import::ImportPNG(path, flip);
            ASSERT_NE(image.Get(), nullptr);
            // A count of 1 means the returned Ptr is the image's only holder.
            EXPECT_EQ(GetRefCount(image), 1);
            EXPECT_EQ(image->GetFormat(), c.format);
            EXPECT_EQ(image->GetWidth(), c.width);
            EXPECT_EQ(image->GetHeight(), c.height);
            EXPECT_EQ(Pixels(*image), flip ? ReverseRows(c.expected, rowBytes) : c.expected);
        }
    }
}

TEST_F(ImportPNGTest, FlipPutsTheLastRowFirst)
{
    // 4 x 2 RGBA: 32 bytes, and flipped the first 16 are the file's second row.
    std::string path = m_Dir.File("rgba.png");
    ASSERT_TRUE(TestFiles::WriteSimplePNG(path, 4, 2, true));
    Ptr<Image> top = Import::ImportPNG(path, false);
    Ptr<Image> bottom = Import::ImportPNG(path, true);
    ASSERT_TRUE(top && bottom);
    // The allocation behind the pixel data holds 4 * 2 * 4 = 32 bytes.
    EXPECT_EQ(GetBlockHeader(top->GetDataPtr())->m_Count, 32);
    std::vector<unsigned char> t = Pixels(*top), b = Pixels(*bottom);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 16, t.begin() + 16));
    EXPECT_TRUE(std::equal(b.begin() + 16, b.end(), t.begin()));
}

// Four RGB pixels are 12 bytes per row. Only the prefixes of the logged addresses are checked,
// since the values change from run to run.
TEST_F(ImportPNGTest, LogsTheRowCopy)
{
    std::string path = m_Dir.File("rgb.png");
    ASSERT_TRUE(TestFiles::WriteSimplePNG(path, 4, 2, false));
    TestSupport::LogCapture log;
    Ptr<Image> image = Import::ImportPNG(path, true);
    ASSERT_NE(image.Get(), nullptr);
    EXPECT_NE(log.Text().find("[D] png_get_rows, rowbytes=12 image addr=0x"), std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find(" rowptr=0x"), std::string::npos);
}

TEST_F(ImportPNGTest, MissingFileIsReported)
{
    std::string path = m_Dir.File("missing.png");
    TestSupport::LogCapture log;
    EXPECT_EQ(Import::ImportPNG(path, true), nullptr);
    EXPECT_NE(log.Text().find("[E] Import::ImportPNG: failed to open file: " + path + "\n"),
              std::string::npos)
        << log.Text();
}

// A start of a PNG file (signature and IHDR chunk) declaring any size.
std::vector<unsigned char> PNGHeader(unsigned width, unsigned height, unsigned char depth,
                                     unsigned char colorType)
{
    // Eight signature bytes, then the IHDR chunk's length of 13 and its type.
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // Width and then height, each as four big-endian bytes.
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(v >> shift));
    // Bit depth and colour type, then compression, filter and interlace method, all 0.
    out.insert(out.end(), {depth, colorType, 0, 0, 0});
    // The CRC covers the chunk type and data: 4 + 13 = 17 bytes starting at offset 12. No IDAT or
    // IEND follows, so the file ends after this chunk.
    uLong crc = crc32(0, out.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(crc >> shift));
    return out;
}

// Files libpng rejects come back as null; libpng's own message is the report.
TEST_F(ImportPNGTest, DamagedFilesFailCleanly)
{
    // A valid 16 x 16 file whose bytes are cut or altered for the cases below.
    std::string good = m_Dir.File("good.png");
    ASSERT_TRUE(TestFiles::WriteSimplePNG(good, 16, 16, true));
    std::vector<unsigned char> bytes = TestSupport::ReadBytes(good);
    ASSERT_GT(bytes.size(), 60u);

    // Offset 29 is 8 signature bytes + 4 length + 4 type + 13 data, which is the first byte of the
    // IHDR CRC.
    std::vector<unsigned char> badCrc = bytes;
    badCrc[29] ^= 0xFF; // the IHDR checksum

    // Twenty bytes end inside the IHDR data, and dropping the last 30 bytes cuts into the end of
    // the file. A depth of 5 is not a PNG bit depth, and a width of 0 is not a valid size.
    struct
    {
        char const* name;
        std::vector<unsigned char> bytes;
    } const cases[] = {
        {"empty", {}},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}},
        {"signature only", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8)},
        {"cut in the header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 20)},
        {"cut in the pixels", std::vector<unsigned char>(bytes.begin(), bytes.end() - 30)},
        {"bad header checksum", badCrc},
        {"zero width", PNGHeader(0, 4, 8, PNG_COLOR_TYPE_RGB)},
        {"bad depth", PNGHeader(4, 4, 5, PNG_COLOR_TYPE_RGB)},
    };
    // Every case overwrites the same damaged.png before it is imported.
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = m_Dir.File("damaged.png");
        ASSERT_TRUE(TestSupport::WriteBytes(path, c.bytes));
        EXPECT_EQ(Import::ImportPNG(path, true), nullptr);
    }
}

// 32767 is accepted in either direction, while 32768 and 40000 are refused. The error names the
// depth and colour type the file declares.
TEST_F(ImportPNGTest, SizesBeyondSixteenBitsAreRefused)
{
    // Real files at and past the limit, in both directions.
    struct
    {
        int width, height, colorType;
        bool accepted;
        char const* message;
    } const cases[] = {
        {32767, 1, PNG_COLOR_TYPE_GRAY, true, ""},
        {1, 32767, PNG_COLOR_TYPE_GRAY, true, ""},
        {32768, 1, PNG_COLOR_TYPE_GRAY, false, "(depth=8 color_type=0)"},
        {1, 40000, PNG_COLOR_TYPE_RGB, false, "(depth=8 color_type=2)"},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        PNGDescription d;
        d.width = c.width;
        d.height = c.height;
        d.colorType = c.colorType;
        // Every pixel byte is set to 0x5A, one full row of RowBytes for each line of the image.
        d.packedRows.assign(d.RowBytes() * d.height, 0x5A);
        std::string path = m_Dir.File("big.png");
        ASSERT_TRUE(TestFiles::WritePNG(path, d));

        TestSupport::LogCapture log;
        Ptr<Image> image = Import::ImportPNG(path, true);
        EXPECT_EQ(image.Get() != nullptr, c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(image->GetWidth(), c.width);
            EXPECT_EQ(image->GetHeight(), c.height);
        }
        else
        {
            EXPECT_NE(log.Text().find(std::string("[E] Import::ImportPNG: unsupported image format ") +
                                      c.message + "\n"),
                      std::string::npos)
                << log.Text();
        }
    }

    // Headers alone that declare huge images are refused before libpng
    // would set aside rows for them: past 16 bits as unsupported, and within
    // them when the pixels cannot fit the Image's 32-bit byte count.
    struct
    {
        unsigned width, height;
        unsigned char colorType;
        char const* message;
    } const headers[] = {
        {100000, 100000, PNG_COLOR_TYPE_RGB_ALPHA, "unsupported image format (depth=8 color_type=6)"},
        {32767, 32767, PNG_COLOR_TYPE_RGB_ALPHA, "could not allocate data for Image."},
        {32767, 32767, PNG_COLOR_TYPE_PALETTE, "could not allocate data for Image."},
    };
    // RGBA at 32767 x 32767 is 32767 * 32767 * 4 = 4,294,705,156 bytes. A palette image decodes to
    // RGB at 3 bytes per pixel, which gives 3,221,028,867 bytes. Both are above 2,147,483,647, and
    // both are expected to fail as "could not allocate".
    for (auto const& h : headers)
    {
        SCOPED_TRACE(h.message);
        std::string path = m_Dir.File("huge.png");
        ASSERT_TRUE(TestSupport::WriteBytes(path, PNGHeader(h.width, h.height, 8, h.colorType)));
        TestSupport::LogCapture log;
        EXPECT_EQ(Import::ImportPNG(path, false), nullptr);
        EXPECT_NE(log.Text().find(std::string("[E] Import::ImportPNG: ") + h.message + "\n"),
                  std::string::npos)
            << log.Text();
    }
}
} // namespace
