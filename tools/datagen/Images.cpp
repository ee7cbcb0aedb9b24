#include "Images.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PixelFonts.h"

namespace Datagen
{
GuiRegion const GuiRegions[10] = {
    {"title", 0.0, 0.439453125, 0.625, 0.75},
    {"song selection header", 0.0, 0.875, 0.625, 1.0},
    {"hiscore header", 0.0, 0.751953125, 0.625, 0.875},
    {"energy 0", 0.0, 0.328125, 0.46484375, 0.4375},
    {"energy 1", 0.0, 0.21875, 0.46484375, 0.328125},
    {"energy 2", 0.0, 0.109375, 0.46484375, 0.21875},
    {"energy 3", 0.0, 0.0, 0.46484375, 0.109375},
    {"energy 4", 0.533203125, 0.328125, 0.998046875, 0.4375},
    {"energy 5", 0.533203125, 0.21875, 0.998046875, 0.328125},
    {"time frame", 0.77734375, 0.04296875, 1.0, 0.12109375},
};

namespace
{
constexpr float Pi = 3.14159265358979f;

struct Rect
{
    int x, y, w, h;
};

// A region's pixels in the image (top-down rows); a half-covered row counts.
Rect RegionRect(GuiRegion const& r)
{
    int x0 = static_cast<int>(std::floor(r.m_U0 * GuiWidth));
    int x1 = static_cast<int>(std::ceil(r.m_U1 * GuiWidth));
    int y0 = static_cast<int>(std::floor((1.0 - r.m_V1) * GuiHeight));
    int y1 = static_cast<int>(std::ceil((1.0 - r.m_V0) * GuiHeight));
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Shapes drawn in a region's own coordinates.
std::vector<float> Offset(std::vector<float> xy, float ox, float oy)
{
    for (std::size_t i = 0; i < xy.size(); i += 2)
    {
        xy[i] += ox;
        xy[i + 1] += oy;
    }
    return xy;
}

// A dark glass plate with a thin neon rim in the accent colour, brighter
// along its top edge.
void PaintPlate(Canvas& c, std::vector<float> const& polygon, Color const& accent, float top, float bottom)
{
    c.PaintSDF([&](float x, float y) { return SdPolygon(x, y, polygon); },
               [&](float, float y)
               {
                   float t = Clamp01((y - top) / (bottom - top));
                   return WithAlpha(Mix(Rgb(22, 30, 62), Rgb(6, 8, 22), t), 0.82f);
               });
    c.PaintSDF([&](float x, float y) { return std::fabs(SdPolygon(x, y, polygon) + 0.5f) - 0.5f; },
               [&](float, float y)
               {
                   float t = Clamp01((y - top) / (bottom - top));
                   return WithAlpha(Mix(accent, Mix(accent, NightBlue, 0.6f), t), 0.95f);
               });
}

// Soft halo around a mask: blurred, widened coverage in the given colour.
void PaintGlow(Canvas& c, Mask const& mask, int ox, int oy, Color const& color, float sigma, float strength)
{
    Mask glow = mask.Dilated(1.0f).Blurred(sigma);
    for (int y = 0; y < glow.GetHeight(); ++y)
        for (int x = 0; x < glow.GetWidth(); ++x)
            glow.Set(x, y, Clamp01(glow.Get(x, y) * strength));
    c.PaintMask(glow, ox, oy, color);
}

// A display-face heading: glow, dark outline, then a cold metal fill.
void PaintHeading(Canvas& c, std::string const& text, float scale, float spacing, float cx, float top,
                  Color const& glowColor, float glowSigma)
{
    constexpr int Pad = 8;
    Mask mask = DisplayTextMask(text, scale, spacing, Pad);
    int ox = static_cast<int>(std::lround(cx - mask.GetWidth() / 2.0f));
    int oy = static_cast<int>(std::lround(top)) - Pad;
    PaintGlow(c, mask, ox, oy, WithAlpha(glowColor, 0.9f), glowSigma, 1.1f);
    c.PaintMask(mask.Dilated(1.0f), ox, oy, Rgb(6, 8, 24));
    float height = BigDesignRows * scale;
    c.PaintMask(mask, ox, oy,
                [&](int, int y)
                {
                    float t = Clamp01((y - oy - Pad + 0.5f) / height);
                    return t < 0.5f ? Mix(Rgb(255, 255, 255), Rgb(190, 232, 250), t * 2.0f)
                                    : Mix(Rgb(120, 190, 225), Rgb(220, 245, 255), (t - 0.5f) * 2.0f);
                });
}

void PaintHeader(Canvas& c, Rect const& r, std::string const& text, Color const& accent)
{
    float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    // Plate across the screen, its lower corners cut.
    std::vector<float> plate =
        Offset({-4.0f, 3.0f, 324.0f, 3.0f, 324.0f, 22.0f, 314.0f, 28.0f, 6.0f, 28.0f, -4.0f, 22.0f}, x0, y0);
    PaintPlate(c, plate, accent, y0 + 3.0f, y0 + 28.0f);
    // A neon underline that fades towards both ends.
    c.PaintSDF([&](float x, float y)
               { return SdSegment(x, y, x0 + 40.0f, y0 + 25.5f, x0 + 280.0f, y0 + 25.5f, 0.6f); },
               [&](float x, float)
               {
                   float t = std::fabs((x - x0 - 160.0f) / 120.0f);
                   return WithAlpha(Mix(Rgb(255, 255, 255), accent, 0.35f), 1.0f - t * t);
               });
    // Chevrons on both sides point at the heading.
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k)
        {
            float cx = x0 + 160.0f + side * (138.0f - k * 7.0f);
            float dir = static_cast<float>(-side);
            float alpha = 0.35f + 0.25f * k;
            c.PaintSDF(
                [&](float x, float y)
                {
                    float a = SdSegment(x, y, cx - 2.5f * dir, y0 + 10.0f, cx + 2.5f * dir, y0 + 15.5f, 1.0f);
                    float b = SdSegment(x, y, cx + 2.5f * dir, y0 + 15.5f, cx - 2.5f * dir, y0 + 21.0f, 1.0f);
                    return std::min(a, b);
                },
                WithAlpha(accent, alpha));
        }
    PaintHeading(c, text, 3.0f, 1.0f, x0 + 160.0f, y0 + 8.0f, accent, 2.5f);
}

void PaintTitle(Canvas& c, Rect const& r)
{
    float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    // Horizon glow behind the name.
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
        {
            float dx = (x + 0.5f - x0 - 160.0f) / 160.0f, dy = (y + 0.5f - y0 - 32.0f) / 30.0f;
            float t = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            c.Blend(x, y, WithAlpha(Rgb(30, 60, 120), 0.6f * t * t));
        }
    PaintHeading(c, "SONAVEX", 7.0f, 1.0f, x0 + 160.0f, y0 + 7.0f, AccentBlue, 3.0f);
    // Orange speed line under the name, fading out at both ends.
    c.PaintSDF([&](float x, float y)
               { return SdSegment(x, y, x0 + 20.0f, y0 + 50.5f, x0 + 300.0f, y0 + 50.5f, 0.8f); },
               [&](float x, float)
               {
                   float t = std::fabs((x - x0 - 160.0f) / 140.0f);
                   return WithAlpha(Mix(Rgb(255, 230, 180), AccentOrange, t), 1.0f - t * t * t);
               });
    std::string subtitle = "RIDE THE NIGHT";
    Mask sub = DisplayTextMask(subtitle, 2.0f, 2.0f, 4);
    int sx = static_cast<int>(std::lround(x0 + 160.0f - sub.GetWidth() / 2.0f));
    int sy = static_cast<int>(y0) + 57 - 4;
    PaintGlow(c, sub, sx, sy, WithAlpha(AccentOrange, 0.6f), 1.5f, 0.8f);
    c.PaintMask(sub.Dilated(1.0f), sx, sy, Rgb(20, 8, 0));
    c.PaintMask(sub, sx, sy, Rgb(255, 190, 90));
}

// The race read-out behind the score: labels, a plate, the score well and
// five energy cells. Energy 5 means a full bar that absorbs one mine. The
// plate's right end is cut at the same slant as the time frame's left end,
// which the game draws beside it: the two read as one band with a notch.
void PaintEnergyBar(Canvas& c, Rect const& r, int energy)
{
    float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    bool full = energy >= 5;
    Color cellColor = full ? AccentOrange : AccentBlue;
    Color labelColor = Rgb(150, 200, 225);
    std::string energyLabel = full ? "SHIELD READY" : "ENERGY";

    // Tabs behind the labels, then the plate.
    for (auto [left, width] : {std::pair<int, int>{20, SmallTextWidth("SCORE")},
                               std::pair<int, int>{96, SmallTextWidth(energyLabel)}})
    {
        float l = x0 + left, w = static_cast<float>(width + 8);
        std::vector<float> tab = {l,     y0 + 10.0f, l + 3.0f,     y0 + 0.5f,
                                  l + w, y0 + 0.5f,  l + w + 3.0f, y0 + 10.0f};
        c.PaintSDF([&](float x, float y) { return SdPolygon(x, y, tab); }, WithAlpha(Rgb(10, 14, 34), 0.75f));
    }
    std::vector<float> plate = Offset({-4.0f, 9.0f, 230.0f, 9.0f, 221.0f, 27.0f, -4.0f, 27.0f}, x0, y0);
    PaintPlate(c, plate, AccentBlue, y0 + 9.0f, y0 + 27.0f);

    // Score well (the score is drawn over it in the big font).
    c.PaintSDF([&](float x, float y) { return SdBox(x, y, x0 + 56.5f, y0 + 18.0f, 36.0f, 7.0f, 2.0f); },
               WithAlpha(Rgb(0, 0, 8), 0.55f));

    DrawSmallText(c, "SCORE", r.x + 24, r.y + 3, labelColor);
    DrawSmallText(c, energyLabel, r.x + 100, r.y + 3, full ? AccentOrange : labelColor);

    // Five slanted cells; lit ones glow.
    Mask litMask(r.w, r.h);
    for (int i = 0; i < 5; ++i)
    {
        float left = 98.0f + i * 24.0f;
        std::vector<float> cell = {left + 3.0f, 12.0f, left + 22.0f, 12.0f, left + 19.0f, 24.0f, left, 24.0f};
        std::vector<float> placed = Offset(cell, x0, y0);
        if (i < energy)
        {
            for (int y = 0; y < r.h; ++y)
                for (int x = 0; x < r.w; ++x)
                    litMask.Max(x, y, Clamp01(0.5f - SdPolygon(x + 0.5f, y + 0.5f, cell)));
        }
        else
        {
            c.PaintSDF([&](float x, float y) { return SdPolygon(x, y, placed); },
                       WithAlpha(Rgb(14, 22, 46), 0.95f));
            c.PaintSDF([&](float x, float y) { return std::fabs(SdPolygon(x, y, placed) + 0.5f) - 0.5f; },
                       WithAlpha(Rgb(50, 80, 120), 0.9f));
        }
    }
    if (energy > 0)
    {
        PaintGlow(c, litMask, r.x, r.y, WithAlpha(cellColor, 0.8f), 1.8f, 1.2f);
        c.PaintMask(litMask, r.x, r.y,
                    [&](int, int y)
                    {
                        float t = Clamp01((y - r.y - 12.0f) / 12.0f);
                        return Mix(Mix(cellColor, Rgb(255, 255, 255), 0.2f), Mix(cellColor, NightBlue, 0.45f),
                                   t);
                    });
    }
}

// The frame behind the race time, with its label; the time itself is drawn
// over the well in the big font.
void PaintTimeFrame(Canvas& c, Rect const& r)
{
    float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    std::vector<float> plate = Offset({9.0f, 1.0f, 118.0f, 1.0f, 118.0f, 19.0f, 0.0f, 19.0f}, x0, y0);
    PaintPlate(c, plate, AccentBlue, y0 + 1.0f, y0 + 19.0f);
    c.PaintSDF([&](float x, float y) { return SdBox(x, y, x0 + 76.0f, y0 + 10.0f, 32.0f, 7.0f, 2.0f); },
               WithAlpha(Rgb(0, 0, 8), 0.55f));
    DrawSmallText(c, "TIME", r.x + 16, r.y + 8, Rgb(150, 200, 225));
}

float Wrap(float v, float period)
{
    v = std::fmod(v, period);
    return v < 0.0f ? v + period : v;
}

// Copies one region of a layer into the image, so that no glow reaches into
// a neighbour, and clears the texel rows along the region's top and bottom
// edges: filtering and mipmaps blend across an edge, and a clear row on each
// side keeps every image part free of slivers of the next one.
void PlaceRegion(Canvas& gui, Canvas const& layer, GuiRegion const& region)
{
    int x0 = static_cast<int>(std::floor(region.m_U0 * GuiWidth));
    int x1 = static_cast<int>(std::ceil(region.m_U1 * GuiWidth));
    double top = (1.0 - region.m_V1) * GuiHeight;
    double bottom = (1.0 - region.m_V0) * GuiHeight;
    int y0 = static_cast<int>(std::floor(top));
    int y1 = static_cast<int>(std::ceil(bottom));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            Color c = layer.Get(x, y);
            if (c.a > 0.0f)
                gui.Blend(x, y, c);
        }
    for (double edge : {top, bottom})
    {
        if (edge <= 0.0 || edge >= GuiHeight)
            continue;
        for (int y = static_cast<int>(std::floor(edge - 0.5)); y <= static_cast<int>(std::ceil(edge - 0.5));
             ++y)
            for (int x = x0; x < x1; ++x)
                gui.Set(x, y, Color{0.0f, 0.0f, 0.0f, 0.0f});
    }
}
} // namespace

