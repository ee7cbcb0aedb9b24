#include "Velmora/Render/Wiz/RenderWizGL.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Velmora/Scene/Drawable.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

namespace Velmora
{
namespace
{
static_assert(sizeof(Fixed) == sizeof(GLfixed), "engine matrices are handed to GL as they are stored");

// The window's EGL objects, for ShutdownGL.
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLContext s_Context = EGL_NO_CONTEXT;
EGLSurface s_Surface = EGL_NO_SURFACE;

// The frame-buffer device request that rotates the console's display.
const unsigned long ScreenRotationRequest = 0x4008445A;

Logger& Log(const char* severity)
{
    return Logger::Instance()->p(severity);
}

const GLfixed* ToGL(Matrix4T<Fixed> const& m)
{
    return reinterpret_cast<const GLfixed*>(&m.m[0]);
}

const GLfloat* ToGL(Vector4T<float> const& v)
{
    return &v.x;
}

// Buffer object (offset 0) when the array is static and has one, else client
// memory (a static array that was still empty at the upload has no buffer).
const void* Source(bool isStatic, GLuint buffer, const void* client)
{
    if (isStatic && buffer != 0)
    {
        GLAPI::glBindBuffer(GL_ARRAY_BUFFER, buffer);
        return nullptr;
    }
    GLAPI::glBindBuffer(GL_ARRAY_BUFFER, 0);
    return client;
}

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

RenderWizGL::RenderWizGL()
    : m_MaxTextureUnits(0), m_MaxLights(0), m_MaxTextureSize(0), m_Display(EGL_NO_DISPLAY), m_Config(nullptr),
      m_Context(EGL_NO_CONTEXT), m_Surface(EGL_NO_SURFACE), m_LastShader(nullptr),
      m_LastColor(-1, -1, -1, -1), m_LastFog(nullptr), m_LastFogSettings(),
      m_ViewMatrix(Matrix4T<Fixed>::Identity), m_ProjectionMatrix(Matrix4T<Fixed>::Identity),
      m_ModelMatrix(Matrix4T<Fixed>::Identity), m_ScreenRotation(Matrix4T<Fixed>::Identity)
{
}

RenderWizGL::~RenderWizGL() {}

bool RenderWizGL::Init()
{
    Log("[D] ").p("RenderWizGL::Init").pLF();
    if (!GLAPI_Init())
    {
        Log("[E] ").p("GLAPI_Init failed.").pLF();
        return false;
    }

    m_NativeWindow = NewByteArray(NativeWindowSize);
    if (!m_NativeWindow)
    {
        Log("[E] ").p("OS_CreateWindow failed.").pLF();
        return false;
    }

    m_Display = GLAPI::eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (m_Display == EGL_NO_DISPLAY)
    {
        Log("[E] ").p("eglGetDisplay returned NO_DISPLAY.").pLF();
        return false;
    }
    GLAPI::eglInitialize(m_Display, nullptr, nullptr);

    const EGLint attributes[] = {EGL_RED_SIZE,           5,    EGL_GREEN_SIZE,        6,    EGL_BLUE_SIZE, 5,
                                 EGL_ALPHA_SIZE,         0,    EGL_DEPTH_SIZE,        16, //
                                 EGL_MAX_PBUFFER_HEIGHT, 1024, EGL_MAX_PBUFFER_WIDTH, 1024, EGL_NONE};
    EGLint count = 0;
    if (!GLAPI::eglChooseConfig(m_Display, attributes, &m_Config, 1, &count))
    {
        Log("[E] ").p("eglChooseConfig failed.").pLF();
        return false;
    }

    m_Context = GLAPI::eglCreateContext(m_Display, m_Config, EGL_NO_CONTEXT, nullptr);
    if (m_Context == EGL_NO_CONTEXT)
    {
        Log("[E] ").p("eglCreateContext failed.").pLF();
        return false;
    }

    m_Surface = GLAPI::eglCreateWindowSurface(
        m_Display, m_Config, reinterpret_cast<EGLNativeWindowType>(m_NativeWindow.Get()), nullptr);
    if (m_Surface == EGL_NO_SURFACE)
        return false;

    GLAPI::eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);

    auto text = [](GLenum name)
    {
        const GLubyte* s = GLAPI::glGetString(name);
        return s ? reinterpret_cast<const char*>(s) : "";
    };
    Log("[I] ").p("OpenGL Vendor:     ").p(text(GL_VENDOR)).pLF();
    Log("[I] ").p("OpenGL Renderer:   ").p(text(GL_RENDERER)).pLF();
    Log("[I] ").p("OpenGL Version:    ").p(text(GL_VERSION)).pLF();
    Log("[I] ").p("OpenGL Extensions: ").p(text(GL_EXTENSIONS)).pLF();

