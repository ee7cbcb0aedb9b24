/*
 * Declares the function pointers through which the renderer reaches EGL and GL ES 1.1, the marker
 * GL that is non-null while the driver is loaded, and the calls that load and unload it. One
 * X-macro list names the entry points. Expanding it with a one-argument macro yields one item per
 * name; here that is one pointer declaration per name inside namespace GLAPI. GLAPI_Init has to
 * succeed before any pointer is called. After GLAPI_Exit the pointers still hold their old values,
 * so callers test GL rather than a pointer before calling, as ShutdownGL, RenderWizGL::Exit and
 * the buffer deletion do.
 */
#pragma once
// Run-time binding of the OpenGL ES 1.1 / EGL driver "libopengles_lite.so".
// The engine links no graphics library: GLAPI_Init opens the driver and takes
// every entry point by name; the renderer calls the driver only through the
// pointers below. Nothing here knows which driver (console or PC) it loaded.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

// Every imported entry point, in import order. X(name) is expanded once per name.
#define VELMORA_GLAPI_ENTRY_POINTS(X)                                                                        \
    X(eglGetError)                                                                                           \
    X(eglGetConfigs)                                                                                         \
    X(eglChooseConfig)                                                                                       \
    X(eglCreatePbufferSurface)                                                                               \
    X(eglDestroySurface)                                                                                     \
    X(eglGetProcAddress)                                                                                     \
    X(eglGetDisplay)                                                                                         \
    X(eglInitialize)                                                                                         \
    X(eglTerminate)                                                                                          \
    X(eglCreateContext)                                                                                      \
    X(eglCreateWindowSurface)                                                                                \
    X(eglMakeCurrent)                                                                                        \
    X(eglDestroyContext)                                                                                     \
    X(eglSwapBuffers)                                                                                        \
    X(eglGetConfigAttrib)                                                                                    \
    X(eglWaitGL)                                                                                             \
    X(glGetError)                                                                                            \
    X(glGetString)                                                                                           \
    X(glGetIntegerv)                                                                                         \
    X(glClearColorx)                                                                                         \
    X(glClearColor)                                                                                          \
    X(glClearDepthx)                                                                                         \
    X(glClearDepthf)                                                                                         \
    X(glClear)                                                                                               \
    X(glDepthMask)                                                                                           \
    X(glColor4x)                                                                                             \
    X(glColor4f)                                                                                             \
    X(glMatrixMode)                                                                                          \
    X(glLoadMatrixx)                                                                                         \
    X(glPushMatrix)                                                                                          \
    X(glMultMatrixx)                                                                                         \
    X(glPopMatrix)                                                                                           \
    X(glLoadIdentity)                                                                                        \
    X(glLightModelxv)                                                                                        \
    X(glLightModelfv)                                                                                        \
    X(glLightxv)                                                                                             \
    X(glLightfv)                                                                                             \
    X(glEnable)                                                                                              \
    X(glDisable)                                                                                             \
    X(glFlush)                                                                                               \
    X(glCullFace)                                                                                            \
    X(glDepthFunc)                                                                                           \
    X(glViewport)                                                                                            \
    X(glMaterialxv)                                                                                          \
    X(glMaterialfv)                                                                                          \
    X(glMaterialx)                                                                                           \
    X(glMaterialf)                                                                                           \
    X(glBlendFunc)                                                                                           \
    X(glAlphaFuncx)                                                                                          \
    X(glAlphaFunc)                                                                                           \
    X(glPointSizePointerOES)                                                                                 \
    X(glPointSize)                                                                                           \
    X(glPointSizex)                                                                                          \
    X(glPointParameterf)                                                                                     \
    X(glPointParameterx)                                                                                     \
    X(glPointParameterfv)                                                                                    \
    X(glPointParameterxv)                                                                                    \
    X(glPixelStorei)                                                                                         \
    X(glTexParameteri)                                                                                       \
    X(glTexImage2D)                                                                                          \
    X(glGenTextures)                                                                                         \
    X(glDeleteTextures)                                                                                      \
    X(glTexParameteriv)                                                                                      \
    X(glActiveTexture)                                                                                       \
    X(glBindTexture)                                                                                         \
    X(glTexEnvi)                                                                                             \
    X(glTexEnvfv)                                                                                            \
    X(glTexEnvxv)                                                                                            \
    X(glClientActiveTexture)                                                                                 \
    X(glTexCoordPointer)                                                                                     \
    X(glColorPointer)                                                                                        \
    X(glNormalPointer)                                                                                       \
    X(glVertexPointer)                                                                                       \
    X(glDrawElements)                                                                                        \
    X(glEnableClientState)                                                                                   \
    X(glDisableClientState)                                                                                  \
    X(glDrawArrays)                                                                                          \
    X(glFogf)                                                                                                \
    X(glFogfv)                                                                                               \
    X(glFogx)                                                                                                \
    X(glFogxv)                                                                                               \
    X(glGenBuffers)                                                                                          \
    X(glBufferData)                                                                                          \
    X(glBindBuffer)                                                                                          \
    X(glDeleteBuffers)

// The point-size array entry point is an extension whose prototype glext.h
// only declares on request; declared here so that every pointer below can take
// its type from the prototype of the same name.
extern "C" GL_API void GL_APIENTRY glPointSizePointerOES(GLenum type, GLsizei stride, const void* pointer);

namespace Velmora
{
// One function pointer per entry point, named and typed like the entry point
// itself; null until GLAPI_Init has found it.
namespace GLAPI
{
// decltype(&::name) is the pointer type of the global prototype from the included headers, so each
// pointer matches its entry point's signature exactly. For glClear it is a pointer to a function
// taking a GLbitfield and returning void, with the GL_APIENTRY calling convention. A name without
// such a prototype fails to compile here, which is why the point-size array extension is declared
// above. extern only declares: each pointer has to be defined once in a source file for code that
// calls it to link.
#define VELMORA_GLAPI_DECLARE(name) extern decltype(&::name) name;
// Inside namespace GLAPI each pointer shares the name of the global prototype. GLAPI::glClear
// calls through the pointer, while an unqualified glClear outside the namespace names the
// prototype, which needs a definition at link time. Adding a name to the list declares its pointer
// here with no other edit in this header. Any other expansion of the same list walks the same
// names in the same order, so a name added once appears in each.
VELMORA_GLAPI_ENTRY_POINTS(VELMORA_GLAPI_DECLARE)
#undef VELMORA_GLAPI_DECLARE
} // namespace GLAPI

// Present while the driver is loaded; records which file was opened.
struct GLDriverMarker
{
    // The path of the driver file as it was opened; the renderer tests the marker's presence, not
    // this field.
    const char* m_Path;
};
// Null while no driver is loaded. RenderWizGL::Exit, ShutdownGL and the polygon buffers' Delete
// return early or skip their GL calls when it is null, because an unloaded driver's entry points
// must not be called even though the GLAPI pointers still hold addresses.
extern GLDriverMarker* GL;

// Loads the driver and imports every entry point: 1 on success, 0 after one
// error line. A second call while loaded returns 1 and opens nothing.
int GLAPI_Init();
// Unloads the driver. The pointers keep their values.
void GLAPI_Exit();
} // namespace Velmora
