#pragma once
// Builders for the shaders the game uses, from a colour or from image files.
// Each returns a new shader (reference count 0), or null when an image cannot
// be loaded (the importer reports why).
#include <string>

#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Shader.h"

namespace Velmora
{
// A material with the colour as diffuse colour; no texture.
Shader* CreateColorShader(Vector4T<float> const& color, bool lighting);
// The image in unit 0 and a white material.
Shader* CreateTexturedShader(std::string path, bool lighting, Shader::BlendMode mode);
// As CreateTexturedShader with the second image in unit 1, shader type blend.
Shader* CreateBlendShader(std::string path, std::string secondPath, bool lighting, Shader::BlendMode mode);
// As CreateTexturedShader with the second image in unit 1, shader type reflection.
Shader* CreateReflectionShader(std::string path, std::string secondPath, bool lighting,
                               Shader::BlendMode mode);
} // namespace Velmora
