#include "Velmora/Import/ImportPNG.h"

#include <png.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
// 16-bit samples become 8-bit, packed samples one byte each, palettes RGB,
// a transparency chunk an alpha channel.
constexpr int PNGTransforms =
    PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SWAP_ENDIAN;

unsigned int ReadBE32(unsigned char const* p)
{
    return static_cast<unsigned int>(p[0]) << 24 | static_cast<unsigned int>(p[1]) << 16 |
           static_cast<unsigned int>(p[2]) << 8 | static_cast<unsigned int>(p[3]);
}

void LogUnsupported(int depth, int colorType)
{
    Logger::Instance()
        ->p("[E] ")
        .p("Import::ImportPNG: unsupported image format (depth=")
        .p(depth)
        .p(" color_type=")
        .p(colorType)
        .p(")")
        .pLF();
}

void LogCouldNotAllocate()
{
    Logger::Instance()->p("[E] ").p("Import::ImportPNG: could not allocate data for Image.").pLF();
}

// Decoding turns palettes into RGB and a transparency chunk into alpha, so a
// colour type decodes to at least this many bytes per pixel.
int MinDecodedBytesPerPixel(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Looks at the IHDR chunk before libpng allocates anything for the image: a
// size the Image cannot hold is refused here. Returns false after logging.
// Anything that is not a well-formed start of a PNG is left to libpng.
bool CheckHeaderSize(FILE* fp)
{
    // 8 signature bytes, then IHDR: length, type, width, height, depth, colour type.
    unsigned char head[26];
    std::size_t got = std::fread(head, 1, sizeof(head), fp);
    std::rewind(fp);
    if (got != sizeof(head) || png_sig_cmp(head, 0, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return true;
    unsigned int width = ReadBE32(head + 16);
    unsigned int height = ReadBE32(head + 20);
    if (width > Import::MaxPNGSize || height > Import::MaxPNGSize)
    {
        LogUnsupported(head[24], head[25]);
        return false;
    }
    // An image whose pixels would not fit the Image even at the fewest bytes
    // per pixel its colour type can decode to is refused now, before libpng
    // sets aside its rows (up to 4 GB for a file of a few bytes).
    long long bytes = static_cast<long long>(width) * height * MinDecodedBytesPerPixel(head[25]);
    if (bytes > INT_MAX)
    {
        LogCouldNotAllocate();
        return false;
    }
    return true;
}

// The only frame that libpng's error handler jumps back into. It holds no
// objects with destructors, and nothing it uses changes after setjmp.
bool ReadWholePNG(FILE* fp, png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, fp);
    png_set_sig_bytes(png, 0);
    // Second line of defence behind CheckHeaderSize.
    png_set_user_limits(png, Import::MaxPNGSize, Import::MaxPNGSize);
    png_read_png(png, info, PNGTransforms, nullptr);
    return true;
}

Image::Format FormatFromColorType(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        return Image::FormatLuminance;
    case PNG_COLOR_TYPE_RGB:
        return Image::FormatRGB;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return Image::FormatRGBA;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return Image::FormatLuminanceAlpha;
    default:
        return Image::FormatNone;
    }
}

// Decodes an opened file; the caller closes it.
Image* DecodePNG(FILE* fp, bool flip)
{
    if (!CheckHeaderSize(fp))
        return nullptr;

    // The version of the headers we were built with; libpng refuses a
    // mismatching major/minor version.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }

    if (!ReadWholePNG(fp, png, info))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    png_size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);

    Image::Format format = FormatFromColorType(colorType);
    if (depth != 8 || format == Image::FormatNone || width == 0 || height == 0 ||
        width > Import::MaxPNGSize || height > Import::MaxPNGSize ||
        rowBytes != static_cast<png_size_t>(width) * Image::GetBytesPerPixel(format))
    {
        LogUnsupported(depth, colorType);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    Image* image = Image::Create();
    if (!image->Allocate(format, static_cast<short>(width), static_cast<short>(height)))
    {
        Ptr<Image> discard = image; // its only holder: letting go destroys it
        LogCouldNotAllocate();
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    png_bytepp rows = png_get_rows(png, info);
    unsigned char* data = image->GetDataPtr();
    Logger::Instance()
        ->p("[D] ")
        .p("png_get_rows, rowbytes=")
        .p(static_cast<unsigned int>(rowBytes))
        .p(" image addr=")
        .px(static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(data)))
        .p(" rowptr=")
        .px(static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(rows)))
        .pLF();

    for (png_uint_32 i = 0; i < height; ++i)
    {
        png_uint_32 target = flip ? height - 1 - i : i;
        std::memcpy(data + static_cast<std::size_t>(target) * rowBytes, rows[i], rowBytes);
    }

    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}
} // namespace

namespace Import
{
Image* ImportPNG(std::string path, bool flip)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
    {
        Logger::Instance()->p("[E] ").p("Import::ImportPNG: failed to open file: ").p(path).pLF();
        return nullptr;
    }
    Image* image = DecodePNG(fp, flip);
    std::fclose(fp);
    return image;
}
} // namespace Import
} // namespace Velmora
