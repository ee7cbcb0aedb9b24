// flow-plain-quad: the plain GL ES 1.1 program that bench_FlowStart measures
// the game's start against. It opens the run folder's GL ES driver as the
// engine does, initialises EGL with the engine's request, uploads one 64 x 64
// texture, draws one textured, blended quad, presents it, writes "-" on the
// standard error stream (as the game's button recorder marks a presented
// frame) and ends. No engine code; run from the run folder.
#include <cstdio>
#include <vector>

#include "bench/Flow/PlainGL.h"

using FlowBench::PlainGL;

int main()
{
    PlainGL gl;
    if (!gl.Load())
        return 1;
    EGLDisplay const display = gl.eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !gl.eglInitialize(display, nullptr, nullptr))
        return 1;
    EGLint const attributes[] = {
        EGL_RED_SIZE,   5,  EGL_GREEN_SIZE,         6,    EGL_BLUE_SIZE,         5,    EGL_ALPHA_SIZE, 0,
        EGL_DEPTH_SIZE, 16, EGL_MAX_PBUFFER_HEIGHT, 1024, EGL_MAX_PBUFFER_WIDTH, 1024, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!gl.eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return 1;
    EGLContext const context = gl.eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    static char window[64];
    EGLSurface const surface =
        gl.eglCreateWindowSurface(display, config, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE)
        return 1;
    gl.eglMakeCurrent(display, surface, surface, context);

    // A checkerboard with alpha, blended over the cleared screen.
    std::vector<unsigned char> texels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            unsigned char* t = &texels[static_cast<std::size_t>((y * 64 + x) * 4)];
            bool const light = ((x / 8) + (y / 8)) % 2 == 0;
            t[0] = light ? 255 : 40;
            t[1] = light ? 200 : 40;
            t[2] = 60;
            t[3] = light ? 255 : 128;
        }
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    gl.glViewport(0, 0, 240, 320);
    gl.glClearColor(0.0f, 0.0f, 0.2f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glEnable(GL_TEXTURE_2D);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat const corners[] = {-0.8f, -0.8f, 0.8f, -0.8f, -0.8f, 0.8f, 0.8f, 0.8f};
    GLfloat const coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glVertexPointer(2, GL_FLOAT, 0, corners);
    gl.glTexCoordPointer(2, GL_FLOAT, 0, coords);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.eglSwapBuffers(display, surface);
    std::fputs("-\n", stderr);

    gl.glDeleteTextures(1, &texture);
    gl.eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    gl.eglDestroySurface(display, surface);
    gl.eglDestroyContext(display, context);
    gl.Unload();
    return 0;
}
