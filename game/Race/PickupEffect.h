#pragma once
// The flash after a pickup: a 100 x 100 square 50 units along the parent's -z
// axis, its corners in the flash colour and its centre transparent, so the
// colour fades in from the screen's edges. Hidden while the colour's alpha is 0.
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/PolygonGeometry.h"

class PickupEffect : public Velmora::Group
{
public:
    static PickupEffect* Create() { return Velmora::NewObject<PickupEffect>(); }

    PickupEffect();
    ~PickupEffect() override;

    // Builds the square and its shader (a new square replaces an earlier one).
    void Init();
    // Shows the flash in the colour (written into the four corners), or hides
    // it when the colour's alpha is not above 0.
    void Update(Velmora::Vector4T<float> const& color);

    Velmora::PolygonGeometry* GetGeometry() const { return m_Geometry; }

private:
    Velmora::Ptr<Velmora::PolygonGeometry> m_Geometry;
};
