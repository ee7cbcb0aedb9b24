#pragma once
// GL ES texture handles: a GL texture name, and a render target's off-screen
// pbuffer surface.
#include "Velmora/Render/Render.h"
#include "Velmora/Render/Wiz/GLAPI.h"

namespace Velmora
{
class RenderWizGL;

class TextureHandleWizGL : public TextureHandle
{
public:
    explicit TextureHandleWizGL(RenderWizGL* renderer);
    // Does not delete the GL texture: the renderer's Exit unloads every handle.
    ~TextureHandleWizGL() override;

    // Deletes the GL texture, if there is one.
    void Unload() override;
    // Makes a GL texture name; a zero name from the driver is fatal.
    virtual void GenTexture();

    GLuint GetTexID() const { return m_TexID; }
    RenderWizGL* GetRenderer() const { return m_Renderer; }
    void SetRenderer(RenderWizGL* renderer) { m_Renderer = renderer; }

protected:
    GLuint m_TexID;
    RenderWizGL* m_Renderer; // not owned
};

// A render target's pbuffer. Nothing binds it to SetTarget yet: every frame is
// drawn into the window.
class RenderTargetHandleWizGL : public TextureHandleWizGL
{
public:
    RenderTargetHandleWizGL();
    ~RenderTargetHandleWizGL() override;

    void Unload() override;
    // Creates the pbuffer of the given size on the display (once).
    virtual void CreateSurface(void* display, int width, int height);

    EGLSurface GetSurface() const { return m_Surface; }
    EGLConfig GetConfig() const { return m_Config; }

private:
    EGLSurface m_Surface;
    EGLDisplay m_Display;
    EGLConfig m_Config;
};
} // namespace Velmora