    GLAPI::glGetIntegerv(GL_MAX_TEXTURE_UNITS, &m_MaxTextureUnits);
    GLAPI::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_MaxTextureSize);
    GLAPI::glGetIntegerv(GL_MAX_LIGHTS, &m_MaxLights);
    Log("[I] ").p("MaxTextureUnits=").p(m_MaxTextureUnits).pLF();
    Log("[I] ").p("MaxLights=").p(m_MaxLights).pLF();
    Log("[I] ").p("MaxTextureSize=").p(m_MaxTextureSize).pLF();

    // Culling stays off until a shader asks for it.
    GLAPI::glCullFace(GL_BACK);
    GLAPI::glEnable(GL_DEPTH_TEST);
    GLAPI::glDepthFunc(GL_LEQUAL);
    GLAPI::glEnable(GL_NORMALIZE);
    GLAPI::glEnable(GL_COLOR_MATERIAL);
    GLAPI::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    GLAPI::glPointSize(12.5f);
    const GLfloat attenuation[3] = {1.0f, 0.0f, 0.0f};
    GLAPI::glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    GLAPI::glPointParameterf(GL_POINT_SIZE_MIN, 0.0f);
    GLAPI::glPointParameterf(GL_POINT_SIZE_MAX, 12.5f);

    s_Display = m_Display;
    s_Context = m_Context;
    s_Surface = m_Surface;
    m_ScreenRotation.MakeRotationZ(Fixed(90));
    return true;
}

void RenderWizGL::Exit()
{
    Log("[D] ").p("RenderWizGL::Exit").pLF();
    if (!GL)
        return;
    for (size_t i = m_TextureHandles.size(); i-- > 0;)
    {
        m_TextureHandles[i]->SetRenderer(nullptr);
        m_TextureHandles[i]->Unload();
    }
    m_TextureHandles.clear();
    for (size_t i = m_PolygonHandles.size(); i-- > 0;)
    {
        m_PolygonHandles[i]->SetRenderer(nullptr);
        m_PolygonHandles[i]->Unload();
    }
    m_PolygonHandles.clear();
    ShutdownGL();
    // A later start begins with fresh GL state.
    ForgetShader();
    m_LastFog = nullptr;
    m_Display = EGL_NO_DISPLAY;
    m_Context = EGL_NO_CONTEXT;
    m_Surface = EGL_NO_SURFACE;
    m_NativeWindow = nullptr;
}

void ShutdownGL()
{
    if (!GL)
        return;
    GLAPI::eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    GLAPI::eglDestroySurface(s_Display, s_Surface);
    GLAPI::eglDestroyContext(s_Display, s_Context);
    GLAPI::eglTerminate(s_Display);
    s_Display = EGL_NO_DISPLAY;
    s_Context = EGL_NO_CONTEXT;
    s_Surface = EGL_NO_SURFACE;
    GLAPI_Exit();
}

bool RenderWizGL::IsRenderable() const
{
    return m_Display != EGL_NO_DISPLAY && m_Context != EGL_NO_CONTEXT && m_Surface != EGL_NO_SURFACE;
}

Fixed RenderWizGL::GetAspect() const
{
    return Fixed::FromRaw(0xC000);
}

void RenderWizGL::SetColorClearValue(Vector4T<float> const& color)
{
    GLAPI::glClearColor(color.x, color.y, color.z, color.w);
}

void RenderWizGL::SetDepthClearValue(Fixed depth)
{
    GLAPI::glClearDepthx(depth.GetRaw());
}

