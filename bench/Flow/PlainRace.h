#pragma once
// A plain GL ES 1.1 program that draws recorded race frames, as one would
// write it by hand without the engine: its own context and window surface on
// the host driver's display, the textures and the static arrays uploaded once
// (buffer objects), the other arrays drawn from client memory, and each frame
// only the GL calls that change something: the clear, the cameras' matrices,
// the lights' places, and per draw the state that differs from the previous
// draw's, the array pointers, the world matrix and the draw call. A frame is
// presented like the engine's: glFlush, eglWaitGL, eglSwapBuffers.
#include <vector>

#include "bench/Flow/PlainGL.h"
#include "bench/Flow/Recording.h"

namespace FlowBench
{
class PlainRace
{
public:
    PlainRace() = default;
    ~PlainRace() { Stop(); }
    PlainRace(PlainRace const&) = delete;
    PlainRace& operator=(PlainRace const&) = delete;

    // Opens the driver and makes the context and the window surface (current
    // afterwards). Call while the engine's display is up: this program shares
    // it and never terminates it.
    bool Start();
    // Draws from `recording` from now on (held, not copied): uploads the
    // textures and buffers it got since the last call (current afterwards).
    bool Update(Recording const& recording);
    void MakeCurrent();
    // The drawing of one recorded frame, then its presentation.
    void Draw(int frame);
    void Present();
    // The surface as GL holds it now (240 x 320 RGBA, bottom row first).
    bool ReadPicture(std::vector<unsigned char>& rgba);
    void Stop();

    PlainGL const& GetGL() const { return m_GL; }

private:
    // The GL state as this program last set it.
    struct Shadow
    {
        int m_State = -1;
        int m_Frame = -1; // the frame whose lights and fog are set
        bool m_MaterialKnown = false;
        GLfloat m_Ambient[4], m_Diffuse[4], m_Specular[4], m_Emission[4];
        GLfixed m_Shininess = 0;
        bool m_TextureOn[2] = {false, false};
        GLuint m_Bound[2] = {0, 0};
        bool m_HasMatrix[2] = {false, false};
        GLfixed m_Matrix[2][16];
        GLint m_EnvMode[2] = {GL_MODULATE, GL_MODULATE};
        bool m_CoordReplace[2] = {false, false};
        int m_ActiveUnit = 0;
        int m_ClientUnit = 0;
        bool m_Lighting = false, m_Culling = false, m_DepthTest = true, m_Blend = false, m_AlphaTest = false;
        bool m_PointSprite = false;
        bool m_DepthMask = true;
        GLenum m_BlendSrc = GL_ONE, m_BlendDst = GL_ZERO;
        bool m_AlphaFuncSet = false;
        bool m_ColorKnown = false;
        GLfloat m_Color[4];
        bool m_VertexArray = false, m_NormalArray = false, m_ColorArray = false;
        bool m_TexCoordArray[2] = {false, false};
        GLuint m_ArrayBuffer = 0, m_ElementBuffer = 0;
    };

    void ApplyLightsAndFog(Recording::Frame const& frame);
    void ApplyState(int index);
    void DrawOne(Recording::Draw const& draw);
    void Cap(GLenum cap, bool on, bool& current);
    void ActiveUnit(int unit);
    void ClientUnit(int unit);
    void DepthMask(bool on);
    void ArrayBuffer(GLuint name);
    void ClientArray(GLenum array, bool& enabled, Recording::Array const& source, int components, int unit);
    void SetMaterial(GLenum name, GLfloat const* value, GLfloat* current);

    PlainGL m_GL;
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
    std::vector<char> m_Window = std::vector<char>(16384);
    Recording const* m_Recording = nullptr;
    bool m_Started = false; // the state that never changes is set
    std::vector<GLuint> m_Textures;
    std::vector<GLuint> m_Buffers;
    Shadow m_Shadow;
};
} // namespace FlowBench
