/*
 * Holds four RGBA lighting colours and a specular exponent for a surface. The colour setters store
 * values exactly as given, while the exponent always passes through a clamping setter. Instances
 * come from Create and are held through Ptr, as Shader holds its material.
 */
#pragma once
// Surface colours for lighting and the specular exponent.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Object.h"

namespace Velmora
{
class Material : public Object
{
    VELMORA_CLASS_ID(Object, "MAT0")

public:
    static Material* Create() { return NewObject<Material>(); }
    Material();
    ~Material() override;

    void SetAmbientColor(Vector4T<float> const& color) { m_AmbientColor = color; }
    void SetDiffuseColor(Vector4T<float> const& color) { m_DiffuseColor = color; }
    void SetSpecularColor(Vector4T<float> const& color) { m_SpecularColor = color; }
    void SetEmissionColor(Vector4T<float> const& color) { m_EmissionColor = color; }
    Vector4T<float> const& GetAmbientColor() const { return m_AmbientColor; }
    Vector4T<float> const& GetDiffuseColor() const { return m_DiffuseColor; }
    Vector4T<float> const& GetSpecularColor() const { return m_SpecularColor; }
    Vector4T<float> const& GetEmissionColor() const { return m_EmissionColor; }

    // Kept within 0 ... 128, the range GL accepts.
    void SetShininess(Fixed shininess);
    Fixed GetShininess() const { return m_Shininess; }

private:
    // Components are floats and are not clamped. The constructor starts ambient at 0.2 grey and
    // diffuse at 0.8 grey, both opaque.
    Vector4T<float> m_AmbientColor;
    Vector4T<float> m_DiffuseColor;
    Vector4T<float> m_SpecularColor;
    Vector4T<float> m_EmissionColor;
    // Starts at 0, and only SetShininess writes it afterwards, so it stays within 0 ... 128.
    Fixed m_Shininess;
};
} // namespace Velmora
