/*
 * A small software painter for generated images. Mask holds a grid of float coverage values that
 * can be dilated and blurred. Canvas holds RGBA pixels premultiplied by alpha: Set writes that
 * form and Get turns it back into straight colour. Canvas paints shapes given as signed distance
 * functions, as masks or as other canvases by blending over what is already there. The Sd
 * functions return signed distances, negative inside, which PaintSDF turns into anti-aliased
 * coverage; WritePNG encodes the result with libpng, and Hash2 supplies repeatable pseudo-random
 * values from integer coordinates.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Datagen
{
Color Mix(Color const& x, Color const& y, float t)
{
    // Linear interpolation per channel, alpha included: t = 0 gives x, t = 1 gives y, and t = 0.25
    // lies a quarter of the way; t is not clamped.
    return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color WithAlpha(Color c, float a)
{
    c.a = a;
    return c;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float SmoothStep(float e0, float e1, float x)
{
    float t = Clamp01((x - e0) / (e1 - e0));
    // The curve 3t² − 2t³ over t clamped to [0, 1]: an x halfway between the edges gives 0.5, and
    // an x at or past e1 gives 1.
    return t * t * (3.0f - 2.0f * t);
}

// ---------------------------------------------------------------------------

Mask::Mask(int width, int height)
    : m_Width(width), m_Height(height), m_Values(static_cast<std::size_t>(width) * height, 0.0f)
{
}

float Mask::Get(int x, int y) const
{
    // Reads outside the grid give 0, which is what Dilated and Blurred see past the edges.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return 0.0f;
    return m_Values[static_cast<std::size_t>(y) * m_Width + x];
}

void Mask::Set(int x, int y, float v)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    m_Values[static_cast<std::size_t>(y) * m_Width + x] = v;
}

void Mask::Max(int x, int y, float v)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    float& dst = m_Values[static_cast<std::size_t>(y) * m_Width + x];
    // Keeping the larger value makes overlapping stamps combine as a union.
    dst = std::max(dst, v);
}

Mask Mask::Dilated(float radius) const
{
    Mask out(m_Width, m_Height);
    int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            float best = 0.0f;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                {
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // Soft rim: a neighbour just outside the radius counts partly.
                    float w = Clamp01(radius + 0.5f - d);
                    if (w > 0.0f)
                        best = std::max(best, Get(x + dx, y + dy) * w);
                }
            // Each output is its largest weighted neighbour, so a single pixel of 1 spreads into a
            // disc with a one-pixel soft edge.
            out.Set(x, y, best);
        }
    return out;
}

Mask Mask::Blurred(float sigma) const
{
    // The kernel spans three sigmas on each side: sigma 1 gives r = 3 and seven taps.
    int r = static_cast<int>(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
    float sum = 0.0f;
    for (int i = -r; i <= r; ++i)
    {
        float w = std::exp(-(i * i) / (2.0f * sigma * sigma));
        kernel[static_cast<std::size_t>(i + r)] = w;
        sum += w;
    }
    // Normalising to a sum of 1 keeps a uniform area at its value; near the border, missing
    // neighbours read as 0 and the edge fades.
    for (float& w : kernel)
        w /= sum;

    // Separable blur: a horizontal pass into pass, then a vertical pass over it, costing 2(2r+1)
    // taps per pixel instead of (2r+1)².
    Mask pass(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            float v = 0.0f;
            for (int i = -r; i <= r; ++i)
                v += Get(x + i, y) * kernel[static_cast<std::size_t>(i + r)];
            pass.Set(x, y, v);
        }
    Mask out(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            float v = 0.0f;
            for (int i = -r; i <= r; ++i)
                v += pass.Get(x, y + i) * kernel[static_cast<std::size_t>(i + r)];
            out.Set(x, y, v);
        }
    return out;
}

// ---------------------------------------------------------------------------

Canvas::Canvas(int width, int height)
    : m_Width(width), m_Height(height), m_Pixels(static_cast<std::size_t>(width) * height, Color{0, 0, 0, 0})
{
}

Color Canvas::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return Color{0, 0, 0, 0};
    Color p = m_Pixels[static_cast<std::size_t>(y) * m_Width + x];
    // A pixel with no alpha has no colour to recover, so it returns transparent black instead of
    // dividing by zero.
    if (p.a <= 0.0f)
        return Color{0, 0, 0, 0};
    return Color{p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Canvas::Set(int x, int y, Color const& c)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    // Set replaces the pixel and stores the colour premultiplied, so red at alpha 0.5 is kept as
    // (0.5, 0, 0, 0.5).
    m_Pixels[static_cast<std::size_t>(y) * m_Width + x] = Color{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void Canvas::Blend(int x, int y, Color const& c, float coverage)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    // The source's alpha scaled by coverage is its weight against the destination.
    float a = Clamp01(c.a * coverage);
    if (a <= 0.0f)
        return;
    Color& d = m_Pixels[static_cast<std::size_t>(y) * m_Width + x];
    float keep = 1.0f - a;
    // Source-over onto premultiplied storage: the straight source colour times a, plus what is
    // left of the destination. Blending red at a = 0.5 onto an empty pixel stores (0.5, 0, 0,
    // 0.5), which Get returns as (1, 0, 0, 0.5).
    d.r = c.r * a + d.r * keep;
    d.g = c.g * a + d.g * keep;
    d.b = c.b * a + d.b * keep;
    d.a = a + d.a * keep;
}

void Canvas::Add(int x, int y, Color const& c, float coverage)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0.0f)
        return;
    Color& d = m_Pixels[static_cast<std::size_t>(y) * m_Width + x];
    d.r += c.r * a;
    d.g += c.g * a;
    d.b += c.b * a;
    // Colour adds up without a limit and only alpha is capped at 1; ToByte clamps any channel
    // above 1 when the image is written.
    d.a = std::min(1.0f, d.a + a);
}

void Canvas::Fill(Color const& c)
{
    // Fill goes through Set, so it replaces every pixel rather than blending over it.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            Set(x, y, c);
}

void Canvas::Shade(std::function<Color(float x, float y)> const& color)
{
    // Colours are sampled at pixel centres, the same points PaintSDF uses.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            Blend(x, y, color(x + 0.5f, y + 0.5f));
}

void Canvas::PaintSDF(std::function<float(float x, float y)> const& sdf,
                      std::function<Color(float x, float y)> const& color)
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            float cx = x + 0.5f;
            float cy = y + 0.5f;
            // Coverage comes from the distance at the pixel centre: −0.5 or less is fully inside,
            // 0 on the edge gives half, and 0.5 or more gives nothing, a one-pixel soft edge.
            float coverage = Clamp01(0.5f - sdf(cx, cy));
            if (coverage > 0.0f)
                Blend(x, y, color(cx, cy), coverage);
        }
}

void Canvas::PaintSDF(std::function<float(float x, float y)> const& sdf, Color const& color)
{
    PaintSDF(sdf, [&](float, float) { return color; });
}

void Canvas::PaintMask(Mask const& mask, int ox, int oy, std::function<Color(int x, int y)> const& color)
{
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
        {
            // The colour callback gets canvas coordinates, not mask ones.
            float coverage = mask.Get(x, y);
            if (coverage > 0.0f)
                Blend(ox + x, oy + y, color(ox + x, oy + y), coverage);
        }
}

void Canvas::PaintMask(Mask const& mask, int ox, int oy, Color const& color)
{
    PaintMask(mask, ox, oy, [&](int, int) { return color; });
}

void Canvas::AddMask(Mask const& mask, int ox, int oy, Color const& color)
{
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
        {
            float coverage = mask.Get(x, y);
            if (coverage > 0.0f)
                Add(ox + x, oy + y, color, coverage);
        }
}

void Canvas::Draw(Canvas const& other, int ox, int oy)
{
    for (int y = 0; y < other.GetHeight(); ++y)
        for (int x = 0; x < other.GetWidth(); ++x)
        {
            // Get returns straight colour, the form Blend expects, so the other canvas is
            // composited over this one at the offset.
            Color c = other.Get(x, y);
            if (c.a > 0.0f)
                Blend(ox + x, oy + y, c);
        }
}

namespace
{
unsigned char ToByte(float v)
{
    // Rounds the clamped value to the nearest byte: 0.5 gives 127.5, which rounds to 128.
    return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f));
}

// The only frame libpng's error handler jumps back into; it owns nothing
// with a destructor.
bool WriteRows(FILE* fp, png_structp png, png_infop info, int width, int height, int colorType,
               png_bytepp rows)
{
    // When libpng reports an error it jumps back here, and the call then returns false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 9 is zlib's strongest compression.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}
} // namespace

bool Canvas::WritePNG(std::string const& path, bool keepAlpha) const
{
    int channels = keepAlpha ? 4 : 3;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(m_Width) * m_Height * channels);
    // Row pointers into the single byte buffer, the form png_write_image takes.
    std::vector<png_bytep> rows(static_cast<std::size_t>(m_Height));
    for (int y = 0; y < m_Height; ++y)
    {
        unsigned char* row = bytes.data() + static_cast<std::size_t>(y) * m_Width * channels;
        rows[static_cast<std::size_t>(y)] = row;
        for (int x = 0; x < m_Width; ++x)
        {
            // Opaque images show what lies under a transparent pixel: black.
            Color c = Get(x, y);
            // Without alpha, the colour is multiplied by its alpha, so white at alpha 0.5 is
            // written as mid grey.
            float a = keepAlpha ? 1.0f : c.a;
            unsigned char* p = row + static_cast<std::size_t>(x) * channels;
            p[0] = ToByte(c.r * a);
            p[1] = ToByte(c.g * a);
            p[2] = ToByte(c.b * a);
            if (keepAlpha)
                p[3] = ToByte(c.a);
        }
    }

    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
    {
        std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The short-circuit skips writing when either libpng struct could not be created.
    bool ok = png && info &&
              WriteRows(fp, png, info, m_Width, m_Height,
                        keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, rows.data());
    png_destroy_write_struct(&png, &info);
    // Once fopen has succeeded the file is closed in every case, and a failed close also fails the
    // call, since buffered bytes may only reach the file then.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "datagen: failed to encode %s\n", path.c_str());
    return ok;
}

// ---------------------------------------------------------------------------

float SdBox(float px, float py, float cx, float cy, float hx, float hy, float radius)
{
    float qx = std::fabs(px - cx) - (hx - radius);
    float qy = std::fabs(py - cy) - (hy - radius);
    float ox = std::max(qx, 0.0f);
    float oy = std::max(qy, 0.0f);
    // Distance to the outline of a box with rounded corners, where hx and hy are half extents that
    // include the rounding. With centre 0, half sizes 2 and radius 0, the point (3, 0) gives 1 and
    // the centre gives −2.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdCircle(float px, float py, float cx, float cy, float radius)
{
    return std::hypot(px - cx, py - cy) - radius;
}

float SdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth)
{
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    float len2 = bax * bax + bay * bay;
    // h is where the point projects onto the segment, clamped to its ends, which makes the shape a
    // capsule; a zero-length segment uses a alone and becomes a circle.
    float h = len2 > 0.0f ? Clamp01((pax * bax + pay * bay) / len2) : 0.0f;
    return std::hypot(pax - bax * h, pay - bay * h) - halfWidth;
}

float SdPolygon(float px, float py, std::vector<float> const& xy)
{
    std::size_t n = xy.size() / 2;
    // Reads the first vertex, so the list needs at least one x, y pair; d holds squared distances
    // until the final root.
    float d = (px - xy[0]) * (px - xy[0]) + (py - xy[1]) * (py - xy[1]);
    float s = 1.0f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i)
    {
        float ix = xy[2 * i], iy = xy[2 * i + 1], jx = xy[2 * j], jy = xy[2 * j + 1];
        float ex = jx - ix, ey = jy - iy;
        float wx = px - ix, wy = py - iy;
        float h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // s flips for each edge that straddles the horizontal line through the point, on the side
        // given by c3. An odd number of flips leaves the result negative, which means the point is
        // inside.
        bool c1 = py >= iy, c2 = py<jy, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

float Hash2(int x, int y, int seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits, which convert to float without rounding, are scaled to [0, 1]; the same x,
    // y and seed always give the same value.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
} // namespace Datagen
