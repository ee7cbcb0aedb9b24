/*
 * Forwards every render call to the wrapped GL ES renderer first. Then, only between BeginFrame
 * and EndFrame, it turns the call into GL-level data in the attached Recording. Each frame holds
 * passes, each pass is started by a projection and holds its draws. Textures, buffer objects and
 * shader states live in the recording and are shared by index across frames; they are found again
 * through the texture and buffer-name maps and a linear search of the states. Whatever the data
 * cannot reproduce is added to a message rather than failing the call, so the picture is still
 * drawn as usual.
 */
#include "bench/Flow/FrameRecorder.h"

#include <cstring>

#include "Velmora/Scene/Drawable.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/Scene/Transform.h"

using namespace Velmora;

namespace FlowBench
{
namespace
{
// Copies the 16 fixed-point elements as their raw GLfixed values, in the matrix's own element
// order, with no conversion to float.
void CopyMatrix(GLfixed* out, Matrix4T<Fixed> const& m)
{
    for (int i = 0; i < 16; ++i)
        out[i] = m.m[i].GetRaw();
}

void CopyColor(GLfloat* out, Vector4T<float> const& c)
{
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
    out[3] = c.w;
}

// The renderer's choices, for the texture's own parameters.
GLint MinFilter(Texture::Filter mip, Texture::Filter min)
{
    // With mip filtering on, min Nearest gives GL_LINEAR_MIPMAP_NEAREST and min Linear gives
    // GL_LINEAR_MIPMAP_LINEAR; any other min filter, such as Off, falls back to plain GL_LINEAR.
    if (mip != Texture::FilterNearest)
        return min == Texture::FilterNearest  ? GL_LINEAR_MIPMAP_NEAREST
               : min == Texture::FilterLinear ? GL_LINEAR_MIPMAP_LINEAR
                                              : GL_LINEAR;
    // With nearest mip filtering the min filter picks the mipmap mode; for example Off gives
    // GL_NEAREST, and any value not listed gives GL_LINEAR.
    switch (min)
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

// Any image format not listed is recorded as GL_RGB.
GLenum ImageFormat(Image::Format format)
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

// Clears the texture and buffer maps because their indices point into the previous recording's
// lists. Must come before BeginFrame, which dereferences m_Recording.
void FrameRecorder::Attach(Recording* recording)
{
    m_Recording = recording;
    m_InFrame = false;
    m_Textures.clear();
    m_Buffers.clear();
}

// m_State goes back to -1 so a draw before this frame's first SetShader is flagged, even though
// the recording's state list persists across frames; the message also starts empty for each frame.
void FrameRecorder::BeginFrame()
{
    m_Recording->m_Frames.emplace_back();
    m_InFrame = true;
    m_Unsupported.clear();
    m_PendingClear = false;
    m_FogSet = false;
    m_State = -1;
}

void FrameRecorder::EndFrame()
{
    // A frame with no projection call has no pass to draw with, so it is flagged; Current() is
    // checked because EndFrame may come outside a frame.
    if (Current() && Current()->m_Passes.empty())
        Unsupported("no camera pass");
    m_InFrame = false;
}

Recording::Frame* FrameRecorder::Current()
{
    // Null outside a frame; every override below forwards its call and then uses this to skip
    // recording.
    return m_InFrame ? &m_Recording->m_Frames.back() : nullptr;
}

void FrameRecorder::Unsupported(char const* what)
{
    // Joins messages with "; ", so two problems read "depth clear value; a second fog in one
    // frame".
    if (!m_Unsupported.empty())
        m_Unsupported += "; ";
    m_Unsupported += what;
}

Recording::Pass& FrameRecorder::CurrentPass()
{
    // A draw-related call before any projection gets an empty pass added so its data has somewhere
    // to go, and the frame is flagged.
    if (Current()->m_Passes.empty())
    {
        Unsupported("drawing before a projection");
        Current()->m_Passes.emplace_back();
    }
    return Current()->m_Passes.back();
}

void FrameRecorder::SetColorClearValue(Vector4T<float> const& color)
{
    m_Renderer->SetColorClearValue(color);
    // The clear colour is kept once on the recording, not per frame, so the last value set in any
    // recorded frame wins.
    if (Current())
        CopyColor(m_Recording->m_ClearColor, color);
}

void FrameRecorder::SetDepthClearValue(Fixed depth)
{
    m_Renderer->SetDepthClearValue(depth);
    if (Current())
        Unsupported("depth clear value");
}

void FrameRecorder::Clear(int flags)
{
    m_Renderer->Clear(flags);
    if (!Current())
        return;
    // Any flags value other than 3 is flagged, yet the clear is still recorded as pending.
    if (flags != 3)
        Unsupported("a clear other than colour and depth");
    // The clear is given to the next pass created, not to the current one.
    m_PendingClear = true;
}

void FrameRecorder::SetProjectionMatrix(Matrix4T<Fixed> const& m)
{
    m_Renderer->SetProjectionMatrix(m);
    if (!Current())
        return;
    // Each camera and each overlay begins with its projection.
    Recording::Pass pass;
    // The pass takes a clear issued since the previous projection and consumes it, so each clear
    // belongs to at most one pass.
    pass.m_Clear = m_PendingClear;
    m_PendingClear = false;
    // Copies the matrix the renderer holds after the call, not the argument.
    CopyMatrix(pass.m_Projection, m_Renderer->GetProjectionMatrix());
    // The view stays identity until SetViewMatrix replaces it, as for a pass that never sets one.
    CopyMatrix(pass.m_View, Matrix4T<Fixed>::Identity);
    Current()->m_Passes.push_back(pass);
}

void FrameRecorder::SetViewMatrix(Matrix4T<Fixed> const& m)
{
    m_Renderer->SetViewMatrix(m);
    // Replaces the view of the latest pass; with no pass yet, CurrentPass adds one and flags the
    // frame.
    if (Current())
        CopyMatrix(CurrentPass().m_View, m);
}

void FrameRecorder::SetAmbientLight(Vector3T<float> const& color)
{
    m_Renderer->SetAmbientLight(color);
    if (Current())
        CopyColor(Current()->m_Ambient, Vector4T<float>(color.x, color.y, color.z, 1.0f));
}

void FrameRecorder::SetLights(short count)
{
    m_Renderer->SetLights(count);
    if (!Current())
        return;
    // The count is clamped to the renderer's maximum: with a maximum of 8, a count of 10 records
    // 8.
    Current()->m_LightCount = count < m_Renderer->GetMaxLights() ? count : m_Renderer->GetMaxLights();
    CurrentPass().m_SetsLights = true;
}

void FrameRecorder::SetLight(short index, Light* light, Matrix4T<Fixed> const& world)
{
    m_Renderer->SetLight(index, light, world);
    // Indices outside the renderer's range are forwarded but not recorded.
    if (!Current() || index < 0 || index >= m_Renderer->GetMaxLights())
        return;
    Recording::Light l;
    l.m_Index = index;
    // A directional light takes elements 8 to 10 of the world matrix with w 0, which GL treats as
    // a direction.
    if (light->GetType() == Light::Directional)
    {
        for (int i = 0; i < 3; ++i)
            l.m_Position[i] = world.m[8 + i].GetRaw();
        l.m_Position[3] = 0;
    }
    else if (light->GetType() == Light::Point)
    {
        // A point light takes the translation elements 12 to 14 with w of raw fixed one, which GL
        // treats as a position.
        for (int i = 0; i < 3; ++i)
            l.m_Position[i] = world.m[12 + i].GetRaw();
        l.m_Position[3] = Fixed::One.GetRaw();
    }
    else
        return; // the renderer leaves GL alone
    // Only the colour is kept, as diffuse with alpha 1; lights of other types returned above, so
    // nothing is pushed for them.
    Vector3T<float> const c = light->GetColor();
    CopyColor(l.m_Diffuse, Vector4T<float>(c.x, c.y, c.z, 1.0f));
    Current()->m_Lights.push_back(l);
}

void FrameRecorder::SetFog(Fog* fog)
{
    m_Renderer->SetFog(fog);
    if (!Current())
        return;
    // A second fog is flagged and then overwrites the first, so the frame keeps the last one.
    if (m_FogSet)
        Unsupported("a second fog in one frame");
    m_FogSet = true;
    Recording::Fog& f = Current()->m_Fog;
    // A null fog records fog off and leaves the other fog fields as they were.
    f.m_On = fog != nullptr;
    if (!fog)
        return;
    if (fog->m_Mode < 0 || fog->m_Mode > 2)
        Unsupported("a fog mode GL is not given");
    // Mode 1 maps to GL_EXP and 2 to GL_EXP2; 0 and any out-of-range mode map to GL_LINEAR.
    f.m_Mode = fog->m_Mode == 1 ? GL_EXP : fog->m_Mode == 2 ? GL_EXP2 : GL_LINEAR;
    CopyColor(f.m_Color, fog->m_Color);
    f.m_Density = fog->m_Density.ToFloat();
    f.m_Start = fog->m_Start.ToFloat();
    f.m_End = fog->m_End.ToFloat();
}

int FrameRecorder::TextureIndex(Texture* texture)
{
    // Returns the index of the texture's copy, or -1 when the texture is null, not a Texture2D or
    // has no image. The -1 is cached too, so each texture is examined once per attached recording.
    auto const found = m_Textures.find(texture);
    if (found != m_Textures.end())
        return found->second;
    Texture2D* texture2D = texture ? texture->Cast<Texture2D>() : nullptr;
    Image* image = texture2D ? texture2D->GetImage() : nullptr;
    int index = -1;
    if (image)
    {
        int const w = image->GetWidth();
        int const h = image->GetHeight();
        // w & (w - 1) is zero for powers of two: 64 & 63 = 0 passes, 96 & 95 = 64 is flagged.
        // Oversized textures are flagged too, but the copy is still made.
        if ((w & (w - 1)) != 0 || (h & (h - 1)) != 0 || w > m_Renderer->GetMaxTextureSize() ||
            h > m_Renderer->GetMaxTextureSize())
            Unsupported("a texture the renderer refuses");
        Recording::Texture t;
        t.m_Format = ImageFormat(image->GetFormat());
        t.m_Width = w;
        t.m_Height = h;
        unsigned char const* pixels = image->GetDataPtr();
        // Copies width × height × bytes per pixel, e.g. 64 × 32 at 2 bytes per pixel is 4096
        // bytes.
        t.m_Pixels.assign(pixels,
                          pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                       static_cast<std::size_t>(Image::GetBytesPerPixel(image->GetFormat())));
        t.m_MinFilter = MinFilter(texture->GetMipFilter(), texture->GetMinFilter());
        // Any magnification filter other than Nearest gives GL_LINEAR.
        t.m_MagFilter = texture->GetMagFilter() != Texture::FilterNearest ? GL_LINEAR : GL_NEAREST;
        index = static_cast<int>(m_Recording->m_Textures.size());
        m_Recording->m_Textures.push_back(std::move(t));
    }
    m_Textures[texture] = index;
    return index;
}

void FrameRecorder::SetShader(Shader* shader, Vector4T<float> const& color)
{
    // Builds a full state from the shader and colour, then reuses an equal state already in the
    // recording or appends it. m_State keeps that index for the draws that follow.
    m_Renderer->SetShader(shader, color);
    if (!Current())
        return;
    // Value-initialised so fields not set below still compare equal in the search at the end.
    Recording::State s{};
    if (!shader)
    {
        s.m_HasShader = false;
        CopyColor(s.m_Color, Vector4T<float>(1, 1, 1, 1));
    }
    else
    {
        // Without a material the draw colour is a fixed 0.8 grey, which also serves as the ambient
        // colour.
        Vector4T<float> draw(0.8f, 0.8f, 0.8f, 1.0f);
        if (Material* material = shader->GetMaterial())
        {
            Vector4T<float> const& d = material->GetDiffuseColor();
            // Diffuse times colour, component by component: diffuse (1, 0.5, 0, 1) and colour
            // (0.5, 1, 1, 1) give (0.5, 0.5, 0, 1).
            draw = Vector4T<float>(d.x * color.x, d.y * color.y, d.z * color.z, d.w * color.w);
            CopyColor(s.m_Ambient, material->GetAmbientColor());
            CopyColor(s.m_Specular, material->GetSpecularColor());
            CopyColor(s.m_Emission, material->GetEmissionColor());
            s.m_Shininess = material->GetShininess().GetRaw();
        }
        else
        {
            CopyColor(s.m_Ambient, draw);
            CopyColor(s.m_Specular, Vector4T<float>(0, 0, 0, 1));
            CopyColor(s.m_Emission, Vector4T<float>(0, 0, 0, 1));
            s.m_Shininess = 0;
        }
        CopyColor(s.m_Diffuse, draw);
        CopyColor(s.m_Color, draw);
        // Two units are recorded; an index of -1 leaves the unit without a texture or matrix.
        for (int unit = 0; unit < 2; ++unit)
        {
            Texture* texture = shader->GetTexture(unit);
            Recording::Unit& u = s.m_Units[unit];
            u.m_Texture = TextureIndex(texture);
            if (u.m_Texture < 0)
                continue;
            // The renderer loads the texture matrix of a bound texture only.
            if (Transform* transform = texture->GetTextureTransform())
            {
                u.m_HasMatrix = true;
                CopyMatrix(u.m_Matrix, transform->GetLocalMatrixRef());
            }
        }
        Shader::ShaderType const type = shader->GetShaderType();
        // Blend shaders leave the texture environment alone; reflection shaders use GL_ADD on unit
        // 1, all others GL_MODULATE.
        s.m_SetTexEnv = type != Shader::ShaderBlend;
        s.m_Unit1EnvMode = type == Shader::ShaderReflection ? GL_ADD : GL_MODULATE;
        s.m_Lighting = shader->GetLightingEnabled();
        s.m_Culling = shader->GetCullingEnabled();
        s.m_DepthTest = shader->GetDepthTestEnabled();
        s.m_BlendMode = shader->GetBlendMode();
        // A blend mode outside 0 to 4 is flagged but kept in the state.
        if (s.m_BlendMode < 0 || s.m_BlendMode > 4)
            Unsupported("a blend mode the renderer ignores");
    }
    std::vector<Recording::State>& states = m_Recording->m_States;
    // Linear search with State's ==, so equal states from any frame of the recording share one
    // index.
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        if (states[i] == s)
        {
            m_State = static_cast<int>(i);
            return;
        }
    }
    m_State = static_cast<int>(states.size());
    states.push_back(s);
}

void FrameRecorder::SetTexture(int unit, Texture* texture)
{
    m_Renderer->SetTexture(unit, texture);
    // Textures bound here are not recorded, only flagged.
    if (Current())
        Unsupported("a texture bound outside a shader");
}

void FrameRecorder::Draw(Drawable* drawable)
{
    m_Renderer->Draw(drawable);
    if (Current())
        Unsupported("a drawable drawn without its matrix");
}

void FrameRecorder::Draw(Drawable* drawable, Matrix4T<Fixed> const& world)
{
    // The renderer brings the drawable up to date and makes its buffers first.
    m_Renderer->Draw(drawable, world);
    // Nothing is recorded for a null drawable; drawables other than PolygonGeometry pass through
    // silently.
    if (!Current() || !drawable)
        return;
    if (PolygonGeometry* geometry = drawable->Cast<PolygonGeometry>())
        RecordDraw(geometry, world);
}

int FrameRecorder::BufferIndex(GLuint name, GLenum target, void const* data, std::size_t bytes)
{
    // Keyed by the renderer's GL buffer name: the first call copies `bytes` from data, and later
    // calls with the same name return the stored index without copying.
    auto const found = m_Buffers.find(name);
    if (found != m_Buffers.end())
        return found->second;
    Recording::Buffer buffer;
    buffer.m_Target = target;
    auto const* begin = static_cast<unsigned char const*>(data);
    buffer.m_Bytes.assign(begin, begin + bytes);
    int const index = static_cast<int>(m_Recording->m_Buffers.size());
    m_Recording->m_Buffers.push_back(std::move(buffer));
    m_Buffers[name] = index;
    return index;
}

void FrameRecorder::RecordArray(Recording::Array& array, bool isStatic, GLuint buffer, void const* client,
                                std::size_t floats)
{
    // A static array with a buffer object refers to the shared buffer of floats × sizeof(GLfloat)
    // bytes, e.g. 300 floats give 1200 bytes.
    if (isStatic && buffer != 0)
    {
        array.m_Buffer = BufferIndex(buffer, GL_ARRAY_BUFFER, client, floats * sizeof(GLfloat));
        return;
    }
    // Otherwise the floats are copied from client memory; a null pointer or a zero count leaves
    // the array empty.
    if (!client || floats == 0)
        return;
    auto const* begin = static_cast<GLfloat const*>(client);
    array.m_Data.assign(begin, begin + floats);
}

void FrameRecorder::RecordDraw(PolygonGeometry* geometry, Matrix4T<Fixed> const& world)
{
    using S = PolygonGeometryData;
    // Turns one polygon geometry into a draw with the state index, world matrix, arrays and
    // indices. It returns without recording where the renderer would not draw or no indices exist.
    int const n = geometry->GetNumPrimitives();
    int const type = geometry->GetPrimitiveType();
    // What the renderer skips.
    if (n <= 0 || !geometry->GetVertexPointer())
        return;
    // The render handle supplies the buffer names; without it no buffer can be looked up.
    auto const* handle = static_cast<RenderPolygonHandleWizGL const*>(geometry->GetRenderPolygonHandle());
    if (!handle)
    {
        Unsupported("a geometry without buffers");
        return;
    }
    // The state always records two texture units, so fewer units on the renderer are flagged.
    if (m_Renderer->GetMaxTextureUnits() < 2)
        Unsupported("fewer than two texture units");

    Recording::Draw d;
    d.m_State = m_State;
    // A -1 state is kept in the draw and flagged.
    if (m_State < 0)
        Unsupported("a draw before any shader");
    CopyMatrix(d.m_World, world);

    // Floats are count × components: 100 normals × 3 give 300.
    auto size = [](int count, int components) { return static_cast<std::size_t>(count * components); };
    PolygonGeometryData* data = geometry->m_Data;
    Shader* shader = geometry->GetShader();
    // A geometry without a shader is treated as modulate.
    int const shaderType = shader ? shader->GetShaderType() : Shader::ShaderModulate;
    // Unit 1 as the renderer feeds it.
    if (shaderType == Shader::ShaderReflection)
    {
        // For reflection, unit 1 copies the client coordinates of set 1 only when normals exist,
        // never from a buffer. Otherwise set 1 is used, and a blend shader without set 1 reuses
        // set 0 on unit 1.
        if (geometry->GetNumNormals() > 0)
            RecordArray(d.m_TexCoords[1], false, 0, geometry->GetTexCoordPointer(1),
                        size(geometry->GetNumTexCoords(1), 2));
    }
    else if (geometry->GetNumTexCoords(1) > 0)
        RecordArray(d.m_TexCoords[1], geometry->IsStatic(S::StaticTexCoords1), handle->GetTexCoordBuffer(1),
                    geometry->GetTexCoordPointer(1), size(geometry->GetNumTexCoords(1), 2));
    else if (shaderType == Shader::ShaderBlend && geometry->GetNumTexCoords(0) > 0)
        RecordArray(d.m_TexCoords[1], geometry->IsStatic(S::StaticTexCoords0), handle->GetTexCoordBuffer(0),
                    geometry->GetTexCoordPointer(0), size(geometry->GetNumTexCoords(0), 2));
    if (geometry->GetNumTexCoords(0) > 0)
        RecordArray(d.m_TexCoords[0], geometry->IsStatic(S::StaticTexCoords0), handle->GetTexCoordBuffer(0),
                    geometry->GetTexCoordPointer(0), size(geometry->GetNumTexCoords(0), 2));
    if (geometry->GetNumColors() > 0)
        RecordArray(d.m_Colors, geometry->IsStatic(S::StaticColors), handle->GetColorBuffer(),
                    geometry->GetColorPointer(), size(geometry->GetNumColors(), 4));
    if (geometry->GetNumNormals() > 0)
        RecordArray(d.m_Normals, geometry->IsStatic(S::StaticNormals), handle->GetNormalBuffer(),
                    geometry->GetNormalPointer(), size(geometry->GetNumNormals(), 3));
    // Vertices are always recorded; the vertex pointer was checked non-null above.
    RecordArray(d.m_Vertices, geometry->IsStatic(S::StaticVertices), handle->GetVertexBuffer(),
                geometry->GetVertexPointer(), size(geometry->GetNumVertices(), 3));

    switch (type)
    {
    case S::Triangles:
    case S::Lines:
    {
        d.m_Mode = type == S::Triangles ? GL_TRIANGLES : GL_LINES;
        // The index count is per primitive: 20 triangles give 60 indices, 20 lines give 40.
        d.m_Count = (type == S::Triangles ? 3 : 2) * n;
        // A static index buffer gets the whole m_Indices list copied, not just m_Count indices.
        if (geometry->IsStatic(S::StaticIndices) && handle->GetIndexBuffer() != 0)
        {
            d.m_IndexBuffer = BufferIndex(handle->GetIndexBuffer(), GL_ELEMENT_ARRAY_BUFFER,
                                          data->m_Indices.data(), data->m_Indices.size() * sizeof(GLushort));
        }
        else if (unsigned short const* indices = geometry->GetIndexPointer())
            d.m_Indices.assign(indices, indices + d.m_Count);
        else
            return; // nothing to draw with
        break;
    }
    case S::PointSprites:
        // Point sprites draw n points with no indices.
        d.m_Mode = GL_POINTS;
        d.m_Count = n;
        break;
    // Other primitive types are not recorded.
    default:
        return;
    }
    // Appended to the latest pass; CurrentPass adds one if the frame has none.
    CurrentPass().m_Draws.push_back(std::move(d));
}
} // namespace FlowBench
