#pragma once
// A light source. Ambient lights only add to the scene's ambient colour;
// directional lights shine along their node's z axis; point lights sit at
// their node's origin.
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Node.h"

namespace Velmora
{
class Light : public Node
{
    VELMORA_CLASS_ID(Node, "LGT0")

public:
    enum LightType : I32
    {
        Ambient = 0,
        Directional = 1,
        Point = 2
    };

    static Light* Create() { return NewObject<Light>(); }

    Light();
    ~Light() override;

    void SetType(LightType type) { m_Type = type; }
    LightType GetType() const { return m_Type; }
    void SetColor(Vector3T<float> const& color) { m_Color = color; }
    Vector3T<float> GetColor() const { return m_Color; }

private:
    Vector3T<float> m_Color;
    LightType m_Type = Ambient;
};
} // namespace Velmora
