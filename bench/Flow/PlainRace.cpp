/*
 * Replays a Recording of the game's frames with plain GL ES 1.1 calls through PlainGL, with no
 * engine code in between. Start opens the driver, EGL and a window surface. Update uploads the
 * textures and buffers the recording has gained since the last call, Draw issues one recorded
 * frame, Present swaps, and Stop releases everything. Each state change goes through m_Shadow, a
 * copy of what GL was last set to, so a call is skipped when its value already holds. Any GL call
 * made outside these helpers has to keep m_Shadow true, or later draws skip calls they need.
 */
#include "bench/Flow/PlainRace.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace FlowBench
{
namespace
{
// The fixed surface size, used for the viewport and for ReadPicture's buffer of 240 x 320 x 4 =
// 307,200 bytes.
constexpr int SurfaceWidth = 240;
constexpr int SurfaceHeight = 320;

// True when the N elements of a match the first N at b, so b must hold at least N values.
template<class T, std::size_t N>
bool Same(T const (&a)[N], T const* b)
{
    return std::equal(std::begin(a), std::end(a), b);
}

// A GLfixed identity: 0x10000 is 1.0 in the 16.16 fixed format of glLoadMatrixx. It is loaded for
// a texture unit whose state carries no matrix.
GLfixed const IdentityMatrix[16] = {0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000};
} // namespace

// Each failure returns false at once without undoing earlier steps. Stop still releases whatever
// was made, because it checks each handle before releasing it.
bool PlainRace::Start()
{
    if (!m_GL.Load())
        return false;
    m_Display = m_GL.eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (m_Display == EGL_NO_DISPLAY || !m_GL.eglInitialize(m_Display, nullptr, nullptr))
        return false;
    // A missing ReadPixels is not a failure here: only ReadPicture needs it, and it then returns
    // false.
    m_GL.FindReadPixels();
    // The engine's request: 5-6-5 colour, 16-bit depth.
    EGLint const attributes[] = {
        EGL_RED_SIZE,   5,  EGL_GREEN_SIZE,         6,    EGL_BLUE_SIZE,         5,    EGL_ALPHA_SIZE, 0,
        EGL_DEPTH_SIZE, 16, EGL_MAX_PBUFFER_HEIGHT, 1024, EGL_MAX_PBUFFER_WIDTH, 1024, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!m_GL.eglChooseConfig(m_Display, attributes, &config, 1, &count) || count < 1)
        return false;
    m_Context = m_GL.eglCreateContext(m_Display, config, EGL_NO_CONTEXT, nullptr);
    if (m_Context == EGL_NO_CONTEXT)
        return false;
    m_Surface = m_GL.eglCreateWindowSurface(m_Display, config,
                                            reinterpret_cast<EGLNativeWindowType>(m_Window.data()), nullptr);
    if (m_Surface == EGL_NO_SURFACE)
        return false;
    MakeCurrent();
    return true;
}

void PlainRace::MakeCurrent()
{
    m_GL.eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);
}

