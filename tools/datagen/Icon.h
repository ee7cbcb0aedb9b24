#pragma once
// The desktop icon of the PC program: a road in perspective running to a
// night horizon, a blue capsule on it, in a rounded square. Drawn at any size
// from the same shapes; not part of the data set the game loads.
#include "Canvas.h"

namespace Datagen
{
// The sizes a desktop icon theme is given (hicolor/<N>x<N>/apps/).
constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

Canvas MakeIcon(int size);
} // namespace Datagen
