#pragma once
// The game's images, each drawn from code. All sizes are powers of two.
#include "Canvas.h"

namespace Datagen
{
// Accent colours of the game: the capsule blue, the mine red and the orange.
Color const AccentBlue = Rgb(89, 192, 223);
Color const AccentRed = Rgb(255, 13, 13);
Color const AccentOrange = Rgb(255, 164, 37);
Color const NightBlue = Rgb(8, 10, 26);

// A region of gui01.png in texture coordinates (v counts from the bottom
// row, as the game loads its textures bottom-up), and in image pixels.
struct GuiRegion
{
    char const* m_Name;
    double m_U0, m_V0, m_U1, m_V1;
};
constexpr int GuiWidth = 512;
constexpr int GuiHeight = 256;
// Title, both headers, six energy bars (index = energy) and the time frame.
extern GuiRegion const GuiRegions[10];

Canvas MakeGui();
Canvas MakePixel();
// A white square: any colour through the drawable's colour (the analysis bar).
Canvas MakeWhite();
Canvas MakePattern();
Canvas MakeLoadingIcon();
Canvas MakeStar();
Canvas MakeTrack();
Canvas MakeCapsule();
Canvas MakeMine();
Canvas MakeGlider();
Canvas MakeGliderShadow();
} // namespace Datagen
