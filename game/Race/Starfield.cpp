/*
 * Keeps a fixed set of stars in 16.16 values and mirrors each one into the geometry's vertex and
 * colour arrays at the same index. Build makes the stars once and scatters them by giving each a
 * random first step. Each call of Update advances all of them through UpdateStar, which writes the
 * star's float position and brightness. A star that has reached the recycling depth goes to
 * Respawn, which puts it on a new random ring at the spawn depth.
 */
#include "Race/Starfield.h"

#include "Velmora/System/Random.h"

using namespace Velmora;

namespace
{
Fixed const SpawnDepth(-50);
Fixed const RecycleDepth(-10);
Fixed const MinRadius(7);
Fixed const MaxRadius(15);
// The longest first step: scatters new stars along the whole tunnel.
Fixed const ScatterTime(30);
// 1/50 as the 16.16 division gives it (1310/65536).
Fixed const BrightnessScale = Fixed(1) / Fixed(50);
} // namespace

Starfield::Starfield() {}

Starfield::~Starfield() {}

void Starfield::Build(int count)
{
    int const n = count >= 0 ? count : DefaultCount;
    // Stars are made only on the first call with a positive count. Build(300) after Build(200)
    // still draws 200 points, and Build(50) draws the first 50.
    if (m_Stars.empty() && n > 0)
    {
        m_Stars.resize(static_cast<std::size_t>(n));
        PolygonGeometryData& data = *m_Data;
        data.m_Vertices.reserve(static_cast<std::size_t>(n));
        data.m_Colors.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            Respawn(i);
            // UpdateStar writes index i of both arrays, so both must be at least i+1 long before
            // it runs.
            std::size_t const needed = static_cast<std::size_t>(i) + 1;
            if (data.m_Vertices.size() < needed)
                data.m_Vertices.resize(needed);
            if (data.m_Colors.size() < needed)
                data.m_Colors.resize(needed);
            data.m_Colors[static_cast<std::size_t>(i)] = Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f);
            // At speed 1 this moves a star by up to 30 seconds of its velocity. A star carried to
            // z = -10 or nearer is recycled to the spawn depth, as it would be in Update.
            UpdateStar(i, Random::GetFlt(Fixed(0), ScatterTime), Fixed(1));
        }
        data.m_ChangedMask |= PolygonGeometryData::ChangedVertices | PolygonGeometryData::ChangedColors;
    }
    SetPrimitiveType(PolygonGeometryData::PointSprites);
    // The renderer reads this many points from the arrays: never past the stars.
    int const stars = static_cast<int>(m_Stars.size());
    SetPrimitiveCount(n < stars ? n : stars);
}

void Starfield::Update(Fixed step, Fixed speed)
{
    int const n = static_cast<int>(m_Stars.size());
    for (int i = 0; i < n; ++i)
        UpdateStar(i, step, speed);
}

void Starfield::Respawn(int i)
{
    Star& star = m_Stars[static_cast<std::size_t>(i)];
    star.m_Velocity = Vector3T<Fixed>(Fixed(0), Fixed(0), (Random::GetFlt() + Fixed(1)) * Fixed(5));

    // About half the stars get a little less blue, so they look slightly yellow.
    star.m_Tint = Vector3T<Fixed>(Fixed(1), Fixed(1), Fixed(1));
    if (Random::GetFlt() > Fixed(0.5f))
        star.m_Tint.z = Random::GetFlt(Fixed(0), Fixed(0.5f)) + Fixed(0.5f);

    Fixed const angle = Random::GetFlt(Fixed(0), Fixed(360));
    Vector3T<Fixed> n(Fixed::Cos(angle), Fixed::Sin(angle), Fixed(0));
    n.Normalize();
    Fixed const radius = Random::GetFlt(MinRadius, MaxRadius);
    // The ring's direction has z 0, so every star starts exactly at SpawnDepth, 7 to 15 units from
    // the axis.
    star.m_Position = Vector3T<Fixed>(radius * n.x, radius * n.y, radius * n.z + SpawnDepth);
}

void Starfield::UpdateStar(int i, Fixed step, Fixed speed)
{
    std::size_t const k = static_cast<std::size_t>(i);
    Star& star = m_Stars[k];
    Vector3T<Fixed>& p = star.m_Position;
    Vector3T<Fixed> const& v = star.m_Velocity;
    // With a step of 1/60 at speed 1, a star of velocity 6 moves 0.1 units towards the camera.
    p.x = p.x + speed * (step * v.x);
    p.y = p.y + speed * (step * v.y);
    p.z = p.z + speed * (step * v.z);

    // 0 at the spawn depth, 1.6 at the recycling depth; the renderer saturates
    // colours above 1.
    Fixed const t = (p.z * BrightnessScale + Fixed(1)) * Fixed(2);
    Vector3T<Fixed> const& tint = star.m_Tint;
    m_Data->m_Colors[k] =
        Vector4T<float>((t * tint.x).ToFloat(), (t * tint.y).ToFloat(), (t * tint.z).ToFloat(), 1.0f);
    m_Data->m_Vertices[k] = Vector3T<float>(p.x.ToFloat(), p.y.ToFloat(), p.z.ToFloat());

    if (p.z >= RecycleDepth)
        Respawn(i);
}
