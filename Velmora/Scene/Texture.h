#pragma once
// Base of everything a shader can bind to a texture unit. The renderer hangs
// its own resource handle on a texture when it first uploads it.
#include "Velmora/Memory/Object.h"

namespace Velmora
{
class TextureHandle; // the renderer's resource, not an engine Object
class Transform;     // scene node; its local matrix becomes the texture matrix

class Texture : public Object
{
    VELMORA_CLASS_ID(Object, "TEX0")

public:
    // The minification filter picks the mipmap selection (nearest level,
    // linear between levels, or no mipmapping); the magnification and mip
    // filters are flags: set means linear texel filtering.
    enum Filter : int
    {
        FilterNearest = 0,
        FilterLinear = 1,
        FilterOff = 2,
    };

    ~Texture() override = 0;

    virtual void SetTextureHandle(TextureHandle* handle);
    TextureHandle* GetTextureHandle() const { return m_TextureHandle; }

    void SetTextureTransform(Transform* transform);
    Transform* GetTextureTransform() const { return m_TextureTransform; }

    void SetMinFilter(Filter filter) { m_MinFilter = filter; }
    void SetMagFilter(Filter filter) { m_MagFilter = filter; }
    void SetMipFilter(Filter filter) { m_MipFilter = filter; }
    Filter GetMinFilter() const { return m_MinFilter; }
    Filter GetMagFilter() const { return m_MagFilter; }
    Filter GetMipFilter() const { return m_MipFilter; }

protected:
    Texture();

private:
    Ptr<TextureHandle> m_TextureHandle;
    Ptr<Transform> m_TextureTransform;
    Filter m_MinFilter;
    Filter m_MagFilter;
    Filter m_MipFilter;
};
} // namespace Velmora
