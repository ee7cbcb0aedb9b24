#include "FontAtlas.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "PixelFonts.h"

namespace Datagen
{
namespace
{
constexpr int FirstCode = 32;
constexpr int LastCode = 126;

// Small font cell: five rows above the baseline, two of descent and one for
// the shadow, which also serves as the gap between glyphs.
constexpr int SmallBoxHeight = SmallBodyRows + SmallDescentRows + 1;
constexpr int SmallTop = SmallBodyRows;

// Big font cell: the doubled five-row design (10 rows) inside a one-pixel
// outline. The game hangs its big read-outs from a pen line close to the
// top of their frames, so the boxes hang below the pen line: their top edge
// lies 3 pixels under it.
constexpr int BigBoxHeight = 2 * BigDesignRows + 2;
constexpr int BigTop = -3;
constexpr int BigLetterGap = 1;
constexpr int BigSpaceAdvance = 8;

Color const SmallInk = Rgb(255, 255, 255);
Color const SmallShadow = Rgb(10, 12, 34);

// A glyph picture waiting for its place in the texture.
struct Cell
{
    Canvas m_Picture;
    int m_Advance;
};

// Places pictures in rows from the top-left corner with a gap around each,
// in a texture of the given width and the smallest power-of-two height.
Font Pack(std::vector<int> const& codes, std::map<int, Cell> const& cells, std::map<int, int> const& alias,
          int width, int gap, int top)
{
    struct Place
    {
        int x, y;
    };
    std::map<int, Place> places;
    int x = gap, y = gap, rowHeight = 0;
    for (auto const& [code, cell] : cells)
    {
        int w = cell.m_Picture.GetWidth(), h = cell.m_Picture.GetHeight();
        if (x + w + gap > width)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places[code] = Place{x, y};
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    int needed = y + rowHeight + gap;
    int height = 1;
    while (height < needed)
        height *= 2;

    Font font{Canvas(width, height), {}};
    for (auto const& [code, cell] : cells)
        font.m_Image.Draw(cell.m_Picture, places[code].x, places[code].y);

    for (int code : codes)
    {
        auto source = alias.find(code);
        int picture = source != alias.end() ? source->second : code;
        Cell const& cell = cells.at(picture);
        Place const& at = places.at(picture);
        int w = cell.m_Picture.GetWidth(), h = cell.m_Picture.GetHeight();
        font.m_Glyphs.push_back(
            GlyphRecord{code, at.x, height - (at.y + h), w, h, cell.m_Advance, 0, 0, top});
    }
    return font;
}

void CheckDesign(Bitmap const& bm, int code, int minRows, int maxRows)
{
    if (bm.m_Width <= 0 || bm.m_Height < minRows || bm.m_Height > maxRows)
    {
        std::fprintf(stderr, "datagen: glyph %d has a %d x %d design\n", code, bm.m_Width, bm.m_Height);
        std::exit(1);
    }
}

void PutLE32(std::FILE* fp, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(bytes, 1, 4, fp);
}
} // namespace

Font BuildSmallFont()
{
    std::vector<int> codes;
    std::map<int, Cell> cells;
    for (int code = FirstCode; code <= LastCode; ++code)
    {
        Bitmap bm = SmallGlyph(code);
        CheckDesign(bm, code, SmallBodyRows, SmallBodyRows + SmallDescentRows);
        Canvas picture(bm.m_Width + 1, SmallBoxHeight);
        for (int y = 0; y < bm.m_Height; ++y)
            for (int x = 0; x < bm.m_Width; ++x)
                if (bm.Get(x, y))
                {
                    picture.Set(x, y, SmallInk);
                    if (!bm.Get(x + 1, y + 1))
                        picture.Set(x + 1, y + 1, SmallShadow);
                }
        cells.emplace(code, Cell{picture, bm.m_Width + 1});
        codes.push_back(code);
    }
    return Pack(codes, cells, {}, 128, 1, SmallTop);
}

Font BuildBigFont()
{
    std::vector<int> codes;
    std::map<int, Cell> cells;
    std::map<int, int> alias;
    for (int code = FirstCode; code <= LastCode; ++code)
    {
        codes.push_back(code);
        if (code >= 'a' && code <= 'z')
        {
            alias[code] = code - 'a' + 'A';
            continue;
        }
        Bitmap design = BigGlyph(code);
        CheckDesign(design, code, BigDesignRows, BigDesignRows);
        // EPX fills the inner corners of a cross, which would turn '+' and
        // '*' into blobs; those two are doubled plainly.
        Bitmap body = code == '+' || code == '*' ? ScaleNearest(design) : ScaleEPX(design);
        int w = body.m_Width + 2;
        Canvas picture(w, BigBoxHeight);
        for (int y = 0; y < BigBoxHeight; ++y)
            for (int x = 0; x < w; ++x)
            {
                bool inside = body.Get(x - 1, y - 1);
                bool rim = false;
                for (int dy = -1; dy <= 1 && !rim; ++dy)
                    for (int dx = -1; dx <= 1 && !rim; ++dx)
                        rim = body.Get(x - 1 + dx, y - 1 + dy);
                if (inside)
                {
                    // Cold white at the top, ice blue at the foot.
                    float t = static_cast<float>(y - 1) / (BigBoxHeight - 3);
                    picture.Set(x, y, Mix(Rgb(255, 255, 255), Rgb(150, 215, 240), t * t));
                }
                else if (rim)
                    picture.Set(x, y, Rgb(8, 12, 36, 0.9f));
            }
        int advance = code == ' ' ? BigSpaceAdvance : w + BigLetterGap;
        cells.emplace(code, Cell{picture, advance});
    }
    return Pack(codes, cells, alias, 256, 2, BigTop);
}

bool WriteGlyphFile(std::string const& path, std::vector<GlyphRecord> const& glyphs)
{
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
    {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
        return false;
    }
    std::fwrite("GLY0", 1, 4, fp);
    for (GlyphRecord const& g : glyphs)
        for (std::int32_t v :
             {g.m_Char, g.m_X, g.m_Y, g.m_Width, g.m_Height, g.m_AdvanceX, g.m_AdvanceY, g.m_Unused, g.m_Top})
            PutLE32(fp, v);
    bool ok = std::ferror(fp) == 0;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "datagen: failed to write %s\n", path.c_str());
    return ok;
}
} // namespace Datagen