Canvas MakeGui()
{
    Canvas c(GuiWidth, GuiHeight);
    for (int i = 0; i < 10; ++i)
    {
        GuiRegion const& region = GuiRegions[i];
        Canvas layer(GuiWidth, GuiHeight);
        Rect r = RegionRect(region);
        if (i == 0)
            PaintTitle(layer, r);
        else if (i == 1)
            PaintHeader(layer, r, "SONG SELECTION", AccentBlue);
        else if (i == 2)
            PaintHeader(layer, r, "HIGH SCORES", AccentOrange);
        else if (i < 9)
            PaintEnergyBar(layer, r, i - 3);
        else
            PaintTimeFrame(layer, r);
        PlaceRegion(c, layer, region);
    }
    return c;
}

// The game tints this one image two ways: black with a rising alpha for the
// fade at the end of a race, and unchanged at three quarters opacity as the
// board behind the help texts. The help texts are white, so the square is
// night blue rather than white: the fade is black either way, and the help
// board becomes a dark glass the white text reads on.
Canvas MakePixel()
{
    Canvas c(4, 4);
    c.Fill(NightBlue);
    return c;
}

Canvas MakeWhite()
{
    Canvas c(4, 4);
    c.Fill(Rgb(255, 255, 255));
    return c;
}

// A 32 x 32 tile: a dim diamond lattice on night blue with a faint glint
// where the lines cross. It repeats seamlessly in both directions.
Canvas MakePattern()
{
    constexpr float Size = 32.0f;
    Canvas c(32, 32);
    c.Shade(
        [&](float x, float y)
        {
            // Distance to the lines x + y = k * 32 and x - y = k * 32.
            float d1 = std::fabs(Wrap(x + y + Size / 2, Size) - Size / 2) / std::sqrt(2.0f);
            float d2 = std::fabs(Wrap(x - y + Size / 2, Size) - Size / 2) / std::sqrt(2.0f);
            float line = Clamp01(1.2f - std::min(d1, d2));
            float cx = std::fabs(Wrap(x, Size) - Size / 2), cy = std::fabs(Wrap(y, Size) - Size / 2);
            float glint = std::exp(-(cx * cx + cy * cy) / 6.0f);
            // Shading inside each diamond: darker towards its middle.
            float inner = Clamp01(std::min(d1, d2) / 11.0f);
            Color base = Mix(Rgb(14, 18, 42), Rgb(7, 8, 22), inner);
            Color lined = Mix(base, Rgb(30, 44, 90), line * 0.8f);
            return Mix(lined, Rgb(80, 140, 190), glint * 0.5f);
        });
    return c;
}

