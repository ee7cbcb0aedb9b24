#pragma once
// The race's colours: blue for capsules, red for mines, orange for
// highlights, and the ghost's tint. The fractions are k/255 of the artwork's palette.
#include "Velmora/Math/Vector.h"

namespace RaceColors
{
inline constexpr Velmora::Vector4T<float> Blue(0.3490196f, 0.7529412f, 0.8745098f, 1.0f);
inline constexpr Velmora::Vector4T<float> Red(1.0f, 0.05f, 0.05f, 1.0f);
inline constexpr Velmora::Vector4T<float> Orange(1.0f, 0.6431373f, 0.1450980f, 1.0f);
// The ghost of the best run: a pale green, half see-through.
inline constexpr Velmora::Vector4T<float> Ghost(0.55f, 1.0f, 0.6f, 0.45f);

// The same colours without their opacity.
inline constexpr Velmora::Vector3T<float> Blue3(Blue.x, Blue.y, Blue.z);
inline constexpr Velmora::Vector3T<float> Red3(Red.x, Red.y, Red.z);
inline constexpr Velmora::Vector3T<float> Orange3(Orange.x, Orange.y, Orange.z);
} // namespace RaceColors
