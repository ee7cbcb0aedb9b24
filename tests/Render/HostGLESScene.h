#pragma once
// A test picture drawn through the engine's GL binding the way the renderer
// draws: EGL set up with the renderer's config, a projection pre-rotated by 90
// degrees about Z, fixed-point matrices. The shapes are asymmetric, so any
// wrong turn or mirror of the presented picture shows.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Velmora/Render/Wiz/GLAPI.h"

namespace HostGLESScene
{
using namespace Velmora;

struct Colour
{
    uint8_t r, g, b;
};

// Shapes in the landscape picture's own coordinates: x right 0..320, y up 0..240.
struct Rect
{
    float x0, y0, x1, y1;
    Colour colour;
};
struct Triangle
{
    float x[3], y[3];
    Colour colour;
};

const Colour Background = {0, 0, 128};
const Colour White = {255, 255, 255};
const Colour Red = {255, 0, 0};
const Colour Green = {0, 255, 0};

// An "F" at the top left (reads left to right: bars point right, no bar at its
// foot), a green block at the bottom left and an arrow at the bottom right
// pointing right.
const Rect Rects[] = {
    {20, 140, 36, 220, White}, // the F's stem
    {20, 204, 80, 220, White}, // its top bar
    {20, 172, 62, 186, White}, // its middle bar
    {20, 20, 50, 50, Green},   // block
    {200, 50, 270, 66, Red},   // the arrow's shaft
};
const Triangle Triangles[] = {
    {{270, 300, 270}, {30, 58, 86}, Red}, // the arrow's head, pointing right
};

inline GLfixed ToFixed(float value)
{
    return GLfixed(std::lround(value * 65536.0f));
}

// Row-vector product A x B of two 4 x 4 matrices stored row by row (index 4i + j).
inline void Multiply(const GLfixed* a, const GLfixed* b, GLfixed* out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += int64_t(a[4 * i + k]) * b[4 * k + j];
            out[4 * i + j] = GLfixed(sum >> 16);
        }
}

// The renderer's projection: rotation about Z by 90 degrees (m0 = c, m1 = s,
// m4 = -s, m5 = c) times an orthographic projection of the portrait surface.
inline void LoadRotatedProjection()
{
    const GLfixed one = 65536;
    const GLfixed rotation[16] = {0, one, 0, 0, -one, 0, 0, 0, 0, 0, one, 0, 0, 0, 0, one};
    // Portrait volume: x -120..120, y -160..160, z -1..1.
    GLfixed ortho[16] = {};
    ortho[0] = ToFixed(2.0f / 240.0f);
    ortho[5] = ToFixed(2.0f / 320.0f);
    ortho[10] = -one;
    ortho[15] = one;
    GLfixed projection[16];
    Multiply(rotation, ortho, projection);
    GLAPI::glMatrixMode(GL_PROJECTION);
    GLAPI::glLoadMatrixx(projection);
    GLAPI::glMatrixMode(GL_MODELVIEW);
    // The view centres the landscape picture on the axis.
    const GLfixed view[16] = {one, 0, 0, 0, 0, one, 0, 0, 0, 0, one, 0, ToFixed(-160), ToFixed(-120), 0, one};
    GLAPI::glLoadMatrixx(view);
}