// Twelve rounded bars on a ring, fading behind a bright head, so that the
// turning icon reads as motion.
Canvas MakeLoadingIcon()
{
    Canvas c(64, 64);
    constexpr int Bars = 12;
    Mask glow(64, 64);
    for (int i = 0; i < Bars; ++i)
    {
        float angle = -2.0f * Pi * i / Bars; // the trail follows the turn
        float ca = std::cos(angle), sa = std::sin(angle);
        float t = static_cast<float>(i) / (Bars - 1); // 0 head ... 1 tail
        float alpha = 1.0f - 0.85f * t;
        Color color =
            i == 0 ? Mix(AccentOrange, Rgb(255, 255, 255), 0.3f) : Mix(Rgb(200, 240, 255), AccentBlue, t);
        auto sdf = [&](float x, float y)
        {
            return SdSegment(x, y, 32.0f + ca * 17.5f, 32.0f - sa * 17.5f, 32.0f + ca * 25.0f,
                             32.0f - sa * 25.0f, 3.0f);
        };
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                glow.Max(x, y, Clamp01(0.5f - sdf(x + 0.5f, y + 0.5f)) * alpha);
        c.PaintSDF(sdf, WithAlpha(color, alpha));
    }
    Canvas under(64, 64);
    PaintGlow(under, glow, 0, 0, WithAlpha(AccentBlue, 0.5f), 1.5f, 1.0f);
    under.Draw(c, 0, 0);
    // The icon turns and repeats like any texture: its outermost ring stays clear.
    for (int i = 0; i < 64; ++i)
        for (int k : {0, 63})
        {
            under.Set(i, k, Color{0.0f, 0.0f, 0.0f, 0.0f});
            under.Set(k, i, Color{0.0f, 0.0f, 0.0f, 0.0f});
        }
    return under;
}

