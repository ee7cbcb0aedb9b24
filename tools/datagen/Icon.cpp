#include "Icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Images.h"

namespace Datagen
{
Canvas MakeIcon(int size)
{
    Canvas icon(size, size);
    float const s = static_cast<float>(size);
    float const corner = s * 0.18f;
    float const half = s * 0.5f;
    auto square = [=](float x, float y) { return SdBox(x, y, half, half, half - 0.5f, half - 0.5f, corner); };
    // The sky: night blue at the top, lighter at the horizon.
    icon.PaintSDF(square,
                  [=](float, float y)
                  {
                      float const t = Clamp01(y / (s * 0.55f));
                      return Mix(NightBlue, Rgb(40, 30, 90), t);
                  });
    // The ground below the horizon.
    float const horizon = s * 0.45f;
    icon.PaintSDF([=](float x, float y) { return std::max(square(x, y), horizon - y); }, Rgb(10, 12, 30));
    // The road: a trapezoid from the horizon to the bottom edge.
    std::vector<float> const road = {half - s * 0.05f, horizon, half + s * 0.05f, horizon,
                                     s * 0.92f,        s,       s * 0.08f,        s};
    icon.PaintSDF([=](float x, float y) { return std::max(square(x, y), SdPolygon(x, y, road)); },
                  [=](float, float y)
                  { return Mix(Rgb(60, 60, 80), AccentOrange, Clamp01((y - horizon) / (s - horizon))); });
    // The lane lines.
    for (float lane : {-1.0f, 1.0f})
    {
        float const topX = half + lane * s * 0.017f;
        float const bottomX = half + lane * s * 0.14f;
        float const width = std::max(0.5f, s * 0.012f);
        icon.PaintSDF([=](float x, float y)
                      { return std::max(square(x, y), SdSegment(x, y, topX, horizon, bottomX, s, width)); },
                      Rgb(255, 230, 180));
    }
    // The capsule on the road, with a bright core.
    float const cy = s * 0.68f;
    float const radius = std::max(1.5f, s * 0.12f);
    icon.PaintSDF([=](float x, float y) { return SdCircle(x, y, half, cy, radius); }, AccentBlue);
    icon.PaintSDF([=](float x, float y)
                  { return SdCircle(x, y, half - radius * 0.3f, cy - radius * 0.3f, radius * 0.35f); },
                  Rgb(230, 250, 255));
    return icon;
}
} // namespace Datagen
