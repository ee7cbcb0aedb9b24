/*
 * Owns the GL buffer objects of one polygon geometry. CreateBufferData uploads each static array
 * once through Upload. Unload, which the destructor also runs, deletes each non-zero name through
 * Delete and resets it to 0, so repeating Unload deletes nothing twice.
 */
#include "Velmora/Render/Wiz/RenderPolygonHandleWizGL.h"

#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
// One static array into a new buffer object; the name stays 0 when the array
// is empty (except for indices, whose buffer exists whenever they are static).
template<class T>
void Upload(GLuint& name, GLenum target, Array<T> const& data)
{
    GLAPI::glGenBuffers(1, &name);
    Logger::Instance()->p("[D] ").p("RenderPolygonHandleWizGL::GenBuffer: BufferID #").px(name).pLF();
    GLAPI::glBindBuffer(target, name);
    // The size is element count times element size; for example, 100 elements of 12 bytes each
    // give 1200 bytes. An empty array gives size 0 and a null pointer.
    GLAPI::glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)),
                        data.empty() ? nullptr : data.data(), GL_STATIC_DRAW);
    // Unbinding leaves no array or index buffer bound for later client-memory pointer calls.
    GLAPI::glBindBuffer(target, 0);
}

void Delete(GLuint& name)
{
    if (name == 0)
        return;
    Logger::Instance()->p("[D] ").p("RenderPolygonHandleWizGL::Unload: Delete BufferID #").px(name).pLF();
    // Once the driver is gone its entry points are gone with it.
    if (GL)
        GLAPI::glDeleteBuffers(1, &name);
    // Zero marks the slot free: Delete skips it, and the getters report it as no buffer.
    name = 0;
}
} // namespace

RenderPolygonHandleWizGL::RenderPolygonHandleWizGL(RenderWizGL* renderer)
    : m_Renderer(renderer), m_VertexBuffer(0), m_NormalBuffer(0), m_IndexBuffer(0), m_TexCoordBuffer0(0),
      m_TexCoordBuffer1(0), m_ColorBuffer(0)
{
}

RenderPolygonHandleWizGL::~RenderPolygonHandleWizGL()
{
    Unload();
}

void RenderPolygonHandleWizGL::CreateBufferData(PolygonGeometry* geometry)
{
    PolygonGeometryData const& d = *geometry->m_Data;
    if (d.m_Vertices.empty())
        return;
    using S = PolygonGeometryData;
    // Vertices are non-empty here. Static indices get a buffer even when they are empty; the other
    // arrays get one only when they have data.
    if (geometry->IsStatic(S::StaticVertices))
        Upload(m_VertexBuffer, GL_ARRAY_BUFFER, d.m_Vertices);
    if (geometry->IsStatic(S::StaticIndices))
        Upload(m_IndexBuffer, GL_ELEMENT_ARRAY_BUFFER, d.m_Indices);
    if (geometry->IsStatic(S::StaticNormals) && !d.m_Normals.empty())
        Upload(m_NormalBuffer, GL_ARRAY_BUFFER, d.m_Normals);
    if (geometry->IsStatic(S::StaticColors) && !d.m_Colors.empty())
        Upload(m_ColorBuffer, GL_ARRAY_BUFFER, d.m_Colors);
    if (geometry->IsStatic(S::StaticTexCoords0) && !d.m_TexCoords[0].empty())
        Upload(m_TexCoordBuffer0, GL_ARRAY_BUFFER, d.m_TexCoords[0]);
    if (geometry->IsStatic(S::StaticTexCoords1) && !d.m_TexCoords[1].empty())
        Upload(m_TexCoordBuffer1, GL_ARRAY_BUFFER, d.m_TexCoords[1]);
}

void RenderPolygonHandleWizGL::Unload()
{
    Delete(m_VertexBuffer);
    Delete(m_NormalBuffer);
    Delete(m_IndexBuffer);
    Delete(m_TexCoordBuffer0);
    Delete(m_TexCoordBuffer1);
    Delete(m_ColorBuffer);
}
} // namespace Velmora
