#pragma once
// The two type designs of the game, drawn pixel by pixel: a small
// proportional pixel font (caps five pixels high) for lists and help texts,
// and a square display face on a five-by-five grid for the big read-outs,
// the headers and the title.
#include <string>
#include <vector>

#include "Canvas.h"

namespace Datagen
{
// A one-bit picture; row 0 is the top row.
struct Bitmap
{
    int m_Width = 0;
    int m_Height = 0;
    std::vector<unsigned char> m_Bits;

    bool Get(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_Width && y < m_Height &&
               m_Bits[static_cast<std::size_t>(y) * m_Width + x] != 0;
    }
    void Set(int x, int y, bool v)
    {
        if (x >= 0 && y >= 0 && x < m_Width && y < m_Height)
            m_Bits[static_cast<std::size_t>(y) * m_Width + x] = v ? 1 : 0;
    }
};

// Rows separated by '/', '#' for a set pixel; every row equally long.
Bitmap ParseBitmap(char const* rows);

// Doubles a picture with the EPX rule: stair steps become diagonals and outer
// corners are cut, which gives the display face its rounded-square look.
Bitmap ScaleEPX(Bitmap const& in);
// Doubles a picture pixel by pixel.
Bitmap ScaleNearest(Bitmap const& in);

// Small font: rows 0 ... 4 run from the cap line down to the baseline, rows 5
// and 6 hold descenders. Null for a code without a design.
constexpr int SmallBodyRows = 5;
constexpr int SmallDescentRows = 2;
char const* SmallGlyphDesign(int code);
Bitmap SmallGlyph(int code);

// Display face: five rows, no descenders. Lower-case letters use the
// capitals' design (the face has capitals only).
constexpr int BigDesignRows = 5;
char const* BigGlyphDesign(int code);
Bitmap BigGlyph(int code);

// Coverage of a display-face text drawn with cells of `scale` pixels, for
// headers and titles: the designs are smoothed by repeated EPX steps and then
// sampled down with anti-aliasing. `spacing` is the gap between letters in
// cells. The mask is padded by `pad` pixels on every side.
Mask DisplayTextMask(std::string const& text, float scale, float spacing, int pad);
float DisplayTextWidth(std::string const& text, float scale, float spacing);

// Draws a small-font text with its top-left corner at (x, y), at an integer
// scale, without shadow. Returns the advance in pixels.
int DrawSmallText(Canvas& canvas, std::string const& text, int x, int y, Color const& color, int scale = 1);
int SmallTextWidth(std::string const& text, int scale = 1);
} // namespace Datagen
