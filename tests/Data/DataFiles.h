#pragma once
// Helpers for the data set tests: every file is read with the engine's own
// readers from the run folder (the tests' working directory), the way the
// game reads it.
#include <gtest/gtest.h>

#include <string>

#include "Velmora/Image/Image.h"
#include "Velmora/Import/ImportGlyphData.h"
#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Memory/Ptr.h"
#include "tests/Support/TestSupport.h"

namespace DataFiles
{
inline std::string const SonavexDir = "./Data/Sonavex/";
inline std::string const FontsDir = "Data/Fonts/";

struct Rgba
{
    float r, g, b, a;
    float Luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

// An image loaded as the game loads textures: bottom-up, so row 0 is the
// file's last row and texture coordinate v = row / height.
class Picture
{
public:
    explicit Picture(std::string const& path) : m_Image(Velmora::Import::ImportPNG(path, true)) {}

    bool IsLoaded() const { return m_Image != nullptr; }
    Velmora::Image const& GetImage() const { return *m_Image; }
    int GetWidth() const { return m_Image->GetWidth(); }
    int GetHeight() const { return m_Image->GetHeight(); }

    // Texel (x, y) with y counted from the bottom; outside is clear black.
    Rgba At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
            return Rgba{0, 0, 0, 0};
        int bpp = Velmora::Image::GetBytesPerPixel(m_Image->GetFormat());
        unsigned char const* p = m_Image->GetDataPtr() + (static_cast<std::size_t>(y) * GetWidth() + x) * bpp;
        switch (m_Image->GetFormat())
        {
        case Velmora::Image::FormatRGBA:
            return Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        case Velmora::Image::FormatRGB:
            return Rgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
        case Velmora::Image::FormatLuminanceAlpha:
            return Rgba{p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, p[1] / 255.0f};
        default:
            return Rgba{p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f};
        }
    }

private:
    Velmora::Ptr<Velmora::Image> m_Image;
};

inline bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace DataFiles