// A soft round point: bright core, wide faint halo, fully clear at the rim.
// Colour and alpha fall off alike, for additive and for blended drawing.
Canvas MakeStar()
{
    Canvas c(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            float dx = (x + 0.5f - 16.0f) / 16.0f, dy = (y + 0.5f - 16.0f) / 16.0f;
            float r2 = dx * dx + dy * dy;
            float v = std::exp(-r2 * 18.0f) + 0.35f * std::exp(-r2 * 4.0f);
            v *= Clamp01((1.0f - std::sqrt(r2)) * 4.0f);
            v = Clamp01(v);
            // Additive drawing ignores alpha: the colour itself must fade.
            c.Set(x, y, Color{v, v, v, v});
        }
    return c;
}

// The road: u runs across from the left edge (0) to the right edge (1) and
// the image repeats along it. The ship's three lanes lie at u = 1/4, 1/2 and
// 3/4 and are marked by glowing guides; the two outer dodge positions
// (u = 1/16 and 15/16) ride close to the orange rails at the edges.
Canvas MakeTrack()
{
    constexpr int Size = 256;
    Canvas c(Size, Size);
    c.Shade(
        [&](float x, float y)
        {
            int ix = static_cast<int>(x), iy = static_cast<int>(y);
            // Fine grain in the surface, and a faint plate seam every quarter.
            float grain = Hash2(ix, iy, 7) * 0.6f + Hash2(ix / 4, iy / 4, 3) * 0.4f;
            Color base = Mix(Rgb(12, 14, 30), Rgb(22, 26, 48), grain);
            float seam = Clamp01(1.0f - std::fabs(Wrap(y, 64.0f) - 0.5f));
            base = Mix(base, Rgb(40, 52, 90), seam * 0.5f);
            return base;
        });
    // Beat bars across the road, dim, once per repeat: they make speed visible.
    c.PaintSDF([&](float, float y) { return std::fabs(y - 128.0f) - 3.0f; },
               [&](float x, float)
               {
                   float t = std::fabs(x / Size - 0.5f) * 2.0f;
                   return WithAlpha(AccentBlue, 0.18f + 0.1f * t);
               });
    // Lane guides with a soft glow; dashes between them mark the gaps.
    Mask guides(Size, Size);
    for (int lane = 1; lane <= 3; ++lane)
    {
        float u = lane * Size / 4.0f;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                guides.Max(x, y, Clamp01(2.0f - std::fabs(x + 0.5f - u)));
    }
    PaintGlow(c, guides, 0, 0, WithAlpha(AccentBlue, 0.55f), 3.0f, 1.0f);
    c.PaintMask(guides, 0, 0, Mix(AccentBlue, Rgb(255, 255, 255), 0.35f));
    for (float u : {Size * 3.0f / 8.0f, Size * 5.0f / 8.0f})
        c.PaintSDF([&](float x, float y)
                   { return std::max(std::fabs(x - u) - 1.0f, std::fabs(Wrap(y, 64.0f) - 32.0f) - 14.0f); },
                   WithAlpha(Rgb(120, 140, 180), 0.35f));
    // Rails along both edges: orange neon with a glow into the road.
    Mask rails(Size, Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            float d = std::min(std::fabs(x + 0.5f - 5.0f), std::fabs(x + 0.5f - (Size - 5.0f)));
            rails.Max(x, y, Clamp01(2.5f - d));
        }
    PaintGlow(c, rails, 0, 0, WithAlpha(AccentOrange, 0.6f), 3.0f, 1.0f);
    c.PaintMask(rails, 0, 0, Mix(AccentOrange, Rgb(255, 255, 255), 0.3f));
    // The outermost pixels: dark kerb, so the edge reads against the sky.
    c.PaintSDF([&](float x, float) { return std::min(x, Size - x) - 1.5f; }, Rgb(20, 10, 6));
    return c;
}

