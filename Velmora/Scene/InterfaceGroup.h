#pragma once
// Marks a subtree drawn as a flat screen overlay after the 3D scene, in pixels
// of the logical landscape screen with (0, 0) at its centre.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Group.h"

namespace Velmora
{
class InterfaceGroup : public Group
{
    VELMORA_CLASS_ID(Group, "IFG0")

public:
    static InterfaceGroup* Create() { return NewObject<InterfaceGroup>(); }

    InterfaceGroup();
    ~InterfaceGroup() override;

    void SetResolution(Vector2T<Fixed> const& resolution);
    Vector2T<Fixed> GetResolution() const { return m_Resolution; }
    Matrix4T<Fixed> const& GetProjectionMatrix() const { return m_ProjectionMatrix; }

private:
    Vector2T<Fixed> m_Resolution;
    Matrix4T<Fixed> m_ProjectionMatrix;
};
} // namespace Velmora