// Runs before Draw whenever the recording may have grown, and only appends. Textures start from
// index m_Textures.size() and buffers from m_Buffers.size(), so names already made keep their
// place and the recording's indices into them stay valid. Example: with 3 textures uploaded and 5
// recorded, only entries 3 and 4 are made.
bool PlainRace::Update(Recording const& recording)
{
    MakeCurrent();
    PlainGL const& gl = m_GL;
    // m_Shadow.m_Frame indexes the old recording's frames. Setting it to -1 makes the next Draw
    // set lights and fog in full.
    if (m_Recording != &recording)
    {
        m_Recording = &recording;
        m_Shadow.m_Frame = -1;
    }
    // Renderer defaults are set once per Start, and Stop clears m_Started so a new context gets
    // them again. The clear colour is taken from the recording passed on that first call.
    if (!m_Started)
    {
        // What the engine's renderer sets at its start.
        gl.glViewport(0, 0, SurfaceWidth, SurfaceHeight);
        gl.glCullFace(GL_BACK);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glEnable(GL_NORMALIZE);
        gl.glEnable(GL_COLOR_MATERIAL);
        gl.glPointSize(12.5f);
        GLfloat const attenuation[3] = {1.0f, 0.0f, 0.0f};
        gl.glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
        gl.glPointParameterf(GL_POINT_SIZE_MIN, 0.0f);
        gl.glPointParameterf(GL_POINT_SIZE_MAX, 12.5f);
        gl.glClearColor(recording.m_ClearColor[0], recording.m_ClearColor[1], recording.m_ClearColor[2],
                        recording.m_ClearColor[3]);
        m_Started = true;
    }

    // New textures, with their parameters once.
    for (std::size_t i = m_Textures.size(); i < recording.m_Textures.size(); ++i)
    {
        Recording::Texture const& t = recording.m_Textures[i];
        GLuint name = 0;
        // Uploads happen on unit 0, and its binding is put back to the shadowed name afterwards,
        // so m_Shadow's record of unit 0's texture stays true.
        ActiveUnit(0);
        gl.glGenTextures(1, &name);
        gl.glBindTexture(GL_TEXTURE_2D, name);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL_GENERATE_MIPMAP is set before glTexImage2D so the driver builds the mipmap levels
        // from this upload. The internal format is passed equal to the format, as GL ES 1.1
        // requires.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(t.m_Format), t.m_Width, t.m_Height, 0,
                        t.m_Format, GL_UNSIGNED_BYTE, t.m_Pixels.data());
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.m_MinFilter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.m_MagFilter);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gl.glBindTexture(GL_TEXTURE_2D, m_Shadow.m_Bound[0]);
        m_Textures.push_back(name);
    }

    // New static arrays.
    for (std::size_t i = m_Buffers.size(); i < recording.m_Buffers.size(); ++i)
    {
        Recording::Buffer const& b = recording.m_Buffers[i];
        GLuint name = 0;
        gl.glGenBuffers(1, &name);
        // Binding to the buffer's own target changes the array or element binding that m_Shadow
        // records, hence the two rebinds after the loop.
        gl.glBindBuffer(b.m_Target, name);
        gl.glBufferData(b.m_Target, static_cast<GLsizeiptr>(b.m_Bytes.size()), b.m_Bytes.data(),
                        GL_STATIC_DRAW);
        m_Buffers.push_back(name);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_Shadow.m_ArrayBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Shadow.m_ElementBuffer);
    // glGetError reports an error raised since it was last read, so a failure in this call, or in
    // earlier unchecked calls, makes Update return false.
    return gl.glGetError() == GL_NO_ERROR;
}

