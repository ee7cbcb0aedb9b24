#pragma once
// The GL ES 1.1 renderer: EGL window set-up, the scene's shaders, materials,
// lights, fog and matrices turned into fixed-function GL state, lazy upload of
// textures and geometry. Every GL and EGL call goes through GLAPI. The window
// and the frame are in RenderWizGL.cpp, the GL state in RenderWizGLState.cpp,
// textures and drawing in RenderWizGLDraw.cpp.
#include "Velmora/Render/Render.h"
#include "Velmora/Render/Wiz/GLAPI.h"
#include "Velmora/Render/Wiz/RenderPolygonHandleWizGL.h"
#include "Velmora/Render/Wiz/TextureHandleWizGL.h"

namespace Velmora
{
class PolygonGeometry;

class RenderWizGL : public Render
{
public:
    // Size of the block handed to EGL as the native window; what the console's
    // driver expects, never looked into by the engine.
    static constexpr int NativeWindowSize = 16384;
    // The panel is a portrait surface; the projection turns the picture into
    // landscape.
    static constexpr int SurfaceWidth = 240;
    static constexpr int SurfaceHeight = 320;

    RenderWizGL();
    ~RenderWizGL() override;

    bool Init() override;
    void Exit() override;
    bool IsRenderable() const override;
    Fixed GetAspect() const override;
    void SetColorClearValue(Vector4T<float> const& color) override;
    void SetDepthClearValue(Fixed depth) override;
    void Clear(int flags) override;
    void SetViewMatrix(Matrix4T<Fixed> const& m) override;
    void SetProjectionMatrix(Matrix4T<Fixed> const& m) override;
    void SetAmbientLight(Vector3T<float> const& color) override;
    void SetLights(short count) override;
    void SetLight(short index, Light* light, Matrix4T<Fixed> const& world) override;
    void SetFog(Fog* fog) override;
    void SetShader(Shader* shader, Vector4T<float> const& color) override;
    void SetTarget(RenderTarget* target) override;
    void Draw(Drawable* drawable, Matrix4T<Fixed> const& world) override;
    void SwapBuffers() override;
    void SetTexture(int unit, Texture* texture) override;
    void Draw(Drawable* drawable) override;

    void DrawPolygonGeometry(PolygonGeometry* geometry);

    int GetMaxTextureUnits() const { return m_MaxTextureUnits; }
    int GetMaxLights() const { return m_MaxLights; }
    int GetMaxTextureSize() const { return m_MaxTextureSize; }
    EGLDisplay GetDisplay() const { return m_Display; }
    Matrix4T<Fixed> const& GetViewMatrix() const { return m_ViewMatrix; }
    Matrix4T<Fixed> const& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    Matrix4T<Fixed> const& GetModelMatrix() const { return m_ModelMatrix; }
    Matrix4T<Fixed> const& GetScreenRotation() const { return m_ScreenRotation; }
    int GetNumTextureHandles() const { return static_cast<int>(m_TextureHandles.size()); }
    int GetNumPolygonHandles() const { return static_cast<int>(m_PolygonHandles.size()); }

private:
    // What SetFog last handed to GL, to see a change made to the same fog.
    struct FogSettings
    {
        I32 m_Mode;
        Vector4T<float> m_Color;
        Fixed m_Density;
        Fixed m_Start;
        Fixed m_End;

        bool operator==(FogSettings const& b) const
        {
            return m_Mode == b.m_Mode && m_Color == b.m_Color && m_Density == b.m_Density &&
                   m_Start == b.m_Start && m_End == b.m_End;
        }
    };

    // The next SetShader sets its whole state, whatever came before.
    void ForgetShader();
    // Frees the GL objects of textures and geometries that no longer exist;
    // runs before a new handle is made.
    void DropOrphanedHandles();

    Ptr<unsigned char> m_NativeWindow;
    int m_MaxTextureUnits;
    int m_MaxLights;
    int m_MaxTextureSize;
    EGLDisplay m_Display;
    EGLConfig m_Config;
    EGLContext m_Context;
    EGLSurface m_Surface;
    Array<Ptr<TextureHandleWizGL>> m_TextureHandles;
    Array<Ptr<RenderPolygonHandleWizGL>> m_PolygonHandles;
    Ptr<RenderTarget> m_CurrentTarget;
    // State caches: repeated requests reach GL only once. They hold what they
    // compare against, so that a new object at a freed one's address is never
    // taken for the old one.
    Ptr<Shader> m_LastShader;
    Vector4T<float> m_LastColor;
    Ptr<Fog> m_LastFog;
    FogSettings m_LastFogSettings;
    Matrix4T<Fixed> m_ViewMatrix;
    Matrix4T<Fixed> m_ProjectionMatrix;
    Matrix4T<Fixed> m_ModelMatrix;
    Matrix4T<Fixed> m_ScreenRotation;
};

// Destroys the window's EGL objects and unloads the driver (when loaded).
void ShutdownGL();

// Asks the platform to rotate the display (on the console: the request below
// on "/dev/fb0").
void SetScreenRotation(int rotation);
// The frame-buffer device's rotation request on the given device file.
void SetScreenRotation(int rotation, const char* device);

// The point transformed by the matrix (row vector times matrix), computed in
// 16.16 fixed point.
Vector3T<float> VertexTransform(Vector3T<float> const& point, Matrix4T<Fixed> const& m);
} // namespace Velmora