// Capsule skin: u runs round the body, v along it. Glossy blue with a
// highlight band, bright energy caps at both ends and seams between.
Canvas MakeCapsule()
{
    Canvas c(64, 64);
    c.Shade(
        [&](float x, float y)
        {
            float u = x / 64.0f, v = y / 64.0f;
            float shade = 0.55f + 0.45f * std::cos(2.0f * Pi * (u - 0.3f));
            Color body = Mix(Rgb(10, 50, 110), Rgb(110, 215, 250), shade);
            float spec = std::exp(-std::pow((u - 0.3f) * 14.0f, 2.0f));
            body = Mix(body, Rgb(255, 255, 255), spec * 0.8f);
            float capT = std::max(SmoothStep(0.2f, 0.08f, v), SmoothStep(0.8f, 0.92f, v));
            Color cap = Mix(Rgb(150, 235, 255), Rgb(255, 255, 255), 0.5f + 0.5f * shade);
            Color out = Mix(body, cap, capT);
            float seam = std::min(std::fabs(v - 0.2f), std::fabs(v - 0.8f)) * 64.0f;
            out = Mix(out, Rgb(10, 30, 60), Clamp01(1.2f - seam) * 0.8f);
            return out;
        });
    return c;
}

// Mine skin: dark red armour with a black-and-red hazard band round its
// middle and glowing red studs above and below.
Canvas MakeMine()
{
    Canvas c(64, 64);
    c.Shade(
        [&](float x, float y)
        {
            float u = x / 64.0f, v = y / 64.0f;
            float grain = Hash2(static_cast<int>(x), static_cast<int>(y), 11);
            float shade = 0.6f + 0.4f * std::cos(2.0f * Pi * (u - 0.3f));
            Color armour = Mix(Rgb(30, 4, 6), Rgb(110, 14, 16), shade * (0.85f + 0.15f * grain));
            if (v > 0.38f && v < 0.62f)
            {
                bool stripe = Wrap(x + y, 16.0f) < 8.0f;
                armour = stripe ? Mix(AccentRed, Rgb(255, 120, 90), 0.2f * shade) : Rgb(14, 6, 6);
            }
            float edge = std::min(std::fabs(v - 0.38f), std::fabs(v - 0.62f)) * 64.0f;
            armour = Mix(armour, Rgb(5, 2, 2), Clamp01(1.0f - edge));
            return armour;
        });
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 4; ++k)
        {
            float cx = 8.0f + 16.0f * k + 8.0f * row;
            float cy = row == 0 ? 12.0f : 52.0f;
            // Studs cut by the right edge continue at the left one.
            c.PaintSDF(
                [&](float x, float y)
                { return std::min(SdCircle(x, y, cx, cy, 5.0f), SdCircle(x, y, cx - 64.0f, cy, 5.0f)); },
                [&](float x, float y)
                {
                    float t = Clamp01(
                        std::min(std::hypot(x - cx, y - cy), std::hypot(x - cx + 64.0f, y - cy)) / 5.0f);
                    return WithAlpha(Mix(Rgb(255, 220, 200), AccentRed, t), 1.0f - 0.5f * t);
                });
        }
    return c;
}