// Sets lights and fog only where they differ from the frame last drawn from this recording. When
// there is no last frame, everything is set. Light positions are not set here: Draw sends them per
// pass, after the view matrix.
void PlainRace::ApplyLightsAndFog(Recording::Frame const& frame)
{
    PlainGL const& gl = m_GL;
    Recording::Frame const* last =
        m_Shadow.m_Frame >= 0 ? &m_Recording->m_Frames[static_cast<std::size_t>(m_Shadow.m_Frame)] : nullptr;
    if (!last || !Same(frame.m_Ambient, last->m_Ambient))
        gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, frame.m_Ambient);
    int const lastCount = last ? last->m_LightCount : 0;
    // Eight lights are switched by count, with light i on when i < m_LightCount. Example: going
    // from 3 lights to 1 disables lights 1 and 2 and leaves light 0 alone.
    for (int i = 0; i < 8; ++i)
    {
        bool const on = i < frame.m_LightCount;
        if (!last || on != (i < lastCount))
        {
            if (on)
                gl.glEnable(GL_LIGHT0 + static_cast<GLenum>(i));
            else
                gl.glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
        }
    }
    GLfloat const black[4] = {0, 0, 0, 1};
    // A light is resent only when the last frame had no light with the same index and diffuse
    // colour. Its ambient and specular are set to black along with it.
    for (Recording::Light const& light : frame.m_Lights)
    {
        bool known = false;
        if (last)
            for (Recording::Light const& l : last->m_Lights)
                known = known || (l.m_Index == light.m_Index && Same(light.m_Diffuse, l.m_Diffuse));
        if (known)
            continue;
        GLenum const l = GL_LIGHT0 + static_cast<GLenum>(light.m_Index);
        gl.glLightfv(l, GL_DIFFUSE, light.m_Diffuse);
        gl.glLightfv(l, GL_AMBIENT, black);
        gl.glLightfv(l, GL_SPECULAR, black);
    }
    Recording::Fog const& fog = frame.m_Fog;
    Recording::Fog const* lastFog = last ? &last->m_Fog : nullptr;
    // Two frames with fog off count as the same whatever their other fog values. With fog on,
    // mode, colour, density, start and end must all match.
    bool const sameFog =
        lastFog && fog.m_On == lastFog->m_On &&
        (!fog.m_On || (fog.m_Mode == lastFog->m_Mode && Same(fog.m_Color, lastFog->m_Color) &&
                       fog.m_Density == lastFog->m_Density && fog.m_Start == lastFog->m_Start &&
                       fog.m_End == lastFog->m_End));
    if (!sameFog)
    {
        if (fog.m_On)
        {
            gl.glFogf(GL_FOG_MODE, static_cast<GLfloat>(fog.m_Mode));
            gl.glFogfv(GL_FOG_COLOR, fog.m_Color);
            gl.glFogf(GL_FOG_DENSITY, fog.m_Density);
            gl.glFogf(GL_FOG_START, fog.m_Start);
            gl.glFogf(GL_FOG_END, fog.m_End);
            gl.glEnable(GL_FOG);
        }
        else
            gl.glDisable(GL_FOG);
    }
}

