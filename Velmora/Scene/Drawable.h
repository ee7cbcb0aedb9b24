#pragma once
// A scene leaf that produces geometry. The renderer calls UpdateDrawable()
// right before drawing it, so subclasses can rebuild their data lazily.
#include "Velmora/Math/Vector.h"
#include "Velmora/Scene/Node.h"

namespace Velmora
{
class Shader;

class Drawable : public Node
{
    VELMORA_CLASS_ID(Node, "DRW0")

public:
    ~Drawable() override = 0;

    virtual void UpdateDrawable() {}

    // Without a shader the drawable goes into the default layer.
    void SetShader(Shader* shader);
    Shader* GetShader() const { return m_Shader; }
    void SetColorMul(Vector4T<float> color) { m_ColorMul = color; }
    Vector4T<float> GetColorMul() const { return m_ColorMul; }

protected:
    Drawable();

    Ptr<Shader> m_Shader;
    Vector4T<float> m_ColorMul;
};
} // namespace Velmora
