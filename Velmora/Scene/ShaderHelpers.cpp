/*
 * Builds shaders from a colour or from PNG files. One local helper turns a file into a Texture2D.
 * The two-texture builders load the second image first, then reuse CreateTexturedShader for unit 0
 * and the shared settings. A failed image load yields null, and no shader is built.
 */
#include "Velmora/Scene/ShaderHelpers.h"

#include "Velmora/Import/ImportPNG.h"
#include "Velmora/Scene/Texture2D.h"

namespace Velmora
{
namespace
{
// A texture for the image file (read bottom-up, as textures are uploaded), or
// null when the file cannot be read; the importer reports why.
Texture2D* LoadTexture(std::string const& path)
{
    Ptr<Image> image = Import::ImportPNG(path, true);
    if (!image)
        return nullptr;
    Texture2D* texture = Texture2D::Create();
    texture->SetImage(image);
    return texture;
}

Shader* CreateTwoTextureShader(std::string const& path, std::string const& secondPath, bool lighting,
                               Shader::BlendMode mode, Shader::ShaderType type)
{
    // Holding the texture in a Ptr means that if the first image then fails to load, the already
    // loaded second texture is released on return.
    Ptr<Texture2D> second = LoadTexture(secondPath);
    if (!second)
        return nullptr;
    Shader* shader = CreateTexturedShader(path, lighting, mode);
    if (shader)
    {
        shader->SetTexture(1, second);
        shader->SetShaderType(type);
    }
    return shader;
}
} // namespace

Shader* CreateColorShader(Vector4T<float> const& color, bool lighting)
{
    // The blend mode stays at the shader's default of opaque, and the shader type stays modulate.
    Shader* shader = Shader::Create();
    Material* material = Material::Create();
    material->SetDiffuseColor(color);
    shader->SetMaterial(material);
    shader->SetLightingEnabled(lighting);
    return shader;
}

Shader* CreateTexturedShader(std::string path, bool lighting, Shader::BlendMode mode)
{
    Texture2D* texture = LoadTexture(path);
    if (!texture)
        return nullptr;
    Shader* shader = Shader::Create();
    shader->SetTexture(0, texture);
    Material* material = Material::Create();
    // The diffuse colour is set to white instead of the material's default 0.8 grey, so a lit
    // texture is not darkened.
    material->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
    shader->SetMaterial(material);
    shader->SetLightingEnabled(lighting);
    shader->SetBlendMode(mode);
    return shader;
}

Shader* CreateBlendShader(std::string path, std::string secondPath, bool lighting, Shader::BlendMode mode)
{
    return CreateTwoTextureShader(path, secondPath, lighting, mode, Shader::ShaderBlend);
}

Shader* CreateReflectionShader(std::string path, std::string secondPath, bool lighting,
                               Shader::BlendMode mode)
{
    return CreateTwoTextureShader(path, secondPath, lighting, mode, Shader::ShaderReflection);
}
} // namespace Velmora