void RenderWizGL::DropOrphanedHandles()
{
    // A handle that only this list still holds belongs to a texture or a
    // geometry that is gone. Its GL objects are freed now rather than at Exit:
    // a game makes new geometry for every race (its highway), and a long
    // session would otherwise keep every race's buffers.
    for (std::size_t i = m_TextureHandles.size(); i-- > 0;)
    {
        if (GetRefCount(m_TextureHandles[i].Get()) == 1)
        {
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

void RenderWizGL::ForgetShader()
{
    m_LastShader = nullptr;
    m_LastColor = Vector4T<float>(-1, -1, -1, -1);
}

void RenderWizGL::Clear(int flags)
{
    GLAPI::glDepthMask(GL_TRUE);
    // Depth writes are on now whatever the last shader left; a frame that
    // begins with that shader again must switch them off again.
    ForgetShader();
    GLbitfield mask = 0;
    if (flags & 2)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 1)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & 4)
        Log("[E] ").p("RenderWizGL::Clear: StencilBuffer not supported by WIZ.").pLF();
    if (mask)
        GLAPI::glClear(mask);
}

void RenderWizGL::SetViewMatrix(Matrix4T<Fixed> const& m)
{
    m_ViewMatrix = m;
    GLAPI::glLoadMatrixx(ToGL(m_ViewMatrix));
}

void RenderWizGL::SetProjectionMatrix(Matrix4T<Fixed> const& m)
{
    m_ProjectionMatrix = m_ScreenRotation * m;
    GLAPI::glMatrixMode(GL_PROJECTION);
    GLAPI::glLoadMatrixx(ToGL(m_ProjectionMatrix));
    GLAPI::glMatrixMode(GL_MODELVIEW);
}

void RenderWizGL::SetAmbientLight(Vector3T<float> const& color)
{
    const GLfloat ambient[4] = {color.x, color.y, color.z, 1.0f};
    GLAPI::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void RenderWizGL::SetLights(short count)
{
    int n = count;
    if (n > m_MaxLights)
    {
        Log("[W] ").p("RenderWizGL::SetLights: lights exceed max lights.").pLF();
        n = m_MaxLights;
    }
    int i = 0;
    for (; i < n; ++i)
        GLAPI::glEnable(GL_LIGHT0 + i);
    for (; i < m_MaxLights; ++i)
        GLAPI::glDisable(GL_LIGHT0 + i);
}

void RenderWizGL::SetLight(short index, Light* light, Matrix4T<Fixed> const& world)
{
    // A negative index names no GL light either.
    if (index >= m_MaxLights || index < 0)
    {
        Log("[E] ").p("RenderWizGL::SetLight: light exceeds limits.").pLF();
        return;
    }
    GLfixed position[4];
    switch (light->GetType())
    {
    case Light::Directional:
        position[0] = world.m[8].GetRaw();
        position[1] = world.m[9].GetRaw();
        position[2] = world.m[10].GetRaw();
        position[3] = 0;
        break;
    case Light::Point:
        position[0] = world.m[12].GetRaw();
        position[1] = world.m[13].GetRaw();
        position[2] = world.m[14].GetRaw();
        position[3] = Fixed::One.GetRaw();
        break;
    default:
        Log("[E] ").p("LightType #").p(static_cast<int>(light->GetType())).p(" unhandled").pLF();
        return;
    }
    GLenum const gl = GL_LIGHT0 + static_cast<GLenum>(index);
    // Transformed by the view matrix now on the model-view stack.
    GLAPI::glLightxv(gl, GL_POSITION, position);
    Vector3T<float> const c = light->GetColor();
    const GLfloat diffuse[4] = {c.x, c.y, c.z, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLAPI::glLightfv(gl, GL_DIFFUSE, diffuse);
    GLAPI::glLightfv(gl, GL_AMBIENT, black);
    GLAPI::glLightfv(gl, GL_SPECULAR, black);
}

void RenderWizGL::SetFog(Fog* fog)
{
    // Programs change a fog's settings in place, so the same fog is set again
    // when they differ from what GL was given.
    FogSettings const settings =
        fog ? FogSettings{fog->m_Mode, fog->m_Color, fog->m_Density, fog->m_Start, fog->m_End}
            : FogSettings();
    if (fog == m_LastFog && (!fog || settings == m_LastFogSettings))
        return;
    m_LastFog = fog;
    if (!fog)
    {
        GLAPI::glDisable(GL_FOG);
        return;
    }
    m_LastFogSettings = settings;
    switch (fog->m_Mode)
    {
    case 0:
        GLAPI::glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
        break;
    case 1:
        GLAPI::glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP));
        break;
    case 2:
        GLAPI::glFogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP2));
        break;
    default:
        break;
    }
    GLAPI::glFogfv(GL_FOG_COLOR, ToGL(fog->m_Color));
    GLAPI::glFogf(GL_FOG_DENSITY, fog->m_Density.ToFloat());
    GLAPI::glFogf(GL_FOG_START, fog->m_Start.ToFloat());
    GLAPI::glFogf(GL_FOG_END, fog->m_End.ToFloat());
    GLAPI::glEnable(GL_FOG);
}

