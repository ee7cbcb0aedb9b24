#pragma once
// A small floating-point RGBA canvas for drawing the game's images: shapes are
// painted from signed distance functions with anti-aliased edges, masks carry
// coverage for glows and outlines, and the result is written as an 8-bit PNG.
#include <functional>
#include <string>
#include <vector>

namespace Datagen
{
struct Color
{
    float r, g, b, a;
};

constexpr Color Rgb(int r, int g, int b, float a = 1.0f)
{
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Color Mix(Color const& x, Color const& y, float t);
Color WithAlpha(Color c, float a);
float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

// Coverage values 0 ... 1 on a grid; used for glyph shapes, glows and outlines.
class Mask
{
public:
    Mask(int width, int height);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    float Get(int x, int y) const;
    void Set(int x, int y, float v);
    // Keeps the larger value, so shapes can be added up.
    void Max(int x, int y, float v);

    // The largest value within a disc of the given radius (a thicker shape).
    Mask Dilated(float radius) const;
    // Separable Gaussian blur; sigma in pixels.
    Mask Blurred(float sigma) const;

private:
    int m_Width;
    int m_Height;
    std::vector<float> m_Values;
};

// Pixels are kept with premultiplied alpha so that compositing is a plain sum.
class Canvas
{
public:
    Canvas(int width, int height);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    // Straight-alpha colour of a pixel.
    Color Get(int x, int y) const;
    void Set(int x, int y, Color const& c);

    // Porter-Duff "over" of one pixel with a coverage factor.
    void Blend(int x, int y, Color const& c, float coverage = 1.0f);
    // Adds light: the colour times coverage is summed onto the pixel.
    void Add(int x, int y, Color const& c, float coverage = 1.0f);

    void Fill(Color const& c);

    // Paints every pixel with the colour the function gives for its centre.
    void Shade(std::function<Color(float x, float y)> const& color);

    // Paints a shape given by a signed distance (negative inside, in pixels)
    // with an anti-aliased edge, in a colour that may vary over the canvas.
    void PaintSDF(std::function<float(float x, float y)> const& sdf,
                  std::function<Color(float x, float y)> const& color);
    void PaintSDF(std::function<float(float x, float y)> const& sdf, Color const& color);

    // Composites a mask placed at (ox, oy), coloured per pixel.
    void PaintMask(Mask const& mask, int ox, int oy, std::function<Color(int x, int y)> const& color);
    void PaintMask(Mask const& mask, int ox, int oy, Color const& color);
    void AddMask(Mask const& mask, int ox, int oy, Color const& color);

    // Copies another canvas onto this one ("over").
    void Draw(Canvas const& other, int ox, int oy);

    // Writes an 8-bit PNG: RGBA when keepAlpha is true, RGB otherwise.
    bool WritePNG(std::string const& path, bool keepAlpha) const;

private:
    int m_Width;
    int m_Height;
    std::vector<Color> m_Pixels; // premultiplied
};

// Signed distance helpers, all in pixel units.
float SdBox(float px, float py, float cx, float cy, float hx, float hy, float radius);
float SdCircle(float px, float py, float cx, float cy, float radius);
float SdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth);
// Convex or concave polygon, points in order.
float SdPolygon(float px, float py, std::vector<float> const& xy);

// Integer hash noise in 0 ... 1, repeatable on every machine.
float Hash2(int x, int y, int seed);
} // namespace Datagen
