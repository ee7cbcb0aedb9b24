#pragma once
// An off-screen surface a camera can draw into.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Scene/Texture.h"

namespace Velmora
{
class RenderTarget : public Texture
{
    VELMORA_CLASS_ID(Texture, "RTG0")

public:
    static RenderTarget* Create() { return NewObject<RenderTarget>(); }
    RenderTarget();
    ~RenderTarget() override;

    virtual void SetWidth(int width) { m_Width = width; }
    virtual int GetWidth() const { return m_Width; }
    virtual void SetHeight(int height) { m_Height = height; }
    virtual int GetHeight() const { return m_Height; }
    // Width / height; raw 0x7FFFFFFF when the height is 0.
    virtual Fixed GetAspect() const;

private:
    int m_Width;
    int m_Height;
};
} // namespace Velmora
