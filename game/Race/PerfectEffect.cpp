/*
 * Drives a burst of point sprites. Init builds one geometry of SparkCount points under this group,
 * drawn with an additive shader that has no depth test. Trigger scatters every point near the
 * origin and gives it a velocity along its own offset. Update then moves the points and fades
 * their colour each frame until Life of effect time has passed. Positions live in the geometry's
 * vertex array and velocities in m_Velocities, paired by index, so Init must size both before
 * Trigger or Update touch them. m_Enabled is set to 1 by Trigger and to 0 by Init and at the end
 * of a burst, and it gates Update.
 */
#include "Race/PerfectEffect.h"

#include "Flow/Layout.h"
#include "Race/RaceColors.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/System/Random.h"

using namespace Velmora;

namespace
{
// Turns a spark's start offset into its velocity, so a point 1.2 units out moves at 30 units per
// unit time before Update's speed factor.
Fixed const SparkSpeed(25);
// A slow frame advances the burst by at most one sixtieth of a second.
Fixed const LongestStep = Fixed::FromRaw(Layout::FrameRaw);
// Effect time after which Update hides the burst; the colour already reaches zero at 0.75.
Fixed const Life(1);
} // namespace

PerfectEffect::PerfectEffect() {}

PerfectEffect::~PerfectEffect() {}

void PerfectEffect::Init(Texture* texture)
{
    m_Texture = texture;

    Ptr<Shader> shader = CreateColorShader(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f), false);
    shader->SetCullingEnabled(false);
    shader->SetLayer(Layout::PerfectEffectLayer);
    shader->SetBlendMode(Shader::BlendAdditive);
    shader->SetDepthTestEnabled(false);
    shader->SetTexture(0, texture);

    // Detaching the earlier geometry keeps a second Init from leaving old sprites under this group
    // beside the new ones.
    if (m_Geometry && m_Geometry->GetParent() == this)
        m_Geometry->SetParent(nullptr);
    m_Geometry = PolygonGeometry::Create();
    m_Geometry->SetShader(shader);
    m_Geometry->SetPrimitiveType(PolygonGeometryData::PointSprites);
    m_Geometry->SetParent(this);

    // The places are set by every trigger before the effect is shown.
    std::size_t const n = static_cast<std::size_t>(SparkCount);
    m_Geometry->SetVertexArray(Array<Vector3T<float>>(n, Vector3T<float>(0.0f, 0.0f, 0.0f)));
    m_Geometry->SetColorArray(Array<Vector4T<float>>(n, Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f)));
    // One velocity per point; Trigger and Update pair them with vertices by index.
    m_Velocities.assign(n, Vector3T<Fixed>::Zero);
    m_Geometry->SetPrimitiveCount(SparkCount);

    // Hidden until Trigger; Update returns at once while this is 0.
    m_Enabled = 0;
}

void PerfectEffect::Trigger()
{
    // Restarting elapsed time from zero brings back full brightness even if a burst is still
    // running.
    m_Enabled = 1;
    m_Elapsed = Fixed(0);
    if (!m_Geometry)
        return;
    // Writes straight into the geometry's vertex data, the same array Update moves.
    Array<Vector3T<float>>& vertices = m_Geometry->m_Data->m_Vertices;
    std::size_t const n = vertices.size() < m_Velocities.size() ? vertices.size() : m_Velocities.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        // Mostly sideways and forwards, barely upwards.
        float const x = Random::GetFlt(Fixed(-1), Fixed(1)).ToFloat();
        float const y = Random::GetFlt(Fixed(0), Fixed::FromRaw(3276)).ToFloat();
        float const z = Random::GetFlt(Fixed(0.25f), Fixed(-1)).ToFloat();
        // The unit direction scaled by a random 1 to 1.5 also serves as the flight direction. For
        // example, c = 1.2 and d = (0.6, 0, -0.8) start at (0.72, 0, -0.96) with velocity (18, 0,
        // -24).
        Vector3T<float> const d = Vector3T<float>(x, y, z).Normalized();
        float const c = Random::GetFlt(Fixed(1), Fixed(1.5f)).ToFloat();
        Vector3T<float> const p(c * d.x, c * d.y, c * d.z);
        vertices[i] = p;
        m_Velocities[i] =
            Vector3T<Fixed>(Fixed(p.x) * SparkSpeed, Fixed(p.y) * SparkSpeed, Fixed(p.z) * SparkSpeed);
    }
}

void PerfectEffect::Update(Fixed speed, Fixed dt)
{
    if (m_Enabled == 0 || !m_Geometry)
        return;
    if (dt > LongestStep)
        dt = LongestStep;

    // Full brightness at the trigger, none at 0.75 s; below 0 afterwards, which
    // adds nothing under additive blending.
    Fixed const a = (m_Elapsed * Fixed(4)) / Fixed(3);
    // At 0.3 s elapsed, a = 0.4 and f = 0.6, so white is (0.6, 0.6, 0.6, 0.6).
    float const f = (Fixed(1) - a).ToFloat();
    Vector4T<float> const white(f, f, f, f);
    Vector4T<float> const blue(RaceColors::Blue.x * f, RaceColors::Blue.y * f, RaceColors::Blue.z * f,
                               RaceColors::Blue.w * f);

    Array<Vector3T<float>>& vertices = m_Geometry->m_Data->m_Vertices;
    Array<Vector4T<float>>& colors = m_Geometry->m_Data->m_Colors;
    std::size_t n = vertices.size() < m_Velocities.size() ? vertices.size() : m_Velocities.size();
    // n is the least of the three lengths, so a shorter colour or vertex array is never indexed
    // past its end.
    if (colors.size() < n)
        n = colors.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        Vector3T<float>& p = vertices[i];
        Vector3T<Fixed> const& v = m_Velocities[i];
        // Each axis steps by speed x velocity x dt in Fixed and is stored back as float; speed 2,
        // v.x 18 and dt 1/60 add 0.6.
        p.x = (Fixed(p.x) + speed * (v.x * dt)).ToFloat();
        p.y = (Fixed(p.y) + speed * (v.y * dt)).ToFloat();
        p.z = (Fixed(p.z) + speed * (v.z * dt)).ToFloat();
        // Even points are white, odd points blue.
        colors[i] = (i & 1u) ? blue : white;
    }

    // Time advances by the clamped dt, so a slow frame stretches the burst in wall time rather
    // than skipping part of it.
    m_Elapsed += dt;
    if (m_Elapsed >= Life)
        m_Enabled = 0;
}
