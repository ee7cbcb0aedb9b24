#pragma once
// A block of pixels in one of the formats the renderer uploads. Rows are stored
// one after another without padding; the pixel data is an engine byte array.
#include "Velmora/Memory/Object.h"
#include "Velmora/Types.h"

namespace Velmora
{
class Image : public Object
{
    VELMORA_CLASS_ID(Object, "IMG0")

public:
    enum Format : int
    {
        FormatNone = 0,
        FormatLuminance = 1,      // 1 byte per pixel
        FormatRGB = 2,            // 3 bytes per pixel
        FormatRGBA = 3,           // 4 bytes per pixel
        FormatLuminanceAlpha = 4, // 2 bytes per pixel
    };

    static Image* Create() { return NewObject<Image>(); }
    Image();
    ~Image() override;

    // Bytes per pixel of a format, 0 for a format the engine does not know.
    static int GetBytesPerPixel(Format format);

    // Sizes must be positive (a fatal assertion otherwise). Returns false for an
    // unknown format or a size whose byte count does not fit the allocator; the
    // previous pixels then stay in place, while width, height and format are
    // already overwritten. The new pixels are not initialised.
    bool Allocate(Format format, short width, short height);

    short GetWidth() const { return m_Width; }
    short GetHeight() const { return m_Height; }
    Format GetFormat() const { return m_Format; }
    unsigned char* GetDataPtr() { return m_Data; }
    unsigned char const* GetDataPtr() const { return m_Data; }
    void ReleaseData();

private:
    Ptr<unsigned char> m_Data;
    short m_Width;
    short m_Height;
    Format m_Format;
};
} // namespace Velmora
