#pragma once
// The engine's renderer interface. The draw traversal drives it in a fixed
// order every frame; each platform implements it once.
#include "Velmora/Math/Matrix.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Object.h"

namespace Velmora
{
class Drawable;
class Fog;
class Light;
class RenderTarget;
class Shader;
class Texture;

class Render : public Object
{
    VELMORA_CLASS_ID(Object, "RND0")

public:
    // The platform's renderer (RenderWizGL), not yet started: call Init().
    static Render* Create();

    ~Render() override;

    virtual bool Init() = 0;
    virtual void Exit() = 0;
    virtual bool IsRenderable() const = 0;
    // Width / height of the surface drawn to.
    virtual Fixed GetAspect() const = 0;
    virtual void SetColorClearValue(Vector4T<float> const& color) = 0;
    virtual void SetDepthClearValue(Fixed depth) = 0;
    // Bit 0 depth, bit 1 colour, bit 2 stencil.
    virtual void Clear(int flags) = 0;
    virtual void SetViewMatrix(Matrix4T<Fixed> const& m) = 0;
    virtual void SetProjectionMatrix(Matrix4T<Fixed> const& m) = 0;
    virtual void SetAmbientLight(Vector3T<float> const& color) = 0;
    virtual void SetLights(short count) = 0;
    virtual void SetLight(short index, Light* light, Matrix4T<Fixed> const& world) = 0;
    virtual void SetFog(Fog* fog) = 0;
    virtual void SetShader(Shader* shader, Vector4T<float> const& color) = 0;
    // Null draws to the screen.
    virtual void SetTarget(RenderTarget* target) = 0;
    virtual void Draw(Drawable* drawable, Matrix4T<Fixed> const& world) = 0;
    virtual void SwapBuffers() = 0;
    virtual void SetTexture(int unit, Texture* texture) = 0;
    virtual void Draw(Drawable* drawable) = 0;

protected:
    Render() = default;
};

// The renderer's resource for one texture, hung on the texture the first time
// it is bound. A plain engine block, held by Ptr.
class TextureHandle
{
public:
    virtual ~TextureHandle();
    virtual void Unload() = 0;

protected:
    TextureHandle() = default;
    TextureHandle(TextureHandle const&) = delete;
    TextureHandle& operator=(TextureHandle const&) = delete;
};

// The renderer's resource for one polygon data block, hung on the block the
// first time it is drawn. A plain engine block, held by Ptr.
class RenderPolygonHandle
{
public:
    virtual ~RenderPolygonHandle();
    virtual void Unload() = 0;

protected:
    RenderPolygonHandle() = default;
    RenderPolygonHandle(RenderPolygonHandle const&) = delete;
    RenderPolygonHandle& operator=(RenderPolygonHandle const&) = delete;
};
} // namespace Velmora
