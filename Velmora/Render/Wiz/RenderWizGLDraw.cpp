// RenderWizGL's textures and drawing: the lazy upload of textures and
// geometry into GL objects (and the freeing of those whose owner is gone), and
// the draw of a polygon geometry from its buffers or client memory.
#include "Velmora/Render/Wiz/RenderWizGL.h"

#include "Velmora/Render/Wiz/RenderWizGLHelpers.h"
#include "Velmora/Scene/Drawable.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
using RenderWizGLHelpers::Log;
using RenderWizGLHelpers::ToGL;
namespace
{
// Buffer object (offset 0) when the array is static and has one, else client
// memory (a static array that was still empty at the upload has no buffer).
const void* Source(bool isStatic, GLuint buffer, const void* client)
{
    // The binding made here is what the following gl*Pointer call records. With a buffer bound,
    // the pointer argument is an offset, so null means offset 0; with 0 bound, it is a client
    // address. Because Source is called as that call's argument, the binding is in place before GL
    // reads it.
    if (isStatic && buffer != 0)
    {
        GLAPI::glBindBuffer(GL_ARRAY_BUFFER, buffer);
        return nullptr;
    }
    GLAPI::glBindBuffer(GL_ARRAY_BUFFER, 0);
    return client;
}

// Maps the texture's mip and minification filters onto a GL minification mode. With a mip filter
// other than nearest, min nearest gives GL_LINEAR_MIPMAP_NEAREST and min linear gives
// GL_LINEAR_MIPMAP_LINEAR. With mip nearest, min nearest gives GL_NEAREST_MIPMAP_NEAREST, min
// linear gives GL_NEAREST_MIPMAP_LINEAR and min off gives GL_NEAREST. Any other case gives
// GL_LINEAR.
GLenum MinFilter(Texture::Filter mipFilter, Texture::Filter minFilter)
{
    if (mipFilter != Texture::FilterNearest)
    {
        switch (minFilter)
        {
        case Texture::FilterNearest:
            return GL_LINEAR_MIPMAP_NEAREST;
        case Texture::FilterLinear:
            return GL_LINEAR_MIPMAP_LINEAR;
        default:
            return GL_LINEAR;
        }
    }
    switch (minFilter)
    {
    case Texture::FilterNearest:
        return GL_NEAREST_MIPMAP_NEAREST;
    case Texture::FilterLinear:
        return GL_NEAREST_MIPMAP_LINEAR;
    case Texture::FilterOff:
        return GL_NEAREST;
    default:
        return GL_LINEAR;
    }
}

// Unknown formats fall back to GL_RGB; the result serves as both the internal format and the pixel
// format in glTexImage2D.
GLenum ImageFormat(int format)
{
    switch (format)
    {
    case Image::FormatRGBA:
        return GL_RGBA;
    case Image::FormatLuminanceAlpha:
        return GL_LUMINANCE_ALPHA;
    case Image::FormatLuminance:
        return GL_LUMINANCE;
    default:
        return GL_RGB;
    }
}
} // namespace

