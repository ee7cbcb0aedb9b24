/*
 * Declares one struct whose fields are function pointers, one for each name in the entry-point
 * list, so callers write gl.glClear(...) with the exact signatures of the EGL and GL ES headers.
 * The list macro is expanded twice: once here to declare the fields, and once in Load to look each
 * one up by name. That keeps fields and lookups in step. Load must succeed before any field is
 * called. FindReadPixels belongs after eglInitialize, and Unload ends the struct's use of the
 * library.
 */
#pragma once
// The GL ES 1.1 and EGL entry points the plain race program calls, taken by
// name from the host driver in the run folder (./libopengles_lite.so), the
// very library and functions the engine's renderer calls: the comparison goes
// through the same driver and the same presentation path. No engine code.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

// An X-macro: each X(name) becomes a field in PlainGL and a dlsym lookup in Load, so adding a line
// here is all it takes to call another entry point. Every name must be declared by the included
// EGL or GL ES headers, because both expansions take the pointer type from decltype(&::name). A
// name the driver does not export makes Load print it and return false, and that field stays null.
#define FLOW_BENCH_GL_ENTRY_POINTS(X)                                                                        \
    X(eglGetDisplay)                                                                                         \
    X(eglInitialize)                                                                                         \
    X(eglChooseConfig)                                                                                       \
    X(eglCreateContext)                                                                                      \
    X(eglCreateWindowSurface)                                                                                \
    X(eglMakeCurrent)                                                                                        \
    X(eglDestroySurface)                                                                                     \
    X(eglDestroyContext)                                                                                     \
    X(eglSwapBuffers)                                                                                        \
    X(eglWaitGL)                                                                                             \
    X(glGetIntegerv)                                                                                         \
    X(glGetError)                                                                                            \
    X(glClearColor)                                                                                          \
    X(glClear)                                                                                               \
    X(glDepthMask)                                                                                           \
    X(glDepthFunc)                                                                                           \
    X(glCullFace)                                                                                            \
    X(glViewport)                                                                                            \
    X(glEnable)                                                                                              \
    X(glDisable)                                                                                             \
    X(glFlush)                                                                                               \
    X(glColor4f)                                                                                             \
    X(glMatrixMode)                                                                                          \
    X(glLoadMatrixx)                                                                                         \
    X(glLoadIdentity)                                                                                        \
    X(glPushMatrix)                                                                                          \
    X(glMultMatrixx)                                                                                         \
    X(glPopMatrix)                                                                                           \
    X(glLightModelfv)                                                                                        \
    X(glLightxv)                                                                                             \
    X(glLightfv)                                                                                             \
    X(glMaterialfv)                                                                                          \
    X(glMaterialx)                                                                                           \
    X(glBlendFunc)                                                                                           \
    X(glAlphaFunc)                                                                                           \
    X(glPointSize)                                                                                           \
    X(glPointParameterf)                                                                                     \
    X(glPointParameterfv)                                                                                    \
    X(glFogf)                                                                                                \
    X(glFogfv)                                                                                               \
    X(glPixelStorei)                                                                                         \
    X(glGenTextures)                                                                                         \
    X(glDeleteTextures)                                                                                      \
    X(glActiveTexture)                                                                                       \
    X(glBindTexture)                                                                                         \
    X(glTexParameteri)                                                                                       \
    X(glTexImage2D)                                                                                          \
    X(glTexEnvi)                                                                                             \
    X(glGenBuffers)                                                                                          \
    X(glDeleteBuffers)                                                                                       \
    X(glBindBuffer)                                                                                          \
    X(glBufferData)                                                                                          \
    X(glClientActiveTexture)                                                                                 \
    X(glEnableClientState)                                                                                   \
    X(glDisableClientState)                                                                                  \
    X(glVertexPointer)                                                                                       \
    X(glNormalPointer)                                                                                       \
    X(glColorPointer)                                                                                        \
    X(glTexCoordPointer)                                                                                     \
    X(glDrawElements)                                                                                        \
    X(glDrawArrays)

namespace FlowBench
{
// A plain aggregate with no constructor or destructor, so nothing is closed when it goes out of
// scope and its owner has to call Unload.
struct PlainGL
{
// Each field gets the exact pointer type of the header's declaration and is null until Load finds
// it. After a failed Load, the fields that stayed null must not be called.
#define FLOW_BENCH_GL_FIELD(name) decltype(&::name) name = nullptr;
    FLOW_BENCH_GL_ENTRY_POINTS(FLOW_BENCH_GL_FIELD)
#undef FLOW_BENCH_GL_FIELD

    // Mesa's own glReadPixels (the driver does not export it), for comparing
    // pictures outside the timed frames.
    decltype(&::glReadPixels) ReadPixels = nullptr;

    // Opens the driver and takes every entry point; false (with a line on the
    // standard error stream) when one is missing.
    bool Load();
    // Takes ReadPixels from the Mesa the driver loaded (after eglInitialize);
    // false when it is not there.
    bool FindReadPixels();
    // Closes the driver when it was opened and clears the handle, so a later Load opens it afresh.
    // The entry-point fields keep their values, so Load has to run again before any of them is
    // called.
    void Unload();

private:
    // The handle from dlopen. Null means the library is not open, which is what both Load's early
    // return and Unload's close test.
    void* m_Library = nullptr;
};
} // namespace FlowBench
