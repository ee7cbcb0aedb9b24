// RenderWizGL's window and frame: the EGL set-up and shut-down, clearing,
// the target and the swap, and the display's rotation. The GL state that the
// scene sets is in RenderWizGLState.cpp, textures and drawing in
// RenderWizGLDraw.cpp.
#include "Velmora/Render/Wiz/RenderWizGL.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Velmora/Render/Wiz/RenderWizGLHelpers.h"
#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/System/Platform.h"

namespace Velmora
{
using RenderWizGLHelpers::Log;

namespace
{
// The window's EGL objects, for ShutdownGL.
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLContext s_Context = EGL_NO_CONTEXT;
EGLSurface s_Surface = EGL_NO_SURFACE;

// The frame-buffer device request that rotates the console's display.
const unsigned long ScreenRotationRequest = 0x4008445A;
} // namespace

// m_LastColor starts at -1 in every component, so a first colour with components in 0 to 1 does
// not match it; the other caches start empty.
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

    // This block is what EGL receives as the native window. m_NativeWindow holds it, and Exit
    // drops it by assigning null.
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

    // Asks for a 5-6-5 colour buffer with no alpha and a 16-bit depth buffer, with pbuffer size
    // caps of 1024; only the first matching config is taken.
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

    // From here on, GL calls go to this context; the queries and state below need it current.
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

    // These limits gate later work. SetTexture rejects units at or above GL_MAX_TEXTURE_UNITS and
    // images larger than GL_MAX_TEXTURE_SIZE, and DrawPolygonGeometry sets up the second texture
    // unit only when there are at least two.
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
    // A point size of 12.5 with distance attenuation (1, 0, 0) keeps points at that size at any
    // distance, clamped to 0 to 12.5.
    GLAPI::glPointSize(12.5f);
    const GLfloat attenuation[3] = {1.0f, 0.0f, 0.0f};
    GLAPI::glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    GLAPI::glPointParameterf(GL_POINT_SIZE_MIN, 0.0f);
    GLAPI::glPointParameterf(GL_POINT_SIZE_MAX, 12.5f);

    // ShutdownGL is a free function, so it reaches the EGL objects through these copies rather
    // than through the renderer.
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
    // The loop condition i-- > 0 walks from the last index down to 0 and does nothing on an empty
    // list. Each handle is detached and unloaded while GL is still loaded, before ShutdownGL
    // unloads the driver.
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
    // Clearing these makes IsRenderable false until Init runs again.
    m_Display = EGL_NO_DISPLAY;
    m_Context = EGL_NO_CONTEXT;
    m_Surface = EGL_NO_SURFACE;
    m_NativeWindow = nullptr;
}

void ShutdownGL()
{
    if (!GL)
        return;
    // Releasing the current context first lets EGL destroy the surface and context right away
    // rather than deferring their destruction until they are no longer current.
    GLAPI::eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    GLAPI::eglDestroySurface(s_Display, s_Surface);
    GLAPI::eglDestroyContext(s_Display, s_Context);
    GLAPI::eglTerminate(s_Display);
    s_Display = EGL_NO_DISPLAY;
    s_Context = EGL_NO_CONTEXT;
    s_Surface = EGL_NO_SURFACE;
    // The driver goes last, since every step above calls into it.
    GLAPI_Exit();
}

bool RenderWizGL::IsRenderable() const
{
    return m_Display != EGL_NO_DISPLAY && m_Context != EGL_NO_CONTEXT && m_Surface != EGL_NO_SURFACE;
}

Fixed RenderWizGL::GetAspect() const
{
    // The aspect is a constant raw fixed-point value; it does not follow the surface size.
    return Fixed::FromRaw(0xC000);
}

void RenderWizGL::SetColorClearValue(Vector4T<float> const& color)
{
    GLAPI::glClearColor(color.x, color.y, color.z, color.w);
}

void RenderWizGL::SetDepthClearValue(Fixed depth)
{
    // Passes the raw fixed-point bits, as the fixed-point variant of the call expects.
    GLAPI::glClearDepthx(depth.GetRaw());
}

void RenderWizGL::Clear(int flags)
{
    // glClear clears depth only where depth writes are enabled, so the mask is forced on first.
    GLAPI::glDepthMask(GL_TRUE);
    // Depth writes are on now whatever the last shader left; a frame that
    // begins with that shader again must switch them off again.
    ForgetShader();
    GLbitfield mask = 0;
    // Flag bits: 2 is colour, 1 is depth and 4 is stencil. For example, flags 3 clears colour and
    // depth with one glClear, while flags 4 alone only logs.
    if (flags & 2)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 1)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & 4)
        Log("[E] ").p("RenderWizGL::Clear: StencilBuffer not supported by WIZ.").pLF();
    if (mask)
        GLAPI::glClear(mask);
}

void RenderWizGL::SetTarget(RenderTarget*)
{
    // Off-screen targets are not drawn into: every frame goes to the window.
    m_CurrentTarget = nullptr;
    // The window context is made current again, and the viewport covers the whole 240 by 320
    // portrait surface.
    GLAPI::eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);
    GLAPI::glViewport(0, 0, SurfaceWidth, SurfaceHeight);
}

void RenderWizGL::SwapBuffers()
{
    // Pending GL work is flushed and waited for before the swap; GL and EGL errors are then read
    // once per frame.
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
    // The request takes two 32-bit words: the rotation and a zero.
    U32 argument[2] = {static_cast<U32>(rotation), 0};
    if (ioctl(fd, ScreenRotationRequest, argument) < 0)
        Log("[W] ").p("SetScreenRotation: request refused by ").p(device).pLF();
    // The descriptor is closed whether or not the request succeeded.
    close(fd);
}
} // namespace Velmora