void RenderWizGL::DropOrphanedHandles()
{
    // A handle that only this list still holds belongs to a texture or a
    // geometry that is gone. Its GL objects are freed now rather than at Exit:
    // a game makes new geometry for every race (its highway), and a long
    // session would otherwise keep every race's buffers.
    for (std::size_t i = m_TextureHandles.size(); i-- > 0;)
    {
        // The walk runs backwards, so erasing entry i leaves the lower, unvisited entries where
        // they are. A count of 1 means the list's Ptr is the only reference.
        if (GetRefCount(m_TextureHandles[i].Get()) == 1)
        {
            // Texture handles are unloaded explicitly before the erase drops them.
            m_TextureHandles[i]->Unload();
            m_TextureHandles.erase(m_TextureHandles.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Destroying a polygon handle unloads it.
    for (std::size_t i = m_PolygonHandles.size(); i-- > 0;)
    {
        if (GetRefCount(m_PolygonHandles[i].Get()) == 1)
            m_PolygonHandles.erase(m_PolygonHandles.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RenderWizGL::SetTexture(int unit, Texture* texture)
{
    // Valid units run from 0 to GL_MAX_TEXTURE_UNITS - 1; for example, with 2 units, unit 2 is
    // rejected here before any GL call.
    if (unit >= m_MaxTextureUnits || unit < 0)
    {
        Log("[E] ").p("SetTexture").p(" Pass #").p(unit).p(" exceeding GL_MAX_TEXTURE_UNITS").pLF();
        return;
    }
    // The enable, binding, parameters and texture matrix below apply to the unit made active here.
    GLAPI::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));

    Texture2D* texture2D = texture ? texture->Cast<Texture2D>() : nullptr;
    Image* image = texture2D ? texture2D->GetImage() : nullptr;
    // No texture, a texture that Cast does not turn into a Texture2D, or one without an image
    // switches the unit off and unbinds it; the texture matrix is left as it was.
    if (!image)
    {
        GLAPI::glDisable(GL_TEXTURE_2D);
        GLAPI::glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }

    GLAPI::glEnable(GL_TEXTURE_2D);
    U16 const width = static_cast<U16>(image->GetWidth());
    U16 const height = static_cast<U16>(image->GetHeight());
    bool usable = true;
    // x & (x - 1) clears the lowest set bit, so it is 0 only for powers of two: 64 & 63 is 0 and
    // passes, while 96 & 95 is 64 and fails.
    if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0)
    {
        Log("[E] ").p("SetTexture").p(" Texture dimensions not power of 2.").pLF();
        usable = false;
    }
    else if (width > m_MaxTextureSize || height > m_MaxTextureSize)
    {
        Log("[E] ").p("SetTexture").p(" Texture size exceeding limits.").pLF();
        usable = false;
    }

    if (usable)
    {
        auto* handle = static_cast<TextureHandleWizGL*>(texture->GetTextureHandle());
        if (!handle)
        {
            // Orphans are dropped before the new handle is listed. Until SetTextureHandle below,
            // the list is the handle's only holder, so a drop at that point would free it.
            DropOrphanedHandles();
            Log("[D] ").p("Generating Texture.").pLF();
            handle = NewObject<TextureHandleWizGL>(this);
            handle->GenTexture();
            m_TextureHandles.push_back(handle);
            GLAPI::glBindTexture(GL_TEXTURE_2D, handle->GetTexID());
            GLenum const format = ImageFormat(image->GetFormat());
            // Alignment 1 lets rows be tightly packed: an RGB image 2 pixels wide has 6-byte rows,
            // which the default alignment of 4 would read as 8.
            GLAPI::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            GLAPI::glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // This is set before glTexImage2D so the driver builds the mipmap levels from this
            // upload.
            GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
            GLAPI::glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                                GL_UNSIGNED_BYTE, image->GetDataPtr());
            texture->SetTextureHandle(handle);
            Log("[D] ")
                .p("Texture: Format=")
                .px(format)
                .p(" W=")
                .p(static_cast<int>(width))
                .p(" H=")
                .p(static_cast<int>(height))
                .pLF();
        }

        // Filters and wrap are applied on every call, not only at creation, so changes to the
        // texture's filters take effect on the next SetTexture.
        GLint const mag = texture->GetMagFilter() != Texture::FilterNearest ? GL_LINEAR : GL_NEAREST;
        GLint const min = static_cast<GLint>(MinFilter(texture->GetMipFilter(), texture->GetMinFilter()));
        GLAPI::glBindTexture(GL_TEXTURE_2D, handle->GetTexID());
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    GLAPI::glMatrixMode(GL_TEXTURE);
    // texture is non-null here, because a null texture has no image and returned above.
    if (Transform* transform = texture->GetTextureTransform())
    {
        transform->ComputeLocalMatrix();
        GLAPI::glLoadMatrixx(ToGL(transform->GetLocalMatrixRef()));
    }
    else
        GLAPI::glLoadIdentity();
    // Switches back to the modelview matrix, which the push and multiply in Draw expect.
    GLAPI::glMatrixMode(GL_MODELVIEW);
}

void RenderWizGL::Draw(Drawable* drawable)
{
    if (!drawable)
        return;
    // Only polygon geometries are drawn; other drawables are updated and skipped.
    drawable->UpdateDrawable();
    if (PolygonGeometry* geometry = drawable->Cast<PolygonGeometry>())
        DrawPolygonGeometry(geometry);
}

void RenderWizGL::Draw(Drawable* drawable, Matrix4T<Fixed> const& world)
{
    // The world matrix is multiplied onto the current modelview inside a push/pop pair, so the
    // next draw starts from the same matrix; m_ModelMatrix keeps the world matrix alone.
    GLAPI::glPushMatrix();
    GLAPI::glMultMatrixx(ToGL(world));
    m_ModelMatrix = world;
    Draw(drawable);
    GLAPI::glPopMatrix();
}

void RenderWizGL::DrawPolygonGeometry(PolygonGeometry* geometry)
{
    using S = PolygonGeometryData;
    int const n = geometry->GetNumPrimitives();
    if (n <= 0)
        return;
    int const type = geometry->GetPrimitiveType();
    // GL would read missing vertices through a null pointer. The buffers are
    // made at the first draw that has vertices.
    if (!geometry->GetVertexPointer())
        return;

    // The local Ptr keeps the handle alive across DropOrphanedHandles and until the geometry holds
    // it.
    Ptr<RenderPolygonHandleWizGL> handle =
        static_cast<RenderPolygonHandleWizGL*>(geometry->GetRenderPolygonHandle());
    if (!handle)
    {
        DropOrphanedHandles();
        handle = NewObject<RenderPolygonHandleWizGL>(this);
        handle->CreateBufferData(geometry);
        geometry->SetRenderPolygonHandle(handle);
        m_PolygonHandles.push_back(handle);
    }

    // Point sprites are enabled for this draw only and are switched off after it.
    if (type == S::PointSprites)
        GLAPI::glEnable(GL_POINT_SPRITE_OES);

    if (m_MaxTextureUnits >= 2)
    {
        // Unit 1 is set up before unit 0, so unit 0 is the client-active unit when setup ends.
        GLAPI::glClientActiveTexture(GL_TEXTURE1);
        Shader* shader = geometry->GetShader();
        int const shaderType = shader ? shader->GetShaderType() : Shader::ShaderModulate;
        if (shaderType == Shader::ShaderReflection)
        {
            if (geometry->GetNumNormals() > 0)
            {
                // The reflection unit reuses the first set, copied every draw.
                geometry->m_Data->m_TexCoords[1] = geometry->m_Data->m_TexCoords[0];
                // The copy is read from client memory with no buffer bound, not from any unit-1
                // buffer.
                GLAPI::glBindBuffer(GL_ARRAY_BUFFER, 0);
                GLAPI::glTexCoordPointer(2, GL_FLOAT, 0, geometry->GetTexCoordPointer(1));
                GLAPI::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            else
                GLAPI::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        else if (geometry->GetNumTexCoords(1) > 0)
        {
            GLAPI::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            GLAPI::glTexCoordPointer(2, GL_FLOAT, 0,
                                     Source(geometry->IsStatic(S::StaticTexCoords1),
                                            handle->GetTexCoordBuffer(1), geometry->GetTexCoordPointer(1)));
        }
        else if (shaderType == Shader::ShaderBlend && geometry->GetNumTexCoords(0) > 0)
        {
            // Blend shaders draw both units with the first set.
            GLAPI::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            GLAPI::glTexCoordPointer(2, GL_FLOAT, 0,
                                     Source(geometry->IsStatic(S::StaticTexCoords0),
                                            handle->GetTexCoordBuffer(0), geometry->GetTexCoordPointer(0)));
        }
        else
            GLAPI::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    if (m_MaxTextureUnits >= 1)
    {
        GLAPI::glClientActiveTexture(GL_TEXTURE0);
        if (geometry->GetNumTexCoords(0) > 0)
        {
            GLAPI::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            GLAPI::glTexCoordPointer(2, GL_FLOAT, 0,
                                     Source(geometry->IsStatic(S::StaticTexCoords0),
                                            handle->GetTexCoordBuffer(0), geometry->GetTexCoordPointer(0)));
        }
        else
            GLAPI::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    bool const hasColors = geometry->GetNumColors() > 0;
    if (hasColors)
    {
        GLAPI::glEnableClientState(GL_COLOR_ARRAY);
        // Colours are read as 4 floats per vertex and vertices below as 3; stride 0 means the
        // arrays are tightly packed.
        GLAPI::glColorPointer(4, GL_FLOAT, 0,
                              Source(geometry->IsStatic(S::StaticColors), handle->GetColorBuffer(),
                                     geometry->GetColorPointer()));
    }

    bool const hasNormals = geometry->GetNumNormals() > 0;
    if (hasNormals)
    {
        GLAPI::glEnableClientState(GL_NORMAL_ARRAY);
        GLAPI::glNormalPointer(GL_FLOAT, 0,
                               Source(geometry->IsStatic(S::StaticNormals), handle->GetNormalBuffer(),
                                      geometry->GetNormalPointer()));
    }

    GLAPI::glEnableClientState(GL_VERTEX_ARRAY);
    GLAPI::glVertexPointer(3, GL_FLOAT, 0,
                           Source(geometry->IsStatic(S::StaticVertices), handle->GetVertexBuffer(),
                                  geometry->GetVertexPointer()));

    // Static indices come from offset 0 of their buffer, whatever the class's
    // index pointer says.
    bool const staticIndices = geometry->IsStatic(S::StaticIndices) && handle->GetIndexBuffer() != 0;
    // With static indices, GL reads them from the bound buffer at offset 0; otherwise no index
    // buffer is bound and indices holds the client address.
    GLAPI::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticIndices ? handle->GetIndexBuffer() : 0);
    const void* indices = staticIndices ? nullptr : geometry->GetIndexPointer();
    // Without indices GL would read them through a null pointer.
    bool const haveIndices = staticIndices || indices;
    // Index counts come from the primitive count: n = 4 triangles draws 12 16-bit indices, and 4
    // lines draws 8. Four point sprites draw vertices 0 to 3 without indices, and other types draw
    // nothing.
    switch (type)
    {
    case S::Triangles:
        if (haveIndices)
            GLAPI::glDrawElements(GL_TRIANGLES, 3 * n, GL_UNSIGNED_SHORT, indices);
        break;
    case S::Lines:
        if (haveIndices)
            GLAPI::glDrawElements(GL_LINES, 2 * n, GL_UNSIGNED_SHORT, indices);
        break;
    case S::PointSprites:
        GLAPI::glDrawArrays(GL_POINTS, 0, n);
        break;
    default:
        break;
    }

    // Everything enabled above is disabled again, so the next draw starts with no arrays on,
    // whatever this geometry had.
    GLAPI::glDisableClientState(GL_VERTEX_ARRAY);
    if (hasColors)
        GLAPI::glDisableClientState(GL_COLOR_ARRAY);
    if (hasNormals)
        GLAPI::glDisableClientState(GL_NORMAL_ARRAY);
    if (m_MaxTextureUnits >= 2)
    {
        GLAPI::glClientActiveTexture(GL_TEXTURE1);
        GLAPI::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (m_MaxTextureUnits >= 1)
    {
        GLAPI::glClientActiveTexture(GL_TEXTURE0);
        GLAPI::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (type == S::PointSprites)
        GLAPI::glDisable(GL_POINT_SPRITE_OES);
    // Both bindings go back to 0, so later pointer calls elsewhere take client addresses.
    GLAPI::glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLAPI::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
} // namespace Velmora
