#pragma once
// PNG reader: decodes a file with libpng into an engine Image in one of the
// four pixel formats the renderer uploads.
#include <string>

#include "Velmora/Image/Image.h"

namespace Velmora
{
namespace Import
{
// Images wider or taller than this do not fit the Image's 16-bit sizes.
constexpr unsigned int MaxPNGSize = 32767;

// Returns a new image (reference count 0) or null. With flip true the image's
// first row is the file's last row (bottom-up, as textures are uploaded).
Image* ImportPNG(std::string path, bool flip);
} // namespace Import
} // namespace Velmora