void RenderWizGL::SetShader(Shader* shader, Vector4T<float> const& color)
{
    if (shader == m_LastShader && color.x == m_LastColor.x && color.y == m_LastColor.y &&
        color.z == m_LastColor.z && color.w == m_LastColor.w)
        return;
    m_LastShader = shader;
    m_LastColor = color;

    if (!shader)
    {
        Log("[W] ").p("RenderWizGL::SetShader: NULL-Shader results in undefined draw behaviour.").pLF();
        GLAPI::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }

    Vector4T<float> drawColor;
    if (Material* material = shader->GetMaterial())
    {
        Vector4T<float> const& diffuse = material->GetDiffuseColor();
        drawColor = Vector4T<float>(diffuse.x * color.x, diffuse.y * color.y, diffuse.z * color.z,
                                    diffuse.w * color.w);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ToGL(material->GetAmbientColor()));
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, ToGL(drawColor));
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, ToGL(material->GetSpecularColor()));
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, ToGL(material->GetEmissionColor()));
        GLAPI::glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, material->GetShininess().GetRaw());
    }
    else
    {
        const GLfloat grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        GLAPI::glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        GLAPI::glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
        drawColor = Vector4T<float>(0.8f, 0.8f, 0.8f, 1.0f);
    }

    for (int unit = m_MaxTextureUnits - 1; unit >= 0; --unit)
        SetTexture(unit, shader->GetTexture(unit));

    Shader::ShaderType const type = shader->GetShaderType();
    if (type != Shader::ShaderBlend && m_MaxTextureUnits >= 1)
    {
        // The loop above ends on unit 0.
        GLAPI::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        GLAPI::glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
        if (m_MaxTextureUnits >= 2)
        {
            GLAPI::glActiveTexture(GL_TEXTURE1);
            GLAPI::glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
            GLAPI::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                             type == Shader::ShaderReflection ? GL_ADD : GL_MODULATE);
            GLAPI::glActiveTexture(GL_TEXTURE0);
        }
    }

    auto enable = [](GLenum cap, bool on)
    {
        if (on)
            GLAPI::glEnable(cap);
        else
            GLAPI::glDisable(cap);
    };
    enable(GL_LIGHTING, shader->GetLightingEnabled());
    enable(GL_CULL_FACE, shader->GetCullingEnabled());
    enable(GL_DEPTH_TEST, shader->GetDepthTestEnabled());

    switch (shader->GetBlendMode())
    {
    case Shader::BlendOpaque:
        GLAPI::glDepthMask(GL_TRUE);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    case Shader::BlendAlpha:
        GLAPI::glDepthMask(GL_FALSE);
        GLAPI::glEnable(GL_BLEND);
        GLAPI::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    case Shader::BlendAlphaTest:
        GLAPI::glDepthMask(GL_TRUE);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glEnable(GL_ALPHA_TEST);
        GLAPI::glAlphaFunc(GL_GREATER, 0.5f);
        break;
    case Shader::BlendAdditive:
        GLAPI::glDepthMask(GL_FALSE);
        GLAPI::glEnable(GL_BLEND);
        GLAPI::glBlendFunc(GL_ONE, GL_ONE);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    case Shader::BlendOpaqueNoDepthWrite:
        GLAPI::glDepthMask(GL_FALSE);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glDisable(GL_ALPHA_TEST);
        break;
    default:
        break;
    }

    // With GL_COLOR_MATERIAL on, this colour drives ambient and diffuse.
    GLAPI::glColor4f(drawColor.x, drawColor.y, drawColor.z, drawColor.w);
}

void RenderWizGL::SetTarget(RenderTarget*)
{
    // Off-screen targets are not drawn into: every frame goes to the window.
    m_CurrentTarget = nullptr;
    GLAPI::eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);
    GLAPI::glViewport(0, 0, SurfaceWidth, SurfaceHeight);
}

void RenderWizGL::Draw(Drawable* drawable, Matrix4T<Fixed> const& world)
{
    GLAPI::glPushMatrix();
    GLAPI::glMultMatrixx(ToGL(world));
    m_ModelMatrix = world;
    Draw(drawable);
    GLAPI::glPopMatrix();
}