// Ship skin, laid out as seen from above with the nose at the top: light
// hull plates with panel lines, a dark canopy, an orange spine stripe, blue
// wing trims and glowing engines at the tail.
Canvas MakeGlider()
{
    constexpr int Size = 128;
    Canvas c(Size, Size);
    c.Shade(
        [&](float x, float y)
        {
            float grain = Hash2(static_cast<int>(x) / 2, static_cast<int>(y) / 2, 5);
            float shade = 1.0f - 0.35f * std::fabs(x / Size - 0.5f) * 2.0f;
            Color hull = Mix(Rgb(120, 132, 150), Rgb(205, 215, 228), shade * (0.9f + 0.1f * grain));
            float panel = std::max(std::fabs(Wrap(x, 32.0f) - 16.0f), std::fabs(Wrap(y, 32.0f) - 16.0f));
            hull = Mix(hull, Rgb(60, 66, 84), Clamp01(1.0f - (16.0f - panel)) * 0.8f);
            return hull;
        });
    // Blue trims along the wing edges.
    c.PaintSDF([&](float x, float) { return std::min(x, Size - x) - 6.0f; },
               Mix(AccentBlue, NightBlue, 0.2f));
    c.PaintSDF([&](float x, float) { return std::fabs(std::min(x, Size - x) - 8.0f) - 0.8f; },
               Rgb(200, 240, 255));
    // Spine stripe.
    c.PaintSDF([&](float x, float y) { return SdBox(x, y, 64.0f, 76.0f, 5.0f, 50.0f, 1.0f); }, AccentOrange);
    c.PaintSDF([&](float x, float y) { return SdBox(x, y, 64.0f, 76.0f, 1.0f, 50.0f, 0.5f); },
               Rgb(255, 230, 190));
    // Canopy near the nose.
    c.PaintSDF([&](float x, float y) { return SdBox(x, y, 64.0f, 22.0f, 16.0f, 16.0f, 12.0f); },
               [&](float x, float y)
               {
                   float t = Clamp01((y - 6.0f) / 32.0f);
                   Color glass = Mix(Rgb(40, 90, 150), Rgb(6, 12, 40), t);
                   float hl = std::exp(-std::pow((x - y * 0.4f - 46.0f) / 3.0f, 2.0f));
                   return Mix(glass, Rgb(220, 245, 255), hl * 0.7f);
               });
    c.PaintSDF([&](float x, float y)
               { return std::fabs(SdBox(x, y, 64.0f, 22.0f, 16.0f, 16.0f, 12.0f)) - 1.0f; },
               Rgb(30, 34, 50));
    // Engines at the tail.
    for (float ex : {40.0f, 88.0f})
        c.PaintSDF([&](float x, float y) { return SdBox(x, y, ex, 118.0f, 12.0f, 7.0f, 4.0f); },
                   [&](float x, float y)
                   {
                       float t = Clamp01(std::hypot((x - ex) / 12.0f, (y - 118.0f) / 7.0f));
                       return Mix(Rgb(255, 250, 230), AccentOrange, t);
                   });
    return c;
}

// Soft shadow of the delta-winged ship under its own quad. The quad's first
// texture row (v = 0) lies at the front, and textures are loaded bottom-up,
// so the nose points to the image's bottom edge.
Canvas MakeGliderShadow()
{
    constexpr int Size = 64;
    Mask shape(Size, Size);
    std::vector<float> delta = {32.0f, 56.0f, 58.0f, 14.0f, 32.0f, 22.0f, 6.0f, 14.0f};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            shape.Set(x, y, Clamp01(0.5f - SdPolygon(x + 0.5f, y + 0.5f, delta)));
    Mask soft = shape.Dilated(1.0f).Blurred(3.0f);
    Canvas c(Size, Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            // Clear along the border so that repeating never smears it.
            float border = std::min(std::min(x, Size - 1 - x), std::min(y, Size - 1 - y)) >= 1 ? 1.0f : 0.0f;
            c.Set(x, y, Color{0.0f, 0.0f, 0.02f, Clamp01(soft.Get(x, y) * 0.7f) * border});
        }
    return c;
}
} // namespace Datagen
