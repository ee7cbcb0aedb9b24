#pragma once
// How a drawable looks: up to two textures, an optional material, the draw
// layer and the render-state switches the renderer turns into GL state.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Object.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/Texture.h"

namespace Velmora
{
class Shader : public Object
{
    VELMORA_CLASS_ID(Object, "SHD0")

public:
    enum BlendMode : int
    {
        BlendOpaque = 0,
        BlendAlpha = 1,
        BlendAlphaTest = 2,
        BlendAdditive = 3,
        BlendOpaqueNoDepthWrite = 4,
    };

    enum ShaderType : int
    {
        ShaderModulate = 0,   // one texture, or two modulated
        ShaderReflection = 1, // unit 1 added onto unit 0
        ShaderBlend = 2,      // texture environment left to the textures
    };

    static constexpr int NumTextureUnits = 2;
    static constexpr int NumLayers = 32; // layers 0 ... 31, drawn in increasing order
    static constexpr int DefaultLayer = 8;

    static Shader* Create() { return NewObject<Shader>(); }
    Shader();
    ~Shader() override;

    void SetMaterial(Material* material) { m_Material = material; }
    Material* GetMaterial() const { return m_Material; }

    // Units 0 and 1; any other unit is ignored (and reads as null).
    void SetTexture(int unit, Texture* texture);
    Texture* GetTexture(int unit) const;

    void SetLightingEnabled(bool enabled) { m_LightingEnabled = enabled; }
    bool GetLightingEnabled() const { return m_LightingEnabled; }
    void SetBlendMode(BlendMode mode) { m_BlendMode = mode; }
    BlendMode GetBlendMode() const { return m_BlendMode; }
    // A layer outside 0 ... 31 is refused with a warning; the old one stays.
    void SetLayer(int layer);
    int GetLayer() const { return m_Layer; }
    void SetCullingEnabled(bool enabled) { m_CullingEnabled = enabled; }
    bool GetCullingEnabled() const { return m_CullingEnabled; }
    void SetDepthTestEnabled(bool enabled) { m_DepthTestEnabled = enabled; }
    bool GetDepthTestEnabled() const { return m_DepthTestEnabled; }
    void SetShaderType(ShaderType type) { m_ShaderType = type; }
    ShaderType GetShaderType() const { return m_ShaderType; }
    // Stored and returned only.
    void SetBlendFactor(Fixed factor) { m_BlendFactor = factor; }
    Fixed GetBlendFactor() const { return m_BlendFactor; }
    // Counts the shaders made so far in the process, from 1: the draw
    // traversal's order of the shaders of a layer.
    U32 GetSerial() const { return m_Serial; }

private:
    Ptr<Material> m_Material;
    Ptr<Texture> m_Textures[NumTextureUnits];
    bool m_LightingEnabled;
    BlendMode m_BlendMode;
    int m_Layer;
    bool m_CullingEnabled;
    bool m_DepthTestEnabled;
    ShaderType m_ShaderType;
    Fixed m_BlendFactor;
    U32 m_Serial;
};
} // namespace Velmora
