#pragma once
// A screen-aligned textured rectangle (two triangles), rebuilt from its
// position, size, image part and repeat right before it is drawn.
#include "Velmora/Scene/PolygonGeometry.h"

namespace Velmora
{
class Image;

class ImageGeometry : public PolygonGeometry
{
    VELMORA_CLASS_ID(PolygonGeometry, "IGG0")

public:
    static ImageGeometry* Create() { return NewObject<ImageGeometry>(); }

    ImageGeometry();
    ~ImageGeometry() override;

    void UpdateDrawable() override;

    void SetPosition(Vector3T<Fixed> const& position);
    void SetDimension(Vector2T<Fixed> const& dimension);
    // (ua, va, ub, vb) in texture coordinates.
    void SetImagePart(Vector4T<Fixed> const& part);
    // Scales the far texture coordinates only.
    void SetRepeat(Vector2T<Fixed> const& repeat);
    Vector3T<Fixed> GetPosition() const { return m_Position; }
    Vector2T<Fixed> GetDimension() const { return m_Dimension; }
    Vector4T<Fixed> GetImagePart() const { return m_ImagePart; }
    Vector2T<Fixed> GetRepeat() const { return m_Repeat; }

    // The image of the shader's texture 0 when that is a Texture2D, else null.
    Image* GetShaderImage() const;

    bool IsChanged() const { return m_Changed != 0; }

private:
    Vector3T<Fixed> m_Position;
    Vector2T<Fixed> m_Dimension;
    Vector4T<Fixed> m_ImagePart;
    Vector2T<Fixed> m_Repeat;
    U8 m_Changed = 1;
};
} // namespace Velmora
