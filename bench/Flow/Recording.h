#pragma once
// Frames as the engine handed them to its renderer, in plain GL terms and with
// copies of everything drawn: the pictures of the textures, the arrays kept in
// buffer objects, the arrays drawn from client memory, the world matrices, the
// cameras' matrices, the lights, the fog and each shader's state. A plain GL
// ES program can draw the frames from this alone (PlainRace). Textures, buffer
// objects and states are shared by the frames of one recording.
#include <GLES/gl.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace FlowBench
{
struct Recording
{
    struct Texture
    {
        GLenum m_Format; // GL_RGB, GL_RGBA, GL_LUMINANCE_ALPHA, GL_LUMINANCE
        int m_Width;
        int m_Height;
        std::vector<unsigned char> m_Pixels;
        GLint m_MinFilter;
        GLint m_MagFilter;
    };

    // What a buffer object holds: the array as it was uploaded.
    struct Buffer
    {
        GLenum m_Target; // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
        std::vector<unsigned char> m_Bytes;
    };

    // One vertex array of a draw: in a buffer object, in client memory, or none.
    struct Array
    {
        int m_Buffer = -1;           // index into m_Buffers
        std::vector<GLfloat> m_Data; // client memory when there is no buffer
        bool IsPresent() const { return m_Buffer >= 0 || !m_Data.empty(); }
    };

    struct Unit
    {
        int m_Texture = -1; // index into m_Textures; -1: the unit is off
        bool m_HasMatrix = false;
        GLfixed m_Matrix[16]; // the texture matrix when m_HasMatrix, else identity
    };

    // The GL state of one shader and draw colour.
    struct State
    {
        bool m_HasShader = true; // a null shader sets the colour (1, 1, 1, 1) only
        GLfloat m_Ambient[4];
        GLfloat m_Diffuse[4];
        GLfloat m_Specular[4];
        GLfloat m_Emission[4];
        GLfixed m_Shininess; // 16.16; 0 without a material
        Unit m_Units[2];
        bool m_SetTexEnv;     // every shader type but "blend" sets the environment
        GLint m_Unit1EnvMode; // GL_ADD for reflections, else GL_MODULATE
        bool m_Lighting;
        bool m_Culling;
        bool m_DepthTest;
        int m_BlendMode; // the engine's: 0 opaque, 1 alpha, 2 alpha test, 3 additive, 4 no depth write
        GLfloat m_Color[4];

        bool operator==(State const& b) const
        {
            auto same = [](auto const& x, auto const& y)
            { return std::equal(std::begin(x), std::end(x), y); };
            for (int u = 0; u < 2; ++u)
            {
                Unit const& p = m_Units[u];
                Unit const& q = b.m_Units[u];
                if (p.m_Texture != q.m_Texture || p.m_HasMatrix != q.m_HasMatrix ||
                    (p.m_HasMatrix && !same(p.m_Matrix, q.m_Matrix)))
                    return false;
            }
            return m_HasShader == b.m_HasShader && same(m_Ambient, b.m_Ambient) &&
                   same(m_Diffuse, b.m_Diffuse) && same(m_Specular, b.m_Specular) &&
                   same(m_Emission, b.m_Emission) && m_Shininess == b.m_Shininess &&
                   m_SetTexEnv == b.m_SetTexEnv && m_Unit1EnvMode == b.m_Unit1EnvMode &&
                   m_Lighting == b.m_Lighting && m_Culling == b.m_Culling && m_DepthTest == b.m_DepthTest &&
                   m_BlendMode == b.m_BlendMode && same(m_Color, b.m_Color);
        }
    };

    struct Draw
    {
        int m_State;
        GLfixed m_World[16];
        GLenum m_Mode; // GL_TRIANGLES, GL_LINES or GL_POINTS
        GLsizei m_Count;
        Array m_Vertices;
        Array m_Normals;
        Array m_Colors;
        Array m_TexCoords[2]; // by texture unit
        int m_IndexBuffer = -1;
        std::vector<GLushort> m_Indices; // client memory when there is no index buffer
    };

    // The scene through the camera, or one interface overlay.
    struct Pass
    {
        bool m_Clear = false;
        bool m_SetsLights = false; // the camera pass places the lights (after its view)
        GLfixed m_Projection[16];  // as loaded into GL: the portrait turn included
        GLfixed m_View[16];
        std::vector<Draw> m_Draws;
    };

    struct Light
    {
        int m_Index; // GL_LIGHT0 + m_Index
        GLfixed m_Position[4];
        GLfloat m_Diffuse[4];
    };

    struct Fog
    {
        bool m_On = false;
        GLenum m_Mode = GL_LINEAR;
        GLfloat m_Color[4];
        GLfloat m_Density;
        GLfloat m_Start;
        GLfloat m_End;
    };

    struct Frame
    {
        GLfloat m_Ambient[4] = {0, 0, 0, 1};
        int m_LightCount = 0; // GL_LIGHT0 ... are on, the others off
        std::vector<Light> m_Lights;
        Fog m_Fog;
        std::vector<Pass> m_Passes;

        int CountDraws() const
        {
            int n = 0;
            for (Pass const& pass : m_Passes)
                n += static_cast<int>(pass.m_Draws.size());
            return n;
        }
    };

    // The game sets its clear colour once at start, not per frame.
    GLfloat m_ClearColor[4] = {0, 0, 0, 1};
    std::vector<Texture> m_Textures;
    std::vector<Buffer> m_Buffers;
    std::vector<State> m_States;
    std::vector<Frame> m_Frames;
};
} // namespace FlowBench