// index must lie within the current recording's frames, and Update must have run so that every
// texture and buffer the frame names exists.
void PlainRace::Draw(int index)
{
    PlainGL const& gl = m_GL;
    Recording::Frame const& frame = m_Recording->m_Frames[static_cast<std::size_t>(index)];
    // Drawing the same frame twice in a row skips lights and fog, since GL still holds them.
    if (index != m_Shadow.m_Frame)
    {
        ApplyLightsAndFog(frame);
        m_Shadow.m_Frame = index;
    }
    for (Recording::Pass const& pass : frame.m_Passes)
    {
        // Depth writes are turned on first because glClear's depth clear obeys the depth mask,
        // which a blended state may have left off.
        if (pass.m_Clear)
        {
            DepthMask(true);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadMatrixx(pass.m_Projection);
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadMatrixx(pass.m_View);
        // Light places follow the camera, through the view just loaded.
        if (pass.m_SetsLights)
            for (Recording::Light const& light : frame.m_Lights)
                gl.glLightxv(GL_LIGHT0 + static_cast<GLenum>(light.m_Index), GL_POSITION, light.m_Position);
        for (Recording::Draw const& draw : pass.m_Draws)
            DrawOne(draw);
    }
}

// glFlush and eglWaitGL make GL finish the frame's commands before the swap.
void PlainRace::Present()
{
    m_GL.glFlush();
    m_GL.eglWaitGL();
    m_GL.eglSwapBuffers(m_Display, m_Surface);
}

// Reads the whole 240 x 320 surface as RGBA bytes through Mesa's glReadPixels. Returns false, with
// rgba untouched, when FindReadPixels found no glReadPixels.
bool PlainRace::ReadPicture(std::vector<unsigned char>& rgba)
{
    if (!m_GL.ReadPixels)
        return false;
    rgba.assign(static_cast<std::size_t>(SurfaceWidth * SurfaceHeight * 4), 0);
    m_GL.ReadPixels(0, 0, SurfaceWidth, SurfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

void PlainRace::Stop()
{
    // Texture and buffer names belong to the context, so they are deleted only while it exists and
    // after it has been made current.
    if (m_Context != EGL_NO_CONTEXT)
    {
        MakeCurrent();
        if (!m_Textures.empty())
            m_GL.glDeleteTextures(static_cast<GLsizei>(m_Textures.size()), m_Textures.data());
        if (!m_Buffers.empty())
            m_GL.glDeleteBuffers(static_cast<GLsizei>(m_Buffers.size()), m_Buffers.data());
        m_GL.eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    m_Textures.clear();
    m_Buffers.clear();
    // Clearing the shadow and m_Started makes a later Start reapply the renderer defaults and
    // resend every state, instead of trusting values from the destroyed context.
    m_Shadow = Shadow();
    m_Recording = nullptr;
    m_Started = false;
    if (m_Surface != EGL_NO_SURFACE)
        m_GL.eglDestroySurface(m_Display, m_Surface);
    if (m_Context != EGL_NO_CONTEXT)
        m_GL.eglDestroyContext(m_Display, m_Context);
    m_Surface = EGL_NO_SURFACE;
    m_Context = EGL_NO_CONTEXT;
    // The display is the engine's too: it stays initialised.
    m_Display = EGL_NO_DISPLAY;
    m_GL.Unload();
}

// Calls glEnable or glDisable only when on differs from current, then updates it. The skip is
// right only while current matches the real GL state.
void PlainRace::Cap(GLenum cap, bool on, bool& current)
{
    if (on == current)
        return;
    if (on)
        m_GL.glEnable(cap);
    else
        m_GL.glDisable(cap);
    current = on;
}

// glActiveTexture selects the unit that glBindTexture, glTexEnvi, the texture enable and the
// texture matrix act on. ClientUnit does the same for texture coordinate arrays.
void PlainRace::ActiveUnit(int unit)
{
    if (unit == m_Shadow.m_ActiveUnit)
        return;
    m_GL.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_Shadow.m_ActiveUnit = unit;
}

void PlainRace::ClientUnit(int unit)
{
    if (unit == m_Shadow.m_ClientUnit)
        return;
    m_GL.glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    m_Shadow.m_ClientUnit = unit;
}

void PlainRace::DepthMask(bool on)
{
    if (on == m_Shadow.m_DepthMask)
        return;
    m_GL.glDepthMask(on ? GL_TRUE : GL_FALSE);
    m_Shadow.m_DepthMask = on;
}

void PlainRace::ArrayBuffer(GLuint name)
{
    if (name == m_Shadow.m_ArrayBuffer)
        return;
    m_GL.glBindBuffer(GL_ARRAY_BUFFER, name);
    m_Shadow.m_ArrayBuffer = name;
}

// Each material value is 4 floats. Until the first shader state has sent them all, m_MaterialKnown
// is false and every value is sent.
void PlainRace::SetMaterial(GLenum name, GLfloat const* value, GLfloat* current)
{
    if (m_Shadow.m_MaterialKnown && std::equal(value, value + 4, current))
        return;
    m_GL.glMaterialfv(GL_FRONT_AND_BACK, name, value);
    std::copy(value, value + 4, current);
}

// index selects a recorded state, and repeating the last state does nothing. States without a
// shader change only the current colour, so the material, textures, caps and blending of the
// previous shader state stay in force.
void PlainRace::ApplyState(int index)
{
    Shadow& s = m_Shadow;
    if (index == s.m_State)
        return;
    s.m_State = index;
    Recording::State const& state = m_Recording->m_States[static_cast<std::size_t>(index)];
    PlainGL const& gl = m_GL;
    if (state.m_HasShader)
    {
        SetMaterial(GL_AMBIENT, state.m_Ambient, s.m_Ambient);
        SetMaterial(GL_DIFFUSE, state.m_Diffuse, s.m_Diffuse);
        SetMaterial(GL_SPECULAR, state.m_Specular, s.m_Specular);
        SetMaterial(GL_EMISSION, state.m_Emission, s.m_Emission);
        if (!s.m_MaterialKnown || state.m_Shininess != s.m_Shininess)
        {
            gl.glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, state.m_Shininess);
            s.m_Shininess = state.m_Shininess;
        }
        s.m_MaterialKnown = true;

        for (int unit = 0; unit < 2; ++unit)
        {
            Recording::Unit const& u = state.m_Units[unit];
            // A negative texture index turns the unit's texturing off, and its binding and matrix
            // are then left as they were.
            bool const on = u.m_Texture >= 0;
            if (on != s.m_TextureOn[unit])
            {
                ActiveUnit(unit);
                Cap(GL_TEXTURE_2D, on, s.m_TextureOn[unit]);
            }
            if (!on)
                continue;
            GLuint const name = m_Textures[static_cast<std::size_t>(u.m_Texture)];
            if (name != s.m_Bound[unit])
            {
                ActiveUnit(unit);
                gl.glBindTexture(GL_TEXTURE_2D, name);
                s.m_Bound[unit] = name;
            }
            GLfixed const* matrix = u.m_HasMatrix ? u.m_Matrix : IdentityMatrix;
            // When the shadow holds a matrix, it is compared with the wanted one, which is the
            // identity when the unit has none. When the shadow holds none, GL counts as having the
            // identity, and a matrix is loaded only if the unit brings one. Example: no shadow
            // matrix and no unit matrix gives sameMatrix true.
            bool const sameMatrix = s.m_HasMatrix[unit] ? Same(s.m_Matrix[unit], matrix) : !u.m_HasMatrix;
            if (!sameMatrix)
            {
                ActiveUnit(unit);
                gl.glMatrixMode(GL_TEXTURE);
                gl.glLoadMatrixx(matrix);
                // GL_MODELVIEW is restored because Draw and DrawOne load, push and multiply on the
                // current matrix mode.
                gl.glMatrixMode(GL_MODELVIEW);
                s.m_HasMatrix[unit] = u.m_HasMatrix;
                std::copy(matrix, matrix + 16, s.m_Matrix[unit]);
            }
        }
        if (state.m_SetTexEnv)
        {
            // Unit 0 always modulates, and unit 1 uses the state's mode. Point-sprite coordinate
            // replacement is switched on for each unit the first time and never off.
            GLint const modes[2] = {GL_MODULATE, state.m_Unit1EnvMode};
            for (int unit = 0; unit < 2; ++unit)
            {
                if (!s.m_CoordReplace[unit])
                {
                    ActiveUnit(unit);
                    gl.glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
                    s.m_CoordReplace[unit] = true;
                }
                if (s.m_EnvMode[unit] != modes[unit])
                {
                    ActiveUnit(unit);
                    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modes[unit]);
                    s.m_EnvMode[unit] = modes[unit];
                }
            }
        }

        Cap(GL_LIGHTING, state.m_Lighting, s.m_Lighting);
        Cap(GL_CULL_FACE, state.m_Culling, s.m_Culling);
        Cap(GL_DEPTH_TEST, state.m_DepthTest, s.m_DepthTest);

        // The engine's blend modes: depth writes, blending and its function, alpha test.
        int const mode = state.m_BlendMode;
        // Blend modes as applied here: 0 writes depth with no blending; 1 blends by source alpha
        // without depth writes; 2 writes depth with an alpha test above 0.5; 3 adds source to
        // destination without depth writes. Any other value turns off depth writes, blending and
        // the alpha test.
        DepthMask(mode == 0 || mode == 2);
        Cap(GL_BLEND, mode == 1 || mode == 3, s.m_Blend);
        if (mode == 1 || mode == 3)
        {
            GLenum const src = mode == 1 ? GL_SRC_ALPHA : GL_ONE;
            GLenum const dst = mode == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
            if (src != s.m_BlendSrc || dst != s.m_BlendDst)
            {
                gl.glBlendFunc(src, dst);
                s.m_BlendSrc = src;
                s.m_BlendDst = dst;
            }
        }
        Cap(GL_ALPHA_TEST, mode == 2, s.m_AlphaTest);
        // The alpha function never changes, so it is sent only the first time mode 2 is used.
        if (mode == 2 && !s.m_AlphaFuncSet)
        {
            gl.glAlphaFunc(GL_GREATER, 0.5f);
            s.m_AlphaFuncSet = true;
        }
    }
    // The current colour is set for every state, with or without a shader, whenever it differs
    // from the last colour sent.
    if (!s.m_ColorKnown || !Same(state.m_Color, s.m_Color))
    {
        gl.glColor4f(state.m_Color[0], state.m_Color[1], state.m_Color[2], state.m_Color[3]);
        std::copy(std::begin(state.m_Color), std::end(state.m_Color), s.m_Color);
        s.m_ColorKnown = true;
    }
}

// Brings one client array in line with the draw. It is disabled when the draw has none and enabled
// when needed. It then points either at a recorded buffer (offset 0, so the pointer stays null) or
// at the recording's own data with buffer 0 bound. All arrays are GL_FLOAT with stride 0.
void PlainRace::ClientArray(GLenum array, bool& enabled, Recording::Array const& source, int components,
                            int unit)
{
    PlainGL const& gl = m_GL;
    bool const present = source.IsPresent();
    if (!present && !enabled)
        return;
    // Texture coordinate arrays belong to a client unit, so the unit is chosen before the array is
    // enabled, disabled or pointed.
    if (array == GL_TEXTURE_COORD_ARRAY)
        ClientUnit(unit);
    if (!present)
    {
        gl.glDisableClientState(array);
        enabled = false;
        return;
    }
    if (!enabled)
    {
        gl.glEnableClientState(array);
        enabled = true;
    }
    GLvoid const* pointer = nullptr;
    if (source.m_Buffer >= 0)
        ArrayBuffer(m_Buffers[static_cast<std::size_t>(source.m_Buffer)]);
    else
    {
        ArrayBuffer(0);
        pointer = source.m_Data.data();
    }
    switch (array)
    {
    case GL_VERTEX_ARRAY:
        gl.glVertexPointer(components, GL_FLOAT, 0, pointer);
        break;
    case GL_NORMAL_ARRAY:
        gl.glNormalPointer(GL_FLOAT, 0, pointer);
        break;
    case GL_COLOR_ARRAY:
        gl.glColorPointer(components, GL_FLOAT, 0, pointer);
        break;
    default:
        gl.glTexCoordPointer(components, GL_FLOAT, 0, pointer);
        break;
    }
}

// Applies the draw's state, then multiplies its world matrix onto the pass's view inside a push
// and pop, so the next draw starts from the view again. Each array is set before the draw call.
void PlainRace::DrawOne(Recording::Draw const& draw)
{
    PlainGL const& gl = m_GL;
    Shadow& s = m_Shadow;
    ApplyState(draw.m_State);
    gl.glPushMatrix();
    gl.glMultMatrixx(draw.m_World);
    // Point sprites are on exactly for GL_POINTS draws, which use glDrawArrays on m_Count
    // vertices.
    Cap(GL_POINT_SPRITE_OES, draw.m_Mode == GL_POINTS, s.m_PointSprite);
    ClientArray(GL_TEXTURE_COORD_ARRAY, s.m_TexCoordArray[1], draw.m_TexCoords[1], 2, 1);
    ClientArray(GL_TEXTURE_COORD_ARRAY, s.m_TexCoordArray[0], draw.m_TexCoords[0], 2, 0);
    ClientArray(GL_COLOR_ARRAY, s.m_ColorArray, draw.m_Colors, 4, 0);
    ClientArray(GL_NORMAL_ARRAY, s.m_NormalArray, draw.m_Normals, 3, 0);
    ClientArray(GL_VERTEX_ARRAY, s.m_VertexArray, draw.m_Vertices, 3, 0);
    if (draw.m_Mode == GL_POINTS)
        gl.glDrawArrays(GL_POINTS, 0, draw.m_Count);
    else
    {
        // Indices are 16-bit. With a recorded index buffer bound, the pointer is an offset of 0;
        // otherwise buffer 0 is bound and m_Indices is read from client memory.
        GLuint const element =
            draw.m_IndexBuffer >= 0 ? m_Buffers[static_cast<std::size_t>(draw.m_IndexBuffer)] : 0;
        if (element != s.m_ElementBuffer)
        {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, element);
            s.m_ElementBuffer = element;
        }
        gl.glDrawElements(draw.m_Mode, draw.m_Count, GL_UNSIGNED_SHORT,
                          element ? nullptr : draw.m_Indices.data());
    }
    gl.glPopMatrix();
}
} // namespace FlowBench
