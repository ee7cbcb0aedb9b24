#pragma once
// A tunnel of stars streaming towards the chase camera: points on rings of
// radius 7 to 15 around the parent's z axis, born 50 units ahead (local z
// -50) and recycled when they reach z = -10. Each star is one vertex and one
// colour of the geometry's own arrays, drawn as point sprites; its brightness
// grows as it comes closer. All motion is 16.16 arithmetic; only the final
// values are written as floats.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/PolygonGeometry.h"

class Starfield : public Velmora::PolygonGeometry
{
public:
    struct Star
    {
        Velmora::Vector3T<Velmora::Fixed> m_Position; // in the parent's coordinates
        Velmora::Vector3T<Velmora::Fixed> m_Velocity; // (0, 0, 5 ... 10) units per second
        Velmora::Vector3T<Velmora::Fixed> m_Tint;     // colour at full brightness
    };

    static constexpr int DefaultCount = 200;

    static Starfield* Create() { return Velmora::NewObject<Starfield>(); }

    Starfield();
    ~Starfield() override;

    // Makes `count` stars (200 when negative) scattered along the tunnel, once;
    // on a star field that has stars already it only sets the point type and
    // the count (never more points than there are stars).
    void Build(int count);
    // Moves every star by speed x (step x velocity) and recycles the ones that
    // arrived.
    void Update(Velmora::Fixed step, Velmora::Fixed speed);

    Velmora::Array<Star> const& GetStars() const { return m_Stars; }

private:
    void Respawn(int i);
    void UpdateStar(int i, Velmora::Fixed step, Velmora::Fixed speed);

    Velmora::Array<Star> m_Stars;
};
