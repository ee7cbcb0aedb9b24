/*
 * Holds two hand-drawn bitmap fonts as row strings and turns them into pixels. The small font is
 * drawn as hard-edged blocks onto a Canvas, and the display face becomes an anti-aliased coverage
 * Mask. Every design string goes through ParseBitmap. Display glyphs are then padded by one cell
 * and enlarged three times with ScaleEPX into a picture eight times larger, which DisplayTextMask
 * samples 4 × 4 times per output pixel. DisplayTextMask sizes itself with DisplayTextWidth and
 * advances its pen by the same cells plus spacing.
 */
#include "PixelFonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Datagen
{
namespace
{
// Printable ASCII, 32 ... 126. Small font: cap height 5, x-height 4, two rows
// of descent; widths vary from 1 to 5 pixels.
char const* const SmallDesigns[95] = {
    "../../../../..",                // space
    "#/#/#/./#",                     // !
    "#.#/#.#/.../.../...",           // "
    ".#.#./#####/.#.#./#####/.#.#.", // #
    ".###/#.#./.##./..##/###.",      // $
    "#..#/...#/..#./.#../#..#",      // %
    ".#../#.#./.#.#/#.#./.#.#",      // &
    "#/#/././.",                     // '
    ".#/#./#./#./.#",                // (
    "#./.#/.#/.#/#.",                // )
    ".../#.#/.#./#.#/...",           // *
    ".../.#./###/.#./...",           // +
    "../../../../.#/#.",             // ,
    ".../.../###/.../...",           // -
    "././././#",                     // .
    "..#/..#/.#./#../#..",           // /
    "###/#.#/#.#/#.#/###",           // 0
    ".#./##./.#./.#./###",           // 1
    "##./..#/.#./#../###",           // 2
    "##./..#/.#./..#/##.",           // 3
    "#.#/#.#/###/..#/..#",           // 4
    "###/#../##./..#/##.",           // 5
    ".##/#../###/#.#/###",           // 6
    "###/..#/.#./.#./.#.",           // 7
    "###/#.#/###/#.#/###",           // 8
    "###/#.#/###/..#/##.",           // 9
    "./#/./#/.",                     // :
    "../.#/../.#/#.",                // ;
    "..#/.#./#../.#./..#",           // <
    ".../###/.../###/...",           // =
    "#../.#./..#/.#./#..",           // >
    "##./..#/.#./.../.#.",           // ?
    ".##./#.##/#.##/#.../.##.",      // @
    ".##./#..#/####/#..#/#..#",      // A
    "###./#..#/###./#..#/###.",      // B
    ".###/#.../#.../#.../.###",      // C
    "###./#..#/#..#/#..#/###.",      // D
    "####/#.../###./#.../####",      // E
    "####/#.../###./#.../#...",      // F
    ".###/#.../#.##/#..#/.###",      // G
    "#..#/#..#/####/#..#/#..#",      // H
    "###/.#./.#./.#./###",           // I
    "..##/...#/...#/#..#/.##.",      // J
    "#..#/#.#./##../#.#./#..#",      // K
    "#.../#.../#.../#.../####",      // L
    "#...#/##.##/#.#.#/#...#/#...#", // M
    "#..#/##.#/#.##/#..#/#..#",      // N
    ".##./#..#/#..#/#..#/.##.",      // O
    "###./#..#/###./#.../#...",      // P
    ".##./#..#/#..#/#.#./.#.#",      // Q
    "###./#..#/###./#.#./#..#",      // R
    ".###/#.../.##./...#/###.",      // S
    "###/.#./.#./.#./.#.",           // T
    "#..#/#..#/#..#/#..#/.##.",      // U
    "#.#/#.#/#.#/#.#/.#.",           // V
    "#...#/#...#/#.#.#/##.##/#...#", // W
    "#.#/#.#/.#./#.#/#.#",           // X
    "#.#/#.#/.#./.#./.#.",           // Y
    "####/...#/.##./#.../####",      // Z
    "##/#./#./#./##",                // [
    "#../#../.#./..#/..#",           // backslash
    "##/.#/.#/.#/##",                // ]
    ".#./#.#/.../.../...",           // ^
    ".../.../.../.../.../###",       // _
    "#./.#/../../..",                // `
    ".../.##/#.#/#.#/.##",           // a
    "#../##./#.#/#.#/##.",           // b
    ".../.##/#../#../.##",           // c
    "..#/.##/#.#/#.#/.##",           // d
    ".../.##/###/#../.##",           // e
    ".##/.#./###/.#./.#.",           // f
    ".../.##/#.#/#.#/.##/..#/##.",   // g
    "#../##./#.#/#.#/#.#",           // h
    "#/./#/#/#",                     // i
    ".#/../.#/.#/.#/.#/#.",          // j
    "#../#.#/##./#.#/#.#",           // k
    "#./#./#./#./.#",                // l
    "...../####./#.#.#/#.#.#/#.#.#", // m
    ".../##./#.#/#.#/#.#",           // n
    ".../.#./#.#/#.#/.#.",           // o
    ".../##./#.#/#.#/##./#../#..",   // p
    ".../.##/#.#/#.#/.##/..#/..#",   // q
    ".../#.#/##./#../#..",           // r
    ".../.##/##./..#/##.",           // s
    ".#./###/.#./.#./..#",           // t
    ".../#.#/#.#/#.#/.##",           // u
    ".../#.#/#.#/#.#/.#.",           // v
    "...../#...#/#.#.#/#.#.#/.#.#.", // w
    ".../#.#/.#./.#./#.#",           // x
    ".../#.#/#.#/#.#/.##/..#/##.",   // y
    ".../###/..#/#../###",           // z
    ".##/.#./##./.#./.##",           // {
    "#/#/#/#/#",                     // |
    "##./.#./.##/.#./##.",           // }
    "..../..../.#.#/#.#./....",      // ~
};

// Display face, 32 ... 96 (lower case maps onto the capitals). Round letters
// are drawn round, the rest square; EPX later cuts the outer corners.
char const* const BigDesigns[65] = {
    ".../.../.../.../...",           // space
    "#/#/#/./#",                     // !
    "#.#/#.#/.../.../...",           // "
    ".#.#./#####/.#.#./#####/.#.#.", // #
    ".####/#.#../.###./..#.#/####.", // $
    "##..#/##.#./..#../.#.##/#..##", // %
    ".##../#..#./.##.#/#..#./.##.#", // &
    "#/#/././.",                     // '
    ".#/#./#./#./.#",                // (
    "#./.#/.#/.#/#.",                // )
    "#.#/.#./#.#/.../...",           // *
    ".../.#./###/.#./...",           // +
    "../../../.#/#.",                // ,
    ".../.../###/.../...",           // -
    "././././#",                     // .
    "....#/...#./..#../.#.../#....", // /
    "#####/#...#/#...#/#...#/#####", // 0
    "..#../.##../..#../..#../.###.", // 1
    "#####/....#/#####/#..../#####", // 2
    "#####/....#/.####/....#/#####", // 3
    "#...#/#...#/#####/....#/....#", // 4
    "#####/#..../#####/....#/#####", // 5
    "#####/#..../#####/#...#/#####", // 6
    "#####/....#/...#./..#../..#..", // 7
    "#####/#...#/#####/#...#/#####", // 8
    "#####/#...#/#####/....#/#####", // 9
    "./#/./#/.",                     // :
    "../.#/../.#/#.",                // ;
    "..#/.#./#../.#./..#",           // <
    ".../###/.../###/...",           // =
    "#../.#./..#/.#./#..",           // >
    "####./....#/..##./...../..#..", // ?
    "#####/#...#/#.###/#..../#####", // @
    ".###./#...#/#####/#...#/#...#", // A
    "####./#...#/####./#...#/####.", // B
    ".####/#..../#..../#..../.####", // C
    "####./#...#/#...#/#...#/####.", // D
    "#####/#..../####./#..../#####", // E
    "#####/#..../####./#..../#....", // F
    ".####/#..../#..##/#...#/.###.", // G
    "#...#/#...#/#####/#...#/#...#", // H
    "#/#/#/#/#",                     // I
    "....#/....#/....#/#...#/.###.", // J
    "#...#/#..#./####./#...#/#...#", // K
    "#..../#..../#..../#..../#####", // L
    "#...#/##.##/#.#.#/#...#/#...#", // M
    "#...#/##..#/#.#.#/#..##/#...#", // N
    ".###./#...#/#...#/#...#/.###.", // O
    "####./#...#/####./#..../#....", // P
    ".###./#...#/#.#.#/#..#./.##.#", // Q
    "####./#...#/####./#..#./#...#", // R
    ".####/#..../.###./....#/####.", // S
    "#####/..#../..#../..#../..#..", // T
    "#...#/#...#/#...#/#...#/.###.", // U
    "#...#/#...#/#...#/.#.#./..#..", // V
    "#...#/#...#/#.#.#/##.##/#...#", // W
    "#...#/.#.#./..#../.#.#./#...#", // X
    "#...#/.#.#./..#../..#../..#..", // Y
    "#####/...#./..#../.#.../#####", // Z
    "##/#./#./#./##",                // [
    "#..../.#.../..#../...#./....#", // backslash
    "##/.#/.#/.#/##",                // ]
    ".#./#.#/.../.../...",           // ^
    "...../...../...../...../#####", // _
    "#./.#/../../..",                // `
};

// Codes 123 to 126 get their own table because BigDesigns ends at 96 and codes 97 to 122 are
// folded onto the capitals, so they need no rows.
char const* const BigDesignsTail[4] = {
    ".##/.#./##./.#./.##",           // {
    "#/#/#/#/#",                     // |
    "##./.#./.##/.#./##.",           // }
    "...../.#.../#.#.#/...#./.....", // ~
};

// A smoothed, eight times larger picture of a display glyph with a border of
// one empty cell, so that the outer corners are cut too.
struct SmoothGlyph
{
    // For a design w cells wide and h tall, this is (w + 2)·8 by (h + 2)·8 pixels; the 2 is the
    // empty border.
    Bitmap m_Bits;
    int m_Cells = 0; // design width in cells
};

SmoothGlyph MakeSmoothGlyph(int code)
{
    Bitmap design = BigGlyph(code);
    Bitmap padded;
    // One clear cell on every side gives the outermost set cells clear neighbours inside the
    // bitmap for EPX to compare against.
    padded.m_Width = design.m_Width + 2;
    padded.m_Height = design.m_Height + 2;
    padded.m_Bits.assign(static_cast<std::size_t>(padded.m_Width) * padded.m_Height, 0);
    for (int y = 0; y < design.m_Height; ++y)
        for (int x = 0; x < design.m_Width; ++x)
            padded.Set(x + 1, y + 1, design.Get(x, y));
    SmoothGlyph out;
    // Three passes double three times: 2·2·2 = 8 pixels per design cell, matching Fine in
    // DisplayTextMask.
    out.m_Bits = ScaleEPX(ScaleEPX(ScaleEPX(padded)));
    // The unpadded width in cells, which is what the pen advances by.
    out.m_Cells = design.m_Width;
    return out;
}
} // namespace

// Rows are separated by '/'; '#' sets a pixel and any other character leaves it clear. The width
// is the longest row, so "##./#" gives 3 × 2 with the short row clear on the right. An empty
// string gives a single row of width 0, because lines starts with one entry.
Bitmap ParseBitmap(char const* rows)
{
    Bitmap bm;
    std::vector<std::string> lines(1);
    for (char const* p = rows; *p; ++p)
    {
        if (*p == '/')
            lines.emplace_back();
        else
            lines.back().push_back(*p);
    }
    bm.m_Height = static_cast<int>(lines.size());
    for (auto const& line : lines)
        bm.m_Width = std::max(bm.m_Width, static_cast<int>(line.size()));
    bm.m_Bits.assign(static_cast<std::size_t>(bm.m_Width) * bm.m_Height, 0);
    for (int y = 0; y < bm.m_Height; ++y)
        for (int x = 0; x < static_cast<int>(lines[static_cast<std::size_t>(y)].size()); ++x)
            bm.Set(x, y, lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#');
    return bm;
}

// Each source pixel becomes a 2 × 2 block. A corner takes the value of its two adjacent neighbours
// when those agree and the other two neighbours differ from them; otherwise it keeps the pixel. A
// set pixel with clear neighbours above and left and set ones right and below loses its top-left
// sub-pixel, cutting the corner. A clear pixel in the mirror case gains one, filling an inner
// corner.
Bitmap ScaleEPX(Bitmap const& in)
{
    Bitmap out;
    out.m_Width = in.m_Width * 2;
    out.m_Height = in.m_Height * 2;
    out.m_Bits.assign(static_cast<std::size_t>(out.m_Width) * out.m_Height, 0);
    for (int y = 0; y < in.m_Height; ++y)
        for (int x = 0; x < in.m_Width; ++x)
        {
            bool p = in.Get(x, y);
            bool a = in.Get(x, y - 1); // above
            bool b = in.Get(x + 1, y); // right
            bool c = in.Get(x - 1, y); // left
            bool d = in.Get(x, y + 1); // below
            bool p1 = p, p2 = p, p3 = p, p4 = p;
            if (c == a && c != d && a != b)
                p1 = a;
            if (a == b && a != c && b != d)
                p2 = b;
            if (d == c && d != b && c != a)
                p3 = c;
            if (b == d && b != a && d != c)
                p4 = d;
            out.Set(2 * x, 2 * y, p1);
            out.Set(2 * x + 1, 2 * y, p2);
            out.Set(2 * x, 2 * y + 1, p3);
            out.Set(2 * x + 1, 2 * y + 1, p4);
        }
    return out;
}

// Plain doubling: each output pixel copies the source pixel at half its coordinates, so edges stay
// stepped.
Bitmap ScaleNearest(Bitmap const& in)
{
    Bitmap out;
    out.m_Width = in.m_Width * 2;
    out.m_Height = in.m_Height * 2;
    out.m_Bits.assign(static_cast<std::size_t>(out.m_Width) * out.m_Height, 0);
    for (int y = 0; y < out.m_Height; ++y)
        for (int x = 0; x < out.m_Width; ++x)
            out.Set(x, y, in.Get(x / 2, y / 2));
    return out;
}

char const* SmallGlyphDesign(int code)
{
    // The table index is code - 32. Codes outside 32 to 126 give nullptr, which SmallGlyph turns
    // into an empty Bitmap.
    if (code < 32 || code > 126)
        return nullptr;
    return SmallDesigns[code - 32];
}

Bitmap SmallGlyph(int code)
{
    char const* design = SmallGlyphDesign(code);
    return design ? ParseBitmap(design) : Bitmap{};
}

char const* BigGlyphDesign(int code)
{
    // Lower case is folded to capitals first, so 'a' reads the row of 'A'. After this only 32 to
    // 96 and 123 to 126 have designs.
    if (code >= 'a' && code <= 'z')
        code = code - 'a' + 'A';
    if (code >= 32 && code <= 96)
        return BigDesigns[code - 32];
    if (code >= 123 && code <= 126)
        return BigDesignsTail[code - 123];
    return nullptr;
}

Bitmap BigGlyph(int code)
{
    char const* design = BigGlyphDesign(code);
    return design ? ParseBitmap(design) : Bitmap{};
}

// Sums design widths in cells, with spacing only between glyphs, then scales. "HI" is 5 + 1 + 1 =
// 7 cells at spacing 1, which is 28 pixels at scale 4.
float DisplayTextWidth(std::string const& text, float scale, float spacing)
{
    float cells = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // The cast to unsigned char keeps bytes above 127 as codes 128 to 255, which have no
        // design, instead of negative codes.
        Bitmap g = BigGlyph(static_cast<unsigned char>(text[i]));
        cells += static_cast<float>(g.m_Width);
        if (i + 1 < text.size())
            cells += spacing;
    }
    return cells * scale;
}

Mask DisplayTextMask(std::string const& text, float scale, float spacing, int pad)
{
    int width = static_cast<int>(std::ceil(DisplayTextWidth(text, scale, spacing))) + 2 * pad;
    // Every line gets the full BigDesignRows height, padded by pad above and below; the width is
    // rounded up the same way.
    int height = static_cast<int>(std::ceil(BigDesignRows * scale)) + 2 * pad;
    Mask mask(width, height);

    constexpr int Fine = 8; // EPX steps: 2 x 2 x 2
    // 4 × 4 samples per output pixel, so coverage comes in steps of 1/16.
    constexpr int Samples = 4;
    float penCells = 0.0f;
    for (char ch : text)
    {
        SmoothGlyph glyph = MakeSmoothGlyph(static_cast<unsigned char>(ch));
        // left may be fractional; only the columns from x0 to x1 that this glyph's cells touch are
        // sampled.
        float left = pad + penCells * scale;
        int x0 = static_cast<int>(std::floor(left));
        int x1 = static_cast<int>(std::ceil(left + glyph.m_Cells * scale));
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x)
            {
                int hits = 0;
                for (int sy = 0; sy < Samples; ++sy)
                    for (int sx = 0; sx < Samples; ++sx)
                    {
                        // The sample position is converted to design cells from the glyph's
                        // top-left cell. At scale 2, the first sample of the first column gives fx
                        // = 0.125 / 2 = 0.0625, so bx = floor(1.0625·8) = 8, the first smoothed
                        // pixel after the 8-pixel border.
                        float fx = (x + (sx + 0.5f) / Samples - left) / scale;
                        float fy = (y + (sy + 0.5f) / Samples - pad) / scale;
                        // +1 cell: the smoothed picture carries a border.
                        int bx = static_cast<int>(std::floor((fx + 1.0f) * Fine));
                        int by = static_cast<int>(std::floor((fy + 1.0f) * Fine));
                        if (glyph.m_Bits.Get(bx, by))
                            ++hits;
                    }
                // Coverage is the fraction of hits; pixels with no hits are left as they are. A
                // pixel where the rounded column ranges of two neighbouring glyphs meet is passed
                // through Max by both.
                if (hits)
                    mask.Max(x, y, static_cast<float>(hits) / (Samples * Samples));
            }
        // The pen moves in cells, with the same spacing that DisplayTextWidth counts between
        // glyphs.
        penCells += glyph.m_Cells + spacing;
    }
    return mask;
}

