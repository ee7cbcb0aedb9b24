#pragma once
// What the song browser, the hiscore table and the help panel share about
// their text: the font size of a font shader, the highlight colour and its
// pulse, and a form of a name that the game's fonts can show.
#include <string>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Shader.h"

namespace MenuText
{
// Light blue, (89, 192, 223) of 255.
constexpr float HighlightRed = 89.0f / 255.0f;
constexpr float HighlightGreen = 192.0f / 255.0f;
constexpr float HighlightBlue = 223.0f / 255.0f;

// The cell size of the FontTexture2D in the shader's texture 0; (0, 0) without
// a shader or such a font.
Velmora::Vector2T<Velmora::Fixed> GetFontSize(Velmora::Shader* shader);

// The highlight colour pulsing once per second between 0.6 and 1.0 of its
// brightness, `time` seconds into the pulse: p = 0.8 + 0.2 sin(360 time), and
// each component converted to Fixed (truncated), times p, back to float.
Velmora::Vector4T<float> GetPulseColor(Velmora::Fixed time);

// `text` with every character the fonts cannot draw (they hold printable ASCII
// only) shown as one '?': control characters, other bytes above 126, and each
// UTF-8 sequence (a multi-byte character counts once). Printable ASCII stays.
std::string MakeShowable(std::string const& text);

// A name as a line of `width` characters shows it `time` seconds after it was
// put there: a shorter one as it is; a longer one as a marquee of 4 characters
// per second that starts over seamlessly (the name, " +++ ", the name again).
std::string Marquee(std::string const& name, Velmora::Fixed time, int width);

// A path as one line of at most `width` characters: a longer one loses its
// beginning, shown as "..." (the end says most about where one is).
std::string ShortenFromLeft(std::string const& path, int width);
} // namespace MenuText
