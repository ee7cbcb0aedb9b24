#pragma once
// Distance fog for the scene pass. Game code sets the members directly.
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Node.h"

namespace Velmora
{
class Fog : public Node
{
    VELMORA_CLASS_ID(Node, "FOG0")

public:
    static Fog* Create() { return NewObject<Fog>(); }

    Fog();
    ~Fog() override;

    // 0 linear, 1 exponential, 2 squared exponential.
    I32 m_Mode = 0;
    Fixed m_Density;
    Vector4T<float> m_Color;
    Fixed m_Start;
    Fixed m_End;
};
} // namespace Velmora
