#pragma once
// The burst after a completed run of perfect picks: 64 sparks that fly out
// from the ship, nearly level, white and blue by turns, and fade within
// 0.75 s of effect time. Drawn as additive point sprites without depth test.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Texture.h"

class PerfectEffect : public Velmora::Group
{
public:
    static constexpr int SparkCount = 64;

    static PerfectEffect* Create() { return Velmora::NewObject<PerfectEffect>(); }

    PerfectEffect();
    ~PerfectEffect() override;

    // Builds the sparks with the given point texture; the effect starts hidden.
    void Init(Velmora::Texture* texture);
    // Shows the effect and starts a new burst of all sparks.
    void Trigger();
    // Moves the sparks by speed x (velocity x dt), dt at most 1/60 s, and fades
    // them; hides the effect after 1 s of effect time. Does nothing while hidden.
    void Update(Velmora::Fixed speed, Velmora::Fixed dt);

    Velmora::PolygonGeometry* GetGeometry() const { return m_Geometry; }
    Velmora::Fixed GetElapsed() const { return m_Elapsed; }
    Velmora::Array<Velmora::Vector3T<Velmora::Fixed>> const& GetVelocities() const { return m_Velocities; }

private:
    Velmora::Ptr<Velmora::PolygonGeometry> m_Geometry;
    Velmora::Ptr<Velmora::Texture> m_Texture;
    Velmora::Fixed m_Elapsed;
    Velmora::Array<Velmora::Vector3T<Velmora::Fixed>> m_Velocities;
};
