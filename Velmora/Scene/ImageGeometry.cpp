/*
 * Rebuilds a textured quad only when needed. Each setter stores its value and sets m_Changed.
 * UpdateDrawable, called before drawing, then rewrites four vertices, four texture coordinates and
 * six indices in the polygon data. The shader's image is checked only for existence and a nonzero
 * size; its pixel size never enters the geometry.
 */
#include "Velmora/Scene/ImageGeometry.h"

#include "Velmora/Image/Image.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
ImageGeometry::ImageGeometry()
    : m_Position(Vector3T<Fixed>::Zero), m_Dimension(Fixed(1), Fixed(1)),
      m_ImagePart(Fixed(0), Fixed(0), Fixed(1), Fixed(1)), m_Repeat(Fixed(1), Fixed(1))
{
}

ImageGeometry::~ImageGeometry() {}

void ImageGeometry::SetPosition(Vector3T<Fixed> const& position)
{
    m_Position = position;
    m_Changed = 1;
}

void ImageGeometry::SetDimension(Vector2T<Fixed> const& dimension)
{
    m_Dimension = dimension;
    m_Changed = 1;
}

void ImageGeometry::SetImagePart(Vector4T<Fixed> const& part)
{
    m_ImagePart = part;
    m_Changed = 1;
}

void ImageGeometry::SetRepeat(Vector2T<Fixed> const& repeat)
{
    m_Repeat = repeat;
    m_Changed = 1;
}

Image* ImageGeometry::GetShaderImage() const
{
    if (!m_Shader)
        return nullptr;
    Texture* texture = m_Shader->GetTexture(0);
    Texture2D* texture2D = texture ? texture->Cast<Texture2D>() : nullptr;
    return texture2D ? texture2D->GetImage() : nullptr;
}

void ImageGeometry::UpdateDrawable()
{
    if (!m_Changed)
        return;

    Image* image = GetShaderImage();
    if (!image)
    {
        Logger::Instance()->p("[E] ").p("ImageGeometry::UpdateDrawable: Image==0").pLF();
        // The flag stays set, so the next draw tries again.
        return;
    }
    if (image->GetWidth() == 0 || image->GetHeight() == 0)
    {
        Logger::Instance()->p("[E] ").p("ImageGeometry::UpdateDrawable: Image has invalid dimensions.").pLF();
        return;
    }

    PolygonGeometryData& d = *m_Data;
    d.m_Indices.clear();
    d.m_Vertices.clear();
    // Colours stay empty, but the mask below still marks them changed.
    d.m_Colors.clear();
    d.m_TexCoords[0].clear();

    Fixed const x = m_Position.x;
    Fixed const y = m_Position.y;
    Fixed const z = m_Position.z;
    Fixed const x1 = x + m_Dimension.x;
    Fixed const y1 = y + m_Dimension.y;
    float const fz = z.ToFloat();
    // The corner order is (x, y), (x1, y), (x, y1), (x1, y1). Example: position (10, 20, 0) and
    // dimension (32, 16) span x from 10 to 42 and y from 20 to 36.
    d.m_Vertices.push_back(Vector3T<float>(x.ToFloat(), y.ToFloat(), fz));
    d.m_Vertices.push_back(Vector3T<float>(x1.ToFloat(), y.ToFloat(), fz));
    d.m_Vertices.push_back(Vector3T<float>(x.ToFloat(), y1.ToFloat(), fz));
    d.m_Vertices.push_back(Vector3T<float>(x1.ToFloat(), y1.ToFloat(), fz));

    float const ua = m_ImagePart.x.ToFloat();
    float const va = m_ImagePart.y.ToFloat();
    // Repeat scales only the far coordinates. Part (0, 0, 1, 1) with repeat (3, 2) gives u from 0
    // to 3 and v from 0 to 2; with ua = 0.5 and a repeat of 2, u runs from 0.5 to 2.
    float const ub = (m_ImagePart.z * m_Repeat.x).ToFloat();
    float const vb = (m_ImagePart.w * m_Repeat.y).ToFloat();
    d.m_TexCoords[0].push_back(Vector2T<float>(ua, va));
    d.m_TexCoords[0].push_back(Vector2T<float>(ub, va));
    d.m_TexCoords[0].push_back(Vector2T<float>(ua, vb));
    d.m_TexCoords[0].push_back(Vector2T<float>(ub, vb));

    // The triangles (0, 1, 2) and (1, 3, 2) share the edge between corners 1 and 2.
    static unsigned short const quad[6] = {0, 1, 2, 1, 3, 2};
    d.m_Indices.assign(quad, quad + 6);
    d.m_PrimitiveCount = 2;
    d.m_ChangedMask |= PolygonGeometryData::ChangedIndices | PolygonGeometryData::ChangedVertices |
                       PolygonGeometryData::ChangedColors | PolygonGeometryData::ChangedTexCoords;
    // The flag clears only after a complete rebuild.
    m_Changed = 0;
}
} // namespace Velmora
