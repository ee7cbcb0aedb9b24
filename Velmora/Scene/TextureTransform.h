#pragma once
// A transform for texture coordinates: it turns and scales the texture about
// its centre (0.5, 0.5), then shifts it by the translation.
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
class TextureTransform : public Transform
{
    VELMORA_CLASS_ID(Transform, "TTF0")

public:
    static TextureTransform* Create() { return NewObject<TextureTransform>(); }

    TextureTransform() = default;
    ~TextureTransform() override;

    void ComputeLocalMatrix() override;
};
} // namespace Velmora
