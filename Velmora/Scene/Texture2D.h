#pragma once
// A texture made from one image.
#include "Velmora/Image/Image.h"
#include "Velmora/Scene/Texture.h"

namespace Velmora
{
class Texture2D : public Texture
{
    VELMORA_CLASS_ID(Texture, "TX20")

public:
    static Texture2D* Create() { return NewObject<Texture2D>(); }
    Texture2D();
    ~Texture2D() override;

    void SetImage(Image* image) { m_Image = image; }
    Image* GetImage() const { return m_Image; }
    // The image's size, 0 when there is no image.
    int GetImageWidth() const { return m_Image ? m_Image->GetWidth() : 0; }
    int GetImageHeight() const { return m_Image ? m_Image->GetHeight() : 0; }

private:
    Ptr<Image> m_Image;
};
} // namespace Velmora
