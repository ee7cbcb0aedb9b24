/*
 * Builds a material with default colours and clamps the specular exponent as it is set.
 */
#include "Velmora/Scene/Material.h"

namespace Velmora
{
// GL's own defaults for a material.
Material::Material()
    : m_AmbientColor(0.2f, 0.2f, 0.2f, 1.0f), m_DiffuseColor(0.8f, 0.8f, 0.8f, 1.0f),
      m_SpecularColor(0.0f, 0.0f, 0.0f, 1.0f), m_EmissionColor(0.0f, 0.0f, 0.0f, 1.0f), m_Shininess(0)
{
}

Material::~Material() {}

void Material::SetShininess(Fixed shininess)
{
    // Out-of-range values are pinned, not refused: 200 becomes 128 and -5 becomes 0.
    if (shininess > Fixed(128))
        shininess = Fixed(128);
    else if (shininess < Fixed(0))
        shininess = Fixed(0);
    m_Shininess = shininess;
}
} // namespace Velmora
