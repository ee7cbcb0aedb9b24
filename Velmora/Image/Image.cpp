#include "Velmora/Image/Image.h"

#include <climits>

namespace Velmora
{
Image::Image() : m_Data(nullptr), m_Width(0), m_Height(0), m_Format(FormatNone) {}

Image::~Image() {}

int Image::GetBytesPerPixel(Format format)
{
    switch (format)
    {
    case FormatLuminance:
        return 1;
    case FormatRGB:
        return 3;
    case FormatRGBA:
        return 4;
    case FormatLuminanceAlpha:
        return 2;
    default:
        return 0;
    }
}

bool Image::Allocate(Format format, short w, short h)
{
    // The expression text is part of the log line; keep it unspaced.
    // clang-format off
    VELMORA_ASSERT(w>0 && h>0);
    // clang-format on
    m_Width = w;
    m_Height = h;
    m_Format = format;

    int bytesPerPixel = GetBytesPerPixel(format);
    if (bytesPerPixel == 0)
        return false;

    // 32767 x 32767 RGBA does not fit a 32-bit byte count: refuse it rather
    // than let the size wrap.
    long long bytes = static_cast<long long>(w) * h * bytesPerPixel;
    if (bytes > INT_MAX)
        return false;

    m_Data = NewByteArray(static_cast<int>(bytes));
    return true;
}

void Image::ReleaseData()
{
    m_Data = nullptr;
}
} // namespace Velmora
