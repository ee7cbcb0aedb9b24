#pragma once
// A Render that passes every call on to the GL ES renderer and, while a frame
// is being recorded, keeps what each call means for GL: the cameras' matrices,
// the lights and the fog, and for every draw the shader's state, the world
// matrix and copies of the arrays and textures drawn (Recording). Put in the
// draw traversal's place for the frames to record; the picture is drawn as
// usual.
#include <map>
#include <string>

#include "Velmora/Render/Wiz/RenderWizGL.h"
#include "bench/Flow/Recording.h"

namespace FlowBench
{
class FrameRecorder : public Velmora::Render
{
public:
    explicit FrameRecorder(Velmora::RenderWizGL* renderer) : m_Renderer(renderer) {}

    // Frames are added to `recording`, which keeps the textures, buffer objects
    // and states they share.
    void Attach(Recording* recording);
    // Records the calls from now on as a new frame, until EndFrame.
    void BeginFrame();
    void EndFrame();
    // Empty when the frame can be drawn again as it was; otherwise what the
    // recording does not cover.
    std::string const& GetUnsupported() const { return m_Unsupported; }

    bool Init() override { return m_Renderer->Init(); }
    void Exit() override { m_Renderer->Exit(); }
    bool IsRenderable() const override { return m_Renderer->IsRenderable(); }
    Velmora::Fixed GetAspect() const override { return m_Renderer->GetAspect(); }
    void SetColorClearValue(Velmora::Vector4T<float> const& color) override;
    void SetDepthClearValue(Velmora::Fixed depth) override;
    void Clear(int flags) override;
    void SetViewMatrix(Velmora::Matrix4T<Velmora::Fixed> const& m) override;
    void SetProjectionMatrix(Velmora::Matrix4T<Velmora::Fixed> const& m) override;
    void SetAmbientLight(Velmora::Vector3T<float> const& color) override;
    void SetLights(short count) override;
    void SetLight(short index, Velmora::Light* light,
                  Velmora::Matrix4T<Velmora::Fixed> const& world) override;
    void SetFog(Velmora::Fog* fog) override;
    void SetShader(Velmora::Shader* shader, Velmora::Vector4T<float> const& color) override;
    void SetTarget(Velmora::RenderTarget* target) override { m_Renderer->SetTarget(target); }
    void Draw(Velmora::Drawable* drawable, Velmora::Matrix4T<Velmora::Fixed> const& world) override;
    void SwapBuffers() override { m_Renderer->SwapBuffers(); }
    void SetTexture(int unit, Velmora::Texture* texture) override;
    void Draw(Velmora::Drawable* drawable) override;

private:
    void Unsupported(char const* what);
    Recording::Frame* Current();
    Recording::Pass& CurrentPass();
    int TextureIndex(Velmora::Texture* texture);
    // The array in its buffer object (static and uploaded) or copied from client memory.
    void RecordArray(Recording::Array& array, bool isStatic, GLuint buffer, void const* client,
                     std::size_t floats);
    int BufferIndex(GLuint name, GLenum target, void const* data, std::size_t bytes);
    void RecordDraw(Velmora::PolygonGeometry* geometry, Velmora::Matrix4T<Velmora::Fixed> const& world);

    Velmora::Ptr<Velmora::RenderWizGL> m_Renderer;
    Recording* m_Recording = nullptr;
    bool m_InFrame = false;
    std::string m_Unsupported;
    bool m_PendingClear = false;
    bool m_FogSet = false;
    int m_State = -1;
    std::map<Velmora::Texture*, int> m_Textures;
    std::map<GLuint, int> m_Buffers; // by the renderer's buffer name
};
} // namespace FlowBench