inline void DrawTriangles(const std::vector<GLfloat>& xy, Colour colour)
{
    GLAPI::glColor4f(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    GLAPI::glVertexPointer(2, GL_FLOAT, 0, xy.data());
    GLAPI::glDrawArrays(GL_TRIANGLES, 0, GLsizei(xy.size() / 2));
}

inline void Clear(Colour colour)
{
    GLAPI::glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    GLAPI::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

inline void DrawPicture()
{
    Clear(Background);
    LoadRotatedProjection();
    GLAPI::glDisable(GL_DEPTH_TEST);
    GLAPI::glEnableClientState(GL_VERTEX_ARRAY);
    for (Rect const& r : Rects)
        DrawTriangles({r.x0, r.y0, r.x1, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, r.x0, r.y1}, r.colour);
    for (Triangle const& t : Triangles)
        DrawTriangles({t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]}, t.colour);
    GLAPI::glDisableClientState(GL_VERTEX_ARRAY);
}

// Signed distance of a point from the shape's outline: > 0 inside.
inline float Inside(Rect const& r, float x, float y)
{
    return std::min(std::min(x - r.x0, r.x1 - x), std::min(y - r.y0, r.y1 - y));
}

inline float Inside(Triangle const& t, float x, float y)
{
    float inside = 1e9f;
    for (int i = 0; i < 3; ++i)
    {
        int j = (i + 1) % 3;
        float ex = t.x[j] - t.x[i], ey = t.y[j] - t.y[i];
        // Counter-clockwise edges have the inside on their left.
        float d = (ex * (y - t.y[i]) - ey * (x - t.x[i])) / std::sqrt(ex * ex + ey * ey);
        inside = std::min(inside, d);
    }
    return inside;
}

// The colour a player sees at a picture pixel (column, row from the top), or
// false when the pixel lies too near an outline to be sure.
inline bool Expected(int column, int row, Colour& colour)
{
    const float margin = 1.5f;
    float x = float(column) + 0.5f;
    float y = float(239 - row) + 0.5f;
    colour = Background;
    for (Rect const& r : Rects)
    {
        float d = Inside(r, x, y);
        if (std::fabs(d) < margin)
            return false;
        if (d > 0)
            colour = r.colour;
    }
    for (Triangle const& t : Triangles)
    {
        float d = Inside(t, x, y);
        if (std::fabs(d) < margin)
            return false;
        if (d > 0)
            colour = t.colour;
    }
    return true;
}

// The renderer's EGL set-up.
struct Context
{
    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLConfig m_Config = nullptr;
    EGLContext m_Context = EGL_NO_CONTEXT;
    EGLSurface m_Surface = EGL_NO_SURFACE;
    std::vector<char> m_Window = std::vector<char>(16384);

    // Returns the surface (EGL_NO_SURFACE when the driver refused it).
    EGLSurface Open()
    {
        m_Display = GLAPI::eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EXPECT_NE(m_Display, EGL_NO_DISPLAY);
        GLAPI::eglInitialize(m_Display, nullptr, nullptr);
        const EGLint attribs[] = {EGL_RED_SIZE,           5,    EGL_GREEN_SIZE,        6,    EGL_BLUE_SIZE, 5,
                                  EGL_ALPHA_SIZE,         0,    EGL_DEPTH_SIZE,        16, //
                                  EGL_MAX_PBUFFER_HEIGHT, 1024, EGL_MAX_PBUFFER_WIDTH, 1024, EGL_NONE};
        EGLint count = 0;
        EXPECT_TRUE(GLAPI::eglChooseConfig(m_Display, attribs, &m_Config, 1, &count));
        EXPECT_EQ(count, 1);
        m_Context = GLAPI::eglCreateContext(m_Display, m_Config, EGL_NO_CONTEXT, nullptr);
        EXPECT_NE(m_Context, EGL_NO_CONTEXT);
        m_Surface = GLAPI::eglCreateWindowSurface(
            m_Display, m_Config, reinterpret_cast<EGLNativeWindowType>(m_Window.data()), nullptr);
        if (m_Surface == EGL_NO_SURFACE)
            return m_Surface;
        GLAPI::eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context);
        GLAPI::glViewport(0, 0, 240, 320);
        return m_Surface;
    }

    void Swap()
    {
        GLAPI::glFlush();
        GLAPI::eglWaitGL();
        GLAPI::eglSwapBuffers(m_Display, m_Surface);
    }

    void Close()
    {
        if (m_Display == EGL_NO_DISPLAY)
            return;
        GLAPI::eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_Surface != EGL_NO_SURFACE)
            GLAPI::eglDestroySurface(m_Display, m_Surface);
        if (m_Context != EGL_NO_CONTEXT)
            GLAPI::eglDestroyContext(m_Display, m_Context);
        GLAPI::eglTerminate(m_Display);
        m_Display = EGL_NO_DISPLAY;
    }
};
// A saved picture, read back as RGB.
struct Image
{
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_RGB;
    const uint8_t* At(int x, int y) const { return &m_RGB[(size_t(y) * m_Width + x) * 3]; }
};

inline bool ReadPNG(const std::filesystem::path& path, Image& image)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.m_Width = int(png.width);
    image.m_Height = int(png.height);
    image.m_RGB.resize(PNG_IMAGE_SIZE(png));
    bool ok = png_image_finish_read(&png, nullptr, image.m_RGB.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}
} // namespace HostGLESScene
