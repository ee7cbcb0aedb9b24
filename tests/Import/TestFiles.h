#pragma once
// A PNG writer for the import tests, built on libpng's own encoder: any
// colour type, bit depth, palette or transparency a test wants to read back.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace TestFiles
{
// What to write: rows of samples already packed the way PNG stores them.
struct PNGDescription
{
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<unsigned char> packedRows; // height rows of RowBytes() each
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS for palette images
    bool hasTransparentColor = false;   // tRNS for grey and RGB images
    png_color_16 transparentColor = {};

    int Channels() const
    {
        switch (colorType)
        {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        default:
            return 4;
        }
    }
    std::size_t RowBytes() const { return (static_cast<std::size_t>(width) * Channels() * bitDepth + 7) / 8; }

    // Packs samples given one value per channel, row after row: bit depths
    // below 8 fill bytes from the most significant bit, 16-bit samples are
    // stored big-endian.
    void SetSamples(std::vector<unsigned> const& samples)
    {
        packedRows.assign(RowBytes() * height, 0);
        std::size_t perRow = static_cast<std::size_t>(width) * Channels();
        for (int y = 0; y < height; ++y)
        {
            unsigned char* row = packedRows.data() + y * RowBytes();
            for (std::size_t i = 0; i < perRow; ++i)
            {
                unsigned v = samples[y * perRow + i];
                if (bitDepth == 16)
                {
                    row[2 * i] = static_cast<unsigned char>(v >> 8);
                    row[2 * i + 1] = static_cast<unsigned char>(v);
                }
                else if (bitDepth == 8)
                {
                    row[i] = static_cast<unsigned char>(v);
                }
                else
                {
                    std::size_t bit = i * bitDepth;
                    int shift = 8 - bitDepth - static_cast<int>(bit % 8);
                    row[bit / 8] = static_cast<unsigned char>(row[bit / 8] | (v << shift));
                }
            }
        }
    }
};

namespace Detail
{
// Keeps libpng's longjmp inside a frame without C++ objects.
inline bool EncodePNG(FILE* fp, PNGDescription const* d, png_bytep const* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(d->width), static_cast<png_uint_32>(d->height),
                 d->bitDepth, d->colorType, d->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!d->palette.empty())
        png_set_PLTE(png, info, d->palette.data(), static_cast<int>(d->palette.size()));
    if (!d->paletteAlpha.empty())
        png_set_tRNS(png, info, d->paletteAlpha.data(), static_cast<int>(d->paletteAlpha.size()), nullptr);
    if (d->hasTransparentColor)
        png_set_tRNS(png, info, nullptr, 0, &d->transparentColor);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace Detail

inline bool WritePNG(std::string const& path, PNGDescription const& d)
{
    std::vector<png_bytep> rows(static_cast<std::size_t>(d.height));
    for (int y = 0; y < d.height; ++y)
        rows[y] = const_cast<png_bytep>(d.packedRows.data() + y * d.RowBytes());
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    bool ok = Detail::EncodePNG(fp, &d, rows.data());
    return std::fclose(fp) == 0 && ok;
}

// A small 8-bit RGB or RGBA image whose every sample differs, for tests that
// only need some valid file.
inline bool WriteSimplePNG(std::string const& path, int width, int height, bool alpha)
{
    PNGDescription d;
    d.width = width;
    d.height = height;
    d.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    std::vector<unsigned> samples(static_cast<std::size_t>(width) * height * d.Channels());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned>(i * 7 % 256);
    d.SetSamples(samples);
    return WritePNG(path, d);
}
} // namespace TestFiles
