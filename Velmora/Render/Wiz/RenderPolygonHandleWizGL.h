#pragma once
// The GL buffer objects of one polygon data block: one buffer per static array,
// filled once.
#include "Velmora/Render/Render.h"
#include "Velmora/Render/Wiz/GLAPI.h"

namespace Velmora
{
class PolygonGeometry;
class RenderWizGL;

class RenderPolygonHandleWizGL : public RenderPolygonHandle
{
public:
    explicit RenderPolygonHandleWizGL(RenderWizGL* renderer);
    // Deletes the buffers.
    ~RenderPolygonHandleWizGL() override;

    void Unload() override;
    // Uploads every static (and present) array of the geometry into a buffer.
    virtual void CreateBufferData(PolygonGeometry* geometry);

    GLuint GetVertexBuffer() const { return m_VertexBuffer; }
    GLuint GetNormalBuffer() const { return m_NormalBuffer; }
    GLuint GetIndexBuffer() const { return m_IndexBuffer; }
    GLuint GetTexCoordBuffer(int set) const { return set == 0 ? m_TexCoordBuffer0 : m_TexCoordBuffer1; }
    GLuint GetColorBuffer() const { return m_ColorBuffer; }
    RenderWizGL* GetRenderer() const { return m_Renderer; }
    void SetRenderer(RenderWizGL* renderer) { m_Renderer = renderer; }

private:
    RenderWizGL* m_Renderer; // not owned
    GLuint m_VertexBuffer;
    GLuint m_NormalBuffer;
    GLuint m_IndexBuffer;
    GLuint m_TexCoordBuffer0;
    GLuint m_TexCoordBuffer1;
    GLuint m_ColorBuffer;
};
} // namespace Velmora
