/*
 * Builds and updates a screen flash. Init makes a five-vertex fan of four corners and a centre
 * under this group, drawn alpha-blended on the background layer. Update writes the flash colour
 * into the corners and shows or hides the group by the colour's alpha. The centre keeps alpha 0,
 * so the colour blends from the corners to transparent in the middle.
 */
#include "Race/PickupEffect.h"

#include "Flow/Layout.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/Shader.h"

using namespace Velmora;

PickupEffect::PickupEffect() {}

PickupEffect::~PickupEffect() {}

void PickupEffect::Init()
{
    Ptr<Shader> shader = Shader::Create();
    shader->SetMaterial(Material::Create());
    shader->SetCullingEnabled(false);
    shader->SetBlendMode(Shader::BlendAlpha);
    shader->SetLayer(Layout::BackgroundLayer);

    // A repeated Init first detaches the earlier square, so only one stays under this group.
    if (m_Geometry && m_Geometry->GetParent() == this)
        m_Geometry->SetParent(nullptr);
    m_Geometry = PolygonGeometry::Create();
    m_Geometry->SetParent(this);
    m_Geometry->SetShader(shader);
    // Only the corners' places stay; their colours change every frame.
    m_Geometry->SetStatic(PolygonGeometryData::StaticVertices);

    m_Geometry->SetVertexArray({{-50.0f, 50.0f, -50.0f},
                                {-50.0f, -50.0f, -50.0f},
                                {50.0f, -50.0f, -50.0f},
                                {50.0f, 50.0f, -50.0f},
                                {0.0f, 0.0f, -50.0f}});
    // Four triangles fanned around the centre.
    m_Geometry->SetIndexArray({0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
    // The corners start black; the centre's alpha of 0 is never rewritten, since Update touches
    // only indices 0 to 3.
    m_Geometry->SetColorArray({{0.0f, 0.0f, 0.0f, 1.0f},
                               {0.0f, 0.0f, 0.0f, 1.0f},
                               {0.0f, 0.0f, 0.0f, 1.0f},
                               {0.0f, 0.0f, 0.0f, 1.0f},
                               {0.0f, 0.0f, 0.0f, 0.0f}});
}

void PickupEffect::Update(Vector4T<float> const& color)
{
    if (m_Geometry)
    {
        Array<Vector4T<float>>& colors = m_Geometry->m_Data->m_Colors;
        // Bounding by colors.size() keeps a shorter colour array from being indexed past its end.
        for (std::size_t i = 0; i < 4 && i < colors.size(); ++i)
            colors[i] = color;
    }
    // A colour faded to alpha 0 hides the flash instead of drawing an invisible square.
    m_Enabled = color.w > 0.0f ? 1 : 0;
}
