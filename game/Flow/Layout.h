#pragma once
// Where the game's pictures go: the draw layers, the parts of the interface
// image, the panel that covers the screen, and the helpers that spell
// interface positions. Positions are interface units (320 x 240, origin at the
// screen centre); image parts address the 512 x 256 interface image at one
// pixel per unit, as 16.16 texture coordinates x0, y0, x1, y1.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Types.h"

namespace Layout
{
// The screen's size in pixels.
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

// The draw layers, back to front: a shader of a higher layer draws over every
// shader of a lower one.
enum DrawLayer : int
{
    BackgroundLayer = 0,     // the title's pattern; the pickup ring
    InterfaceImageLayer = 1, // the interface image; the star field; the analysis bar's track
    ProgressBarLayer = 2,    // the analysis bar, over its track
    RoadLayer = 6,           // the highway
    GhostLayer = 7,          // the best run's ship: over the road, under the player's ship (layer 8)
    LanesLayer = 9,          // capsules and mines
    ShipLayer = 16,          // the ship's shadow
    BigFontLayer = 17,       // titles and the race's read-outs
    PerfectEffectLayer = 24, // the burst of a perfect pick
    // The help panel: above every screen and the race HUD, below the race's
    // fade to black.
    HelpBoardLayer = 28,
    HelpTextLayer = 29,
    FadeLayer = 30, // the race's fade to black
    // The info text (the volume and frame-rate read-outs): the top one, so
    // they stay readable over the help panel and the race's fade.
    InfoTextLayer = 31,
};

// One frame of 1/60 s in 1/65536 s: the length of a transition frame and the
// longest step a slow frame gives the key repeat and the perfect burst.
constexpr Velmora::I32 FrameRaw = 1092;

// A part of the interface image.
struct ImagePart
{
    Velmora::I32 x0, y0, x1, y1;
};
constexpr ImagePart TitleLogoPart = {0, 28800, 40960, 49152};
constexpr ImagePart SongSelectHeadingPart = {0, 57344, 40960, 65536};
constexpr ImagePart HiscoreHeadingPart = {0, 49280, 40960, 57344};
constexpr ImagePart TimeFramePart = {50944, 2816, 65536, 7936};
// The six energy bars, empty to full.
constexpr ImagePart EnergyBarParts[6] = {
    {0, 21504, 30464, 28672}, {0, 14336, 30464, 21504},     {0, 7168, 30464, 14336},
    {0, 0, 30464, 7168},      {34944, 21504, 65408, 28672}, {34944, 14336, 65408, 21504},
};

// The panel over the whole screen (the help board, the race's fade): five
// units beyond every edge.
constexpr int PanelWidth = 330;
constexpr int PanelHeight = 250;

inline Velmora::Vector4T<Velmora::Fixed> Part(ImagePart const& part)
{
    return Velmora::Vector4T<Velmora::Fixed>(
        Velmora::Fixed::FromRaw(part.x0), Velmora::Fixed::FromRaw(part.y0), Velmora::Fixed::FromRaw(part.x1),
        Velmora::Fixed::FromRaw(part.y1));
}

inline Velmora::Vector2T<Velmora::Fixed> Size(int w, int h)
{
    return Velmora::Vector2T<Velmora::Fixed>(Velmora::Fixed(w), Velmora::Fixed(h));
}

inline Velmora::Vector3T<Velmora::Fixed> At(int x, int y)
{
    return Velmora::Vector3T<Velmora::Fixed>(Velmora::Fixed(x), Velmora::Fixed(y), Velmora::Fixed::Zero);
}

// The panel's lower left corner, so that it stands centred on the screen.
inline Velmora::Vector3T<Velmora::Fixed> PanelCorner()
{
    return At(-PanelWidth / 2, -PanelHeight / 2);
}
} // namespace Layout
