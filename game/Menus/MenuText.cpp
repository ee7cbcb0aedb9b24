/*
 * Small helpers without state: font metrics from a shader, a pulsing highlight colour, and three
 * ways of fitting a string to a line that the fonts can draw.
 */
#include "Menus/MenuText.h"

#include "Velmora/Scene/FontTexture2D.h"

using namespace Velmora;

namespace MenuText
{
Vector2T<Fixed> GetFontSize(Shader* shader)
{
    // Any missing link gives (0, 0): no shader, no texture 0, or a texture that is not a
    // FontTexture2D.
    Texture* texture = shader ? shader->GetTexture(0) : nullptr;
    FontTexture2D* font = texture ? texture->Cast<FontTexture2D>() : nullptr;
    return font ? font->GetFontSize() : Vector2T<Fixed>(Fixed(0), Fixed(0));
}

Vector4T<float> GetPulseColor(Fixed time)
{
    // p stays between 0.6 and 1.0; a quarter second in, the sine's argument is 90 and p is 1.0.
    Fixed const p = Fixed(0.8f) + Fixed(0.2f) * Fixed::Sin(Fixed(360) * time);
    return Vector4T<float>((Fixed(HighlightRed) * p).ToFloat(), (Fixed(HighlightGreen) * p).ToFloat(),
                           (Fixed(HighlightBlue) * p).ToFloat(), 1.0f);
}

std::string Marquee(std::string const& name, Fixed time, int width)
{
    if (width <= 0 || name.size() <= static_cast<std::size_t>(width))
        return name;
    std::string const loop = name + " +++ ";
    int const length = static_cast<int>(loop.size());
    // Kept in range even after the time has wrapped (hours on one name).
    int const offset = ((Fixed(4) * time).ToInt() % length + length) % length;
    // With "ABCDEFGHIJ", width 8 and time 3 s, the loop has 15 characters. Offset 12 gives "++ ",
    // and the wrap adds "ABCDE", so the line shows "++ ABCDE".
    std::string shown = loop.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(width));
    shown += loop.substr(0, static_cast<std::size_t>(width) - shown.size());
    return shown;
}

std::string ShortenFromLeft(std::string const& path, int width)
{
    if (path.size() <= static_cast<std::size_t>(width))
        return path;
    if (width <= 3)
        return std::string("...").substr(0, width < 0 ? 0 : static_cast<std::size_t>(width));
    return "..." + path.substr(path.size() - static_cast<std::size_t>(width - 3));
}

std::string MakeShowable(std::string const& text)
{
    std::string shown;
    shown.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126)
        {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        // A UTF-8 lead byte and its continuation bytes make one character; a
        // stray byte is one character of its own.
        std::size_t length = 1;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        std::size_t end = i + 1;
        while (end < i + length && end < text.size() &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        i = end == i + length ? end : i + 1;
        shown += '?';
    }
    return shown;
}
} // namespace MenuText