// Adds one gap column after each glyph, times scale, then removes the trailing gap. Two glyphs 3
// wide at scale 2 measure (4 + 4)·2 - 2 = 14; empty text measures 0.
int SmallTextWidth(std::string const& text, int scale)
{
    int width = 0;
    for (char ch : text)
    {
        Bitmap g = SmallGlyph(static_cast<unsigned char>(ch));
        width += (g.m_Width + 1) * scale;
    }
    return width > 0 ? width - scale : 0;
}

// Each set design pixel is blended as a scale × scale block, with y as the top design row, so
// descending rows extend below it. The return value includes the gap after the last glyph, so for
// text that is not empty it exceeds SmallTextWidth by scale.
int DrawSmallText(Canvas& canvas, std::string const& text, int x, int y, Color const& color, int scale)
{
    int pen = x;
    for (char ch : text)
    {
        Bitmap g = SmallGlyph(static_cast<unsigned char>(ch));
        for (int gy = 0; gy < g.m_Height; ++gy)
            for (int gx = 0; gx < g.m_Width; ++gx)
                if (g.Get(gx, gy))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            canvas.Blend(pen + gx * scale + sx, y + gy * scale + sy, color);
        pen += (g.m_Width + 1) * scale;
    }
    return pen - x;
}
} // namespace Datagen
