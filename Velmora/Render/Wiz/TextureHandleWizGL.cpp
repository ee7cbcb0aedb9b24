/*
 * Manages GL texture names and EGL pbuffer surfaces for render targets. GenTexture asks the driver
 * for one name and asserts on zero, and Unload deletes the name only while the driver is still
 * loaded. RenderTargetHandleWizGL chooses a pbuffer config once, logs that config's attributes,
 * creates the pbuffer and only then makes its texture name. Its Unload destroys the surface before
 * the base releases the texture, and both reset their handles, so a second Unload does nothing.
 */
#include "Velmora/Render/Wiz/TextureHandleWizGL.h"

#include "Velmora/Memory/Assert.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
Logger& Log(const char* severity)
{
    return Logger::Instance()->p(severity);
}

// The config attributes logged for a pbuffer, with their labels.
struct ConfigAttribute
{
    EGLint m_Attribute;
    const char* m_Label;
};
// Walked in order when a config is logged; an attribute that eglGetConfigAttrib cannot read is
// skipped rather than logged as 0.
const ConfigAttribute ConfigAttributes[] = {
    {EGL_BUFFER_SIZE, "Wiz.EGL_BUFFER_SIZE: "},
    {EGL_RED_SIZE, "Wiz.EGL_RED_SIZE: "},
    {EGL_GREEN_SIZE, "Wiz.EGL_GREEN_SIZE: "},
    {EGL_BLUE_SIZE, "Wiz.EGL_BLUE_SIZE: "},
    {EGL_ALPHA_SIZE, "Wiz.EGL_ALPHA_SIZE: "},
    {EGL_STENCIL_SIZE, "Wiz.EGL_STENCIL_SIZE: "},
    {EGL_BIND_TO_TEXTURE_RGB, "Wiz.EGL_BIND_TO_TEXTURE_RGB: "},
    {EGL_BIND_TO_TEXTURE_RGBA, "Wiz.EGL_BIND_TO_TEXTURE_RGBA: "},
    {EGL_MAX_PBUFFER_HEIGHT, "Wiz.EGL_MAX_PBUFFER_HEIGHT: "},
    {EGL_MAX_PBUFFER_WIDTH, "Wiz.EGL_MAX_PBUFFER_WIDTH: "},
    {EGL_MAX_PBUFFER_PIXELS, "Wiz.EGL_MAX_PBUFFER_PIXELS: "},
    {EGL_SAMPLES, "Wiz.EGL_SAMPLES: "},
    {EGL_SAMPLE_BUFFERS, "Wiz.EGL_SAMPLE_BUFFERS: "},
    {EGL_MIN_SWAP_INTERVAL, "Wiz.EGL_MIN_SWAP_INTERVAL: "},
    {EGL_MAX_SWAP_INTERVAL, "Wiz.EGL_MAX_SWAP_INTERVAL: "},
    {EGL_RENDERABLE_TYPE, "Wiz.EGL_RENDERABLE_TYPE: "},
    {EGL_NATIVE_VISUAL_TYPE, "Wiz.EGL_NATIVE_VISUAL_TYPE: "},
    {EGL_NATIVE_VISUAL_ID, "Wiz.EGL_NATIVE_VISUAL_ID: "},
    {EGL_NATIVE_RENDERABLE, "Wiz.EGL_NATIVE_RENDERABLE: "},
};

// " eglError=<hex>  glError=<hex>" appended to a failure line.
void LogErrorCodes(Logger& line)
{
    // EGL is read before GL; each of these calls also clears the error it reports, so a later
    // failure line shows only newer errors.
    line.p(" eglError=").px(static_cast<unsigned int>(GLAPI::eglGetError()));
    line.p("  glError=").px(static_cast<unsigned int>(GLAPI::glGetError()));
}
} // namespace

// A zero name means no texture is held, which Unload relies on.
TextureHandleWizGL::TextureHandleWizGL(RenderWizGL* renderer) : m_TexID(0), m_Renderer(renderer) {}

TextureHandleWizGL::~TextureHandleWizGL() {}

void TextureHandleWizGL::GenTexture()
{
    GLAPI::glGenTextures(1, &m_TexID);
    // Zero is the one name GL never hands out, so getting it back means generation failed.
    if (m_TexID == 0)
        Assert("m_TexID!=0", __FILE__, __LINE__);
    Log("[D] ").p("TexID=").px(m_TexID).pLF();
}

void TextureHandleWizGL::Unload()
{
    // Zero makes a repeated Unload, or an Unload before GenTexture, a no-op.
    if (m_TexID == 0)
        return;
    Log("[D] ").p("TextureHandleWizGL::Unload: Delete Texture #").px(m_TexID).pLF();
    // Once the driver is gone its entry points are gone with it.
    if (GL)
        GLAPI::glDeleteTextures(1, &m_TexID);
    m_TexID = 0;
}

// No renderer is given; SetRenderer can attach one later.
RenderTargetHandleWizGL::RenderTargetHandleWizGL()
    : TextureHandleWizGL(nullptr), m_Surface(EGL_NO_SURFACE), m_Display(EGL_NO_DISPLAY), m_Config(nullptr)
{
}

RenderTargetHandleWizGL::~RenderTargetHandleWizGL() {}

void RenderTargetHandleWizGL::CreateSurface(void* display, int width, int height)
{
    // A chosen config marks the surface as attempted, so later calls return even if the pbuffer
    // itself failed to be created.
    if (m_Config)
        return;
    m_Display = static_cast<EGLDisplay>(display);

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLint count = 0;
    // Asks for at most one config that supports pbuffer surfaces and takes the first one EGL
    // offers.
    if (!GLAPI::eglChooseConfig(m_Display, configAttributes, &m_Config, 1, &count))
    {
        m_Config = nullptr;
        Logger& line = Log("[E] ").p("RenderWizGL::CreateSurface: eglChooseConfig failed.");
        LogErrorCodes(line);
        line.pLF();
        return;
    }

    Log("[D] ").p("Surface Config").pLF();
    for (ConfigAttribute const& attribute : ConfigAttributes)
    {
        EGLint value = 0;
        if (GLAPI::eglGetConfigAttrib(m_Display, m_Config, attribute.m_Attribute, &value))
            Log("[D] ").p(attribute.m_Label).p(static_cast<int>(value)).pLF();
    }

    const EGLint surfaceAttributes[] = {EGL_HEIGHT, height, EGL_WIDTH, width, EGL_NONE};
    m_Surface = GLAPI::eglCreatePbufferSurface(m_Display, m_Config, surfaceAttributes);
    if (m_Surface != EGL_NO_SURFACE)
    {
        Log("[D] ").p("RenderWizGL: CreatePBuffer succeeded.").pLF();
        // The texture name is made only once a surface exists, so a failed pbuffer leaves m_TexID
        // at 0.
        GenTexture();
    }
    else
    {
        Logger& line = Log("[E] ").p("RenderWizGL::CreateSurface: failed.");
        LogErrorCodes(line);
        line.pLF();
    }
}

void RenderTargetHandleWizGL::Unload()
{
    // The display is reset with the surface because it was kept only to destroy this surface.
    if (m_Surface != EGL_NO_SURFACE)
    {
        if (GL)
            GLAPI::eglDestroySurface(m_Display, m_Surface);
        m_Surface = EGL_NO_SURFACE;
        m_Display = EGL_NO_DISPLAY;
    }
    TextureHandleWizGL::Unload();
}
} // namespace Velmora
