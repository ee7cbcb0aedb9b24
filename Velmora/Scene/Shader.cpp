#include "Velmora/Scene/Shader.h"

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
U32 s_ShadersMade = 0;
} // namespace

Shader::Shader()
    : m_LightingEnabled(true), m_BlendMode(BlendOpaque), m_Layer(DefaultLayer), m_CullingEnabled(true),
      m_DepthTestEnabled(true), m_ShaderType(ShaderModulate), m_BlendFactor(1), m_Serial(++s_ShadersMade)
{
}

Shader::~Shader() {}

void Shader::SetTexture(int unit, Texture* texture)
{
    if (unit < 0 || unit >= NumTextureUnits)
        return;
    m_Textures[unit] = texture;
}

Texture* Shader::GetTexture(int unit) const
{
    if (unit < 0 || unit >= NumTextureUnits)
        return nullptr;
    return m_Textures[unit];
}

void Shader::SetLayer(int layer)
{
    // The draw traversal keeps one list per layer; a layer outside them
    // would index past the lists.
    if (layer < 0 || layer >= NumLayers)
    {
        Logger::Instance()
            ->p("[W] ")
            .p("Shader::SetLayer: layer ")
            .p(layer)
            .p(" outside 0...31 ignored.")
            .pLF();
        return;
    }
    m_Layer = layer;
}
} // namespace Velmora
