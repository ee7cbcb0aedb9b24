#include "Velmora/Scene/TextureTransform.h"

namespace Velmora
{
TextureTransform::~TextureTransform() {}

void TextureTransform::ComputeLocalMatrix()
{
    if (m_DirtyMask == 0)
        return;
    m_DirtyMask = 0;

    // T(-centre) · S · R · T(centre) · T(translation): a point is moved so the
    // centre is at the origin, scaled and turned there, moved back, then shifted.
    Fixed const half(0.5f);
    Matrix4T<Fixed> m;
    m_LocalMatrix.MakeTranslation(Vector3T<Fixed>(-half, -half, Fixed(0)));
    m.MakeScaling(m_Scaling);
    m_LocalMatrix.Mul(m);
    MakeRotation(m, m_Rotation, m_RotationOrder);
    m_LocalMatrix.Mul(m);
    m.MakeTranslation(Vector3T<Fixed>(half + m_Translation.x, half + m_Translation.y, m_Translation.z));
    m_LocalMatrix.Mul(m);
}
} // namespace Velmora