void RenderWizGL::SwapBuffers()
{
    GLAPI::glFlush();
    GLAPI::eglWaitGL();
    GLAPI::eglSwapBuffers(m_Display, m_Surface);
    GLenum const glError = GLAPI::glGetError();
    if (glError != GL_NO_ERROR)
        Log("[E] ").p("RenderWizGL: GL ERROR = ").px(glError).pLF();
    EGLint const eglError = GLAPI::eglGetError();
    if (eglError != EGL_SUCCESS)
        Log("[E] ").p("RenderWizGL: EGL ERROR = ").px(static_cast<unsigned int>(eglError)).pLF();
}

void RenderWizGL::SetTexture(int unit, Texture* texture)
{
    if (unit >= m_MaxTextureUnits || unit < 0)
    {
        Log("[E] ").p("SetTexture").p(" Pass #").p(unit).p(" exceeding GL_MAX_TEXTURE_UNITS").pLF();
        return;
    }
    GLAPI::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));

    Texture2D* texture2D = texture ? texture->Cast<Texture2D>() : nullptr;
    Image* image = texture2D ? texture2D->GetImage() : nullptr;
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
            DropOrphanedHandles();
            Log("[D] ").p("Generating Texture.").pLF();
            handle = NewObject<TextureHandleWizGL>(this);
            handle->GenTexture();
            m_TextureHandles.push_back(handle);
            GLAPI::glBindTexture(GL_TEXTURE_2D, handle->GetTexID());
            GLenum const format = ImageFormat(image->GetFormat());
            GLAPI::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            GLAPI::glPixelStorei(GL_PACK_ALIGNMENT, 1);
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

        GLint const mag = texture->GetMagFilter() != Texture::FilterNearest ? GL_LINEAR : GL_NEAREST;
        GLint const min = static_cast<GLint>(MinFilter(texture->GetMipFilter(), texture->GetMinFilter()));
        GLAPI::glBindTexture(GL_TEXTURE_2D, handle->GetTexID());
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    GLAPI::glMatrixMode(GL_TEXTURE);
    if (Transform* transform = texture->GetTextureTransform())
    {
        transform->ComputeLocalMatrix();
        GLAPI::glLoadMatrixx(ToGL(transform->GetLocalMatrixRef()));
    }
    else
        GLAPI::glLoadIdentity();
    GLAPI::glMatrixMode(GL_MODELVIEW);
}

void RenderWizGL::Draw(Drawable* drawable)
{
    if (!drawable)
        return;
    drawable->UpdateDrawable();
    if (PolygonGeometry* geometry = drawable->Cast<PolygonGeometry>())
        DrawPolygonGeometry(geometry);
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

    if (type == S::PointSprites)
        GLAPI::glEnable(GL_POINT_SPRITE_OES);

    if (m_MaxTextureUnits >= 2)
    {
        GLAPI::glClientActiveTexture(GL_TEXTURE1);
        Shader* shader = geometry->GetShader();
        int const shaderType = shader ? shader->GetShaderType() : Shader::ShaderModulate;
        if (shaderType == Shader::ShaderReflection)
        {
            if (geometry->GetNumNormals() > 0)
            {
                // The reflection unit reuses the first set, copied every draw.
                geometry->m_Data->m_TexCoords[1] = geometry->m_Data->m_TexCoords[0];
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
    GLAPI::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticIndices ? handle->GetIndexBuffer() : 0);
    const void* indices = staticIndices ? nullptr : geometry->GetIndexPointer();
    // Without indices GL would read them through a null pointer.
    bool const haveIndices = staticIndices || indices;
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
    GLAPI::glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLAPI::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SetScreenRotation(int rotation)
{
    // The device to ask, if any, is the platform's.
    Platform::SetScreenRotation(rotation);
}

void SetScreenRotation(int rotation, const char* device)
{
    Log("[D] ").p("SetScreenRotation: ").p(rotation).pLF();
    int const fd = open(device, O_RDWR);
    if (fd < 0)
    {
        // Hardware without this display driver: nothing to rotate.
        Log("[W] ").p("SetScreenRotation: cannot open ").p(device).pLF();
        return;
    }
    U32 argument[2] = {static_cast<U32>(rotation), 0};
    if (ioctl(fd, ScreenRotationRequest, argument) < 0)
        Log("[W] ").p("SetScreenRotation: request refused by ").p(device).pLF();
    close(fd);
}

Vector3T<float> VertexTransform(Vector3T<float> const& point, Matrix4T<Fixed> const& m)
{
    Fixed const x(point.x), y(point.y), z(point.z);
    return Vector3T<float>((x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12]).ToFloat(),
                           (x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13]).ToFloat(),
                           (x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14]).ToFloat());
}
} // namespace Velmora
