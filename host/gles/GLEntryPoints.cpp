// The GL entry points: each writes its trace line and calls Mesa's function.
#include "host/gles/Driver.h"

using namespace HostGLES;

// Expands to an unbraced `if (TraceFile()) TraceLine`, so the whole chained call after it,
// argument reads included, is evaluated only while TraceFile() is true. Array contents are read
// for the trace only when tracing is on. An `else` written after a use would bind to this hidden
// `if`.
#define HOST_GLES_TRACE                                                                                      \
    if (TraceFile())                                                                                         \
    TraceLine
// Declares the local `m` from Mesa() and returns `value` when it is null; pass nothing for void
// functions. Mesa() opens libEGL and libGLESv1_CM once, through call_once, and yields null for the
// rest of the process if either library or any symbol is missing. Use this macro once per
// function, before the first use of `m`.
#define HOST_GLES_MESA_OR(value)                                                                             \
    const MesaApi* m = Mesa();                                                                               \
    if (!m)                                                                                                  \
    return value

// Query functions such as this one check Mesa first and trace after the call, so the trace line
// can show what Mesa returned. When Mesa is absent they trace nothing.
GL_API GLenum GL_APIENTRY glGetError()
{
    // With no Mesa, the caller gets GL_INVALID_OPERATION, which is never a value produced by a
    // missing driver.
    HOST_GLES_MESA_OR(GL_INVALID_OPERATION);
    GLenum error = m->glGetError();
    HOST_GLES_TRACE("glGetError").EndResultHex(error);
    return error;
}

GL_API const GLubyte* GL_APIENTRY glGetString(GLenum name)
{
    // With no Mesa the caller gets null, the same value glGetString gives for an unknown name.
    HOST_GLES_MESA_OR(nullptr);
    const GLubyte* text = m->glGetString(name);
    HOST_GLES_TRACE("glGetString").Enum(name).EndResultString(reinterpret_cast<const char*>(text));
    return text;
}

GL_API void GL_APIENTRY glGetIntegerv(GLenum pname, GLint* data)
{
    HOST_GLES_MESA_OR();
    // Mesa fills `data`, so the trace has to come afterwards. If Mesa is missing, `data` is left
    // untouched.
    m->glGetIntegerv(pname, data);
    // IntegerQueryCount(pname) decides how many GLints are read back from `data` for the trace. A
    // wrong count here would read past what Mesa wrote.
    HOST_GLES_TRACE("glGetIntegerv").Enum(pname).Ints(data, IntegerQueryCount(pname)).End();
}

GL_API void GL_APIENTRY glClearColorx(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha)
{
    // Setters trace before the Mesa check, so a call is logged even when Mesa failed to load and
    // the call goes nowhere.
    HOST_GLES_TRACE("glClearColorx").Fixed(red).Fixed(green).Fixed(blue).Fixed(alpha).End();
    HOST_GLES_MESA_OR();
    m->glClearColorx(red, green, blue, alpha);
}

GL_API void GL_APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    HOST_GLES_TRACE("glClearColor").Float(red).Float(green).Float(blue).Float(alpha).End();
    HOST_GLES_MESA_OR();
    m->glClearColor(red, green, blue, alpha);
}

GL_API void GL_APIENTRY glClearDepthx(GLfixed depth)
{
    HOST_GLES_TRACE("glClearDepthx").Fixed(depth).End();
    HOST_GLES_MESA_OR();
    m->glClearDepthx(depth);
}

GL_API void GL_APIENTRY glClearDepthf(GLfloat depth)
{
    HOST_GLES_TRACE("glClearDepthf").Float(depth).End();
    HOST_GLES_MESA_OR();
    m->glClearDepthf(depth);
}

GL_API void GL_APIENTRY glClear(GLbitfield mask)
{
    HOST_GLES_TRACE("glClear").Enum(mask).End();
    HOST_GLES_MESA_OR();
    // Clears and the two draw calls are still traced and still need Mesa, but they reach Mesa only
    // while DrawsFrames() is true. All state setters are forwarded regardless, so GL state stays
    // the same whether or not frames are drawn.
    if (!GetPresenter().DrawsFrames())
        return;
    m->glClear(mask);
}

GL_API void GL_APIENTRY glDepthMask(GLboolean flag)
{
    HOST_GLES_TRACE("glDepthMask").Bool(flag).End();
    HOST_GLES_MESA_OR();
    m->glDepthMask(flag);
}

GL_API void GL_APIENTRY glColor4x(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha)
{
    HOST_GLES_TRACE("glColor4x").Fixed(red).Fixed(green).Fixed(blue).Fixed(alpha).End();
    HOST_GLES_MESA_OR();
    m->glColor4x(red, green, blue, alpha);
}

GL_API void GL_APIENTRY glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    HOST_GLES_TRACE("glColor4f").Float(red).Float(green).Float(blue).Float(alpha).End();
    HOST_GLES_MESA_OR();
    m->glColor4f(red, green, blue, alpha);
}

GL_API void GL_APIENTRY glMatrixMode(GLenum mode)
{
    HOST_GLES_TRACE("glMatrixMode").Enum(mode).End();
    HOST_GLES_MESA_OR();
    m->glMatrixMode(mode);
}

GL_API void GL_APIENTRY glLoadMatrixx(const GLfixed* matrix)
{
    // A GL matrix is 4x4, so the trace reads exactly 16 GLfixed values from `matrix`.
    HOST_GLES_TRACE("glLoadMatrixx").Fixeds(matrix, 16).End();
    HOST_GLES_MESA_OR();
    m->glLoadMatrixx(matrix);
}

GL_API void GL_APIENTRY glPushMatrix()
{
    HOST_GLES_TRACE("glPushMatrix").End();
    HOST_GLES_MESA_OR();
    m->glPushMatrix();
}

GL_API void GL_APIENTRY glMultMatrixx(const GLfixed* matrix)
{
    HOST_GLES_TRACE("glMultMatrixx").Fixeds(matrix, 16).End();
    HOST_GLES_MESA_OR();
    m->glMultMatrixx(matrix);
}

GL_API void GL_APIENTRY glPopMatrix()
{
    HOST_GLES_TRACE("glPopMatrix").End();
    HOST_GLES_MESA_OR();
    m->glPopMatrix();
}

GL_API void GL_APIENTRY glLoadIdentity()
{
    HOST_GLES_TRACE("glLoadIdentity").End();
    HOST_GLES_MESA_OR();
    m->glLoadIdentity();
}

GL_API void GL_APIENTRY glLightModelxv(GLenum pname, const GLfixed* param)
{
    // The fixed and float forms share LightModelParamCount, so both trace the same number of
    // values for a given pname.
    HOST_GLES_TRACE("glLightModelxv").Enum(pname).Fixeds(param, LightModelParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glLightModelxv(pname, param);
}

GL_API void GL_APIENTRY glLightModelfv(GLenum pname, const GLfloat* params)
{
    HOST_GLES_TRACE("glLightModelfv").Enum(pname).Floats(params, LightModelParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glLightModelfv(pname, params);
}

GL_API void GL_APIENTRY glLightxv(GLenum light, GLenum pname, const GLfixed* params)
{
    // The count depends only on pname: `light` selects which light is changed, not how many values
    // are passed.
    HOST_GLES_TRACE("glLightxv").Enum(light).Enum(pname).Fixeds(params, LightParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glLightxv(light, pname, params);
}

GL_API void GL_APIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    HOST_GLES_TRACE("glLightfv").Enum(light).Enum(pname).Floats(params, LightParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glLightfv(light, pname, params);
}

GL_API void GL_APIENTRY glEnable(GLenum cap)
{
    HOST_GLES_TRACE("glEnable").Enum(cap).End();
    HOST_GLES_MESA_OR();
    m->glEnable(cap);
}

GL_API void GL_APIENTRY glDisable(GLenum cap)
{
    HOST_GLES_TRACE("glDisable").Enum(cap).End();
    HOST_GLES_MESA_OR();
    m->glDisable(cap);
}

GL_API void GL_APIENTRY glFlush()
{
    HOST_GLES_TRACE("glFlush").End();
    HOST_GLES_MESA_OR();
    m->glFlush();
}

GL_API void GL_APIENTRY glCullFace(GLenum mode)
{
    HOST_GLES_TRACE("glCullFace").Enum(mode).End();
    HOST_GLES_MESA_OR();
    m->glCullFace(mode);
}

GL_API void GL_APIENTRY glDepthFunc(GLenum func)
{
    HOST_GLES_TRACE("glDepthFunc").Enum(func).End();
    HOST_GLES_MESA_OR();
    m->glDepthFunc(func);
}

GL_API void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    HOST_GLES_TRACE("glViewport").Int(x).Int(y).Int(width).Int(height).End();
    HOST_GLES_MESA_OR();
    m->glViewport(x, y, width, height);
}

GL_API void GL_APIENTRY glMaterialxv(GLenum face, GLenum pname, const GLfixed* param)
{
    // Both array forms of material take their trace length from MaterialParamCount(pname). The
    // scalar forms below trace a single value.
    HOST_GLES_TRACE("glMaterialxv").Enum(face).Enum(pname).Fixeds(param, MaterialParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glMaterialxv(face, pname, param);
}

GL_API void GL_APIENTRY glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    HOST_GLES_TRACE("glMaterialfv").Enum(face).Enum(pname).Floats(params, MaterialParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glMaterialfv(face, pname, params);
}

GL_API void GL_APIENTRY glMaterialx(GLenum face, GLenum pname, GLfixed param)
{
    HOST_GLES_TRACE("glMaterialx").Enum(face).Enum(pname).Fixed(param).End();
    HOST_GLES_MESA_OR();
    m->glMaterialx(face, pname, param);
}

GL_API void GL_APIENTRY glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    HOST_GLES_TRACE("glMaterialf").Enum(face).Enum(pname).Float(param).End();
    HOST_GLES_MESA_OR();
    m->glMaterialf(face, pname, param);
}

GL_API void GL_APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    HOST_GLES_TRACE("glBlendFunc").Enum(sfactor).Enum(dfactor).End();
    HOST_GLES_MESA_OR();
    m->glBlendFunc(sfactor, dfactor);
}

GL_API void GL_APIENTRY glAlphaFuncx(GLenum func, GLfixed ref)
{
    HOST_GLES_TRACE("glAlphaFuncx").Enum(func).Fixed(ref).End();
    HOST_GLES_MESA_OR();
    m->glAlphaFuncx(func, ref);
}

GL_API void GL_APIENTRY glAlphaFunc(GLenum func, GLfloat ref)
{
    HOST_GLES_TRACE("glAlphaFunc").Enum(func).Float(ref).End();
    HOST_GLES_MESA_OR();
    m->glAlphaFunc(func, ref);
}

GL_API void GL_APIENTRY glPointSizePointerOES(GLenum type, GLsizei stride, const void* pointer)
{
    // Only the address is traced here; the per-vertex sizes are read later by a draw call, not
    // now.
    HOST_GLES_TRACE("glPointSizePointerOES").Enum(type).Int(stride).Pointer(pointer).End();
    HOST_GLES_MESA_OR();
    m->glPointSizePointerOES(type, stride, pointer);
}

GL_API void GL_APIENTRY glPointSize(GLfloat size)
{
    HOST_GLES_TRACE("glPointSize").Float(size).End();
    HOST_GLES_MESA_OR();
    m->glPointSize(size);
}

GL_API void GL_APIENTRY glPointSizex(GLfixed size)
{
    HOST_GLES_TRACE("glPointSizex").Fixed(size).End();
    HOST_GLES_MESA_OR();
    m->glPointSizex(size);
}

GL_API void GL_APIENTRY glPointParameterf(GLenum pname, GLfloat param)
{
    HOST_GLES_TRACE("glPointParameterf").Enum(pname).Float(param).End();
    HOST_GLES_MESA_OR();
    m->glPointParameterf(pname, param);
}

GL_API void GL_APIENTRY glPointParameterx(GLenum pname, GLfixed param)
{
    HOST_GLES_TRACE("glPointParameterx").Enum(pname).Fixed(param).End();
    HOST_GLES_MESA_OR();
    m->glPointParameterx(pname, param);
}

GL_API void GL_APIENTRY glPointParameterfv(GLenum pname, const GLfloat* params)
{
    // PointParameterCount(pname) decides how many values are traced. The scalar
    // glPointParameterf/x forms need no count.
    HOST_GLES_TRACE("glPointParameterfv").Enum(pname).Floats(params, PointParameterCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glPointParameterfv(pname, params);
}

GL_API void GL_APIENTRY glPointParameterxv(GLenum pname, const GLfixed* params)
{
    HOST_GLES_TRACE("glPointParameterxv").Enum(pname).Fixeds(params, PointParameterCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glPointParameterxv(pname, params);
}

GL_API void GL_APIENTRY glPixelStorei(GLenum pname, GLint param)
{
    HOST_GLES_TRACE("glPixelStorei").Enum(pname).Int(param).End();
    HOST_GLES_MESA_OR();
    // Any GL_UNPACK_ALIGNMENT of 1, 2, 4 or 8 is recorded for the current context before Mesa sees
    // it. Mesa still receives every value, including invalid ones it must reject. The recorded
    // value sets the row stride of level-0 pixels when levels are made on the CPU: a 3-texel RGB
    // row is 9 bytes, and with alignment 4 it becomes 12.
    MipmapsPixelStore(pname, param);
    m->glPixelStorei(pname, param);
}

GL_API void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    HOST_GLES_TRACE("glTexParameteri").Enum(target).Enum(pname).Int(param).End();
    HOST_GLES_MESA_OR();
    // MipmapsTexParameter takes the call only for GL_TEXTURE_2D, GL_GENERATE_MIPMAP and
    // GL_TRUE/GL_FALSE, and only while a context is current. It stores the flag against the
    // texture bound to the active unit and returns true, so Mesa never sees it. Every other case
    // returns false and is forwarded.
    if (!MipmapsTexParameter(target, pname, param))
        m->glTexParameteri(target, pname, param);
}

GL_API void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                     GLsizei height, GLint border, GLenum format, GLenum type,
                                     const void* pixels)
{
    HOST_GLES_TRACE("glTexImage2D")
        .Enum(target)
        .Int(level)
        .Enum(GLenum(internalformat))
        .Int(width)
        .Int(height)
        .Int(border)
        .Enum(format)
        .Enum(type)
        .Pointer(pixels)
        .End();
    HOST_GLES_MESA_OR();
    // MipmapsTexImage2D makes the whole upload and may pass nothing straight through. Without the
    // flag it forwards the call as is. For formats it does not handle, it switches Mesa's
    // GL_GENERATE_MIPMAP on for this one upload and off again. Otherwise it uploads level 0, then
    // halved levels with unpack alignment 1 until 1x1, then restores the recorded alignment. An
    // 8x2 RGBA image gets levels 4x1, 2x1 and 1x1.
    MipmapsTexImage2D(*m, target, level, internalformat, width, height, border, format, type, pixels);
}

GL_API void GL_APIENTRY glGenTextures(GLsizei n, GLuint* textures)
{
    HOST_GLES_MESA_OR();
    m->glGenTextures(n, textures);
    // Traced after the call, so the names Mesa generated appear in the trace; `n` entries are read
    // from `textures`.
    HOST_GLES_TRACE("glGenTextures").Int(n).Uints(textures, n).End();
}

GL_API void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures)
{
    HOST_GLES_TRACE("glDeleteTextures").Int(n).Uints(textures, n).End();
    HOST_GLES_MESA_OR();
    // Runs before Mesa deletes: each name's mipmap flag is dropped, and any unit still bound to it
    // falls back to 0, as GL does. A reused name therefore starts with the flag off. A null array
    // skips the tracking but is still forwarded.
    MipmapsDeleteTextures(n, textures);
    m->glDeleteTextures(n, textures);
}

GL_API void GL_APIENTRY glTexParameteriv(GLenum target, GLenum pname, const GLint* params)
{
    // TexParameterCount(pname) sets how many GLints the trace reads from params.
    HOST_GLES_TRACE("glTexParameteriv").Enum(target).Enum(pname).Ints(params, TexParameterCount(pname)).End();
    HOST_GLES_MESA_OR();
    // A null params is forwarded untouched so Mesa reports it. Otherwise only params[0] is
    // checked, by the same rule as glTexParameteri.
    if (!params || !MipmapsTexParameter(target, pname, params[0]))
        m->glTexParameteriv(target, pname, params);
}

GL_API void GL_APIENTRY glActiveTexture(GLenum texture)
{
    HOST_GLES_TRACE("glActiveTexture").Enum(texture).End();
    HOST_GLES_MESA_OR();
    // Units outside GL_TEXTURE0 to GL_TEXTURE0+7 leave the tracked active unit unchanged and are
    // still forwarded to Mesa.
    MipmapsActiveTexture(texture);
    m->glActiveTexture(texture);
}

GL_API void GL_APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    HOST_GLES_TRACE("glBindTexture").Enum(target).Uint(texture).End();
    HOST_GLES_MESA_OR();
    // Only GL_TEXTURE_2D bindings are recorded, into the tracked active unit. A later
    // GL_GENERATE_MIPMAP or glTexImage2D finds its flag through this name.
    MipmapsBindTexture(target, texture);
    m->glBindTexture(target, texture);
}

GL_API void GL_APIENTRY glTexEnvi(GLenum target, GLenum pname, GLint param)
{
    HOST_GLES_TRACE("glTexEnvi").Enum(target).Enum(pname).Int(param).End();
    HOST_GLES_MESA_OR();
    m->glTexEnvi(target, pname, param);
}

GL_API void GL_APIENTRY glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params)
{
    HOST_GLES_TRACE("glTexEnvfv").Enum(target).Enum(pname).Floats(params, TexEnvParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glTexEnvfv(target, pname, params);
}

GL_API void GL_APIENTRY glTexEnvxv(GLenum target, GLenum pname, const GLfixed* params)
{
    HOST_GLES_TRACE("glTexEnvxv").Enum(target).Enum(pname).Fixeds(params, TexEnvParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glTexEnvxv(target, pname, params);
}

GL_API void GL_APIENTRY glClientActiveTexture(GLenum texture)
{
    HOST_GLES_TRACE("glClientActiveTexture").Enum(texture).End();
    HOST_GLES_MESA_OR();
    // The client active unit selects which texture coordinate array is set. It is not tracked,
    // because texture binding uses the unit from glActiveTexture.
    m->glClientActiveTexture(texture);
}

GL_API void GL_APIENTRY glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    HOST_GLES_TRACE("glTexCoordPointer").Int(size).Enum(type).Int(stride).Pointer(pointer).End();
    HOST_GLES_MESA_OR();
    m->glTexCoordPointer(size, type, stride, pointer);
}

GL_API void GL_APIENTRY glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    HOST_GLES_TRACE("glColorPointer").Int(size).Enum(type).Int(stride).Pointer(pointer).End();
    HOST_GLES_MESA_OR();
    m->glColorPointer(size, type, stride, pointer);
}

GL_API void GL_APIENTRY glNormalPointer(GLenum type, GLsizei stride, const void* pointer)
{
    HOST_GLES_TRACE("glNormalPointer").Enum(type).Int(stride).Pointer(pointer).End();
    HOST_GLES_MESA_OR();
    m->glNormalPointer(type, stride, pointer);
}

GL_API void GL_APIENTRY glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    HOST_GLES_TRACE("glVertexPointer").Int(size).Enum(type).Int(stride).Pointer(pointer).End();
    HOST_GLES_MESA_OR();
    m->glVertexPointer(size, type, stride, pointer);
}

GL_API void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // Indices are traced as an address only; their contents are not read here.
    HOST_GLES_TRACE("glDrawElements").Enum(mode).Int(count).Enum(type).Pointer(indices).End();
    HOST_GLES_MESA_OR();
    if (!GetPresenter().DrawsFrames())
        return;
    m->glDrawElements(mode, count, type, indices);
}

GL_API void GL_APIENTRY glEnableClientState(GLenum array)
{
    HOST_GLES_TRACE("glEnableClientState").Enum(array).End();
    HOST_GLES_MESA_OR();
    m->glEnableClientState(array);
}

GL_API void GL_APIENTRY glDisableClientState(GLenum array)
{
    HOST_GLES_TRACE("glDisableClientState").Enum(array).End();
    HOST_GLES_MESA_OR();
    m->glDisableClientState(array);
}

GL_API void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    HOST_GLES_TRACE("glDrawArrays").Enum(mode).Int(first).Int(count).End();
    HOST_GLES_MESA_OR();
    if (!GetPresenter().DrawsFrames())
        return;
    m->glDrawArrays(mode, first, count);
}

GL_API void GL_APIENTRY glFogf(GLenum pname, GLfloat param)
{
    HOST_GLES_TRACE("glFogf").Enum(pname).Float(param).End();
    HOST_GLES_MESA_OR();
    m->glFogf(pname, param);
}

GL_API void GL_APIENTRY glFogfv(GLenum pname, const GLfloat* params)
{
    HOST_GLES_TRACE("glFogfv").Enum(pname).Floats(params, FogParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glFogfv(pname, params);
}

GL_API void GL_APIENTRY glFogx(GLenum pname, GLfixed param)
{
    HOST_GLES_TRACE("glFogx").Enum(pname).Fixed(param).End();
    HOST_GLES_MESA_OR();
    m->glFogx(pname, param);
}

GL_API void GL_APIENTRY glFogxv(GLenum pname, const GLfixed* param)
{
    HOST_GLES_TRACE("glFogxv").Enum(pname).Fixeds(param, FogParamCount(pname)).End();
    HOST_GLES_MESA_OR();
    m->glFogxv(pname, param);
}

GL_API void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers)
{
    HOST_GLES_MESA_OR();
    m->glGenBuffers(n, buffers);
    // As with textures, buffer names are traced only after Mesa has generated them.
    HOST_GLES_TRACE("glGenBuffers").Int(n).Uints(buffers, n).End();
}

GL_API void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    // Only the address of `data` is traced, not its `size` bytes.
    HOST_GLES_TRACE("glBufferData").Enum(target).Int(size).Pointer(data).Enum(usage).End();
    HOST_GLES_MESA_OR();
    m->glBufferData(target, size, data, usage);
}

GL_API void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer)
{
    HOST_GLES_TRACE("glBindBuffer").Enum(target).Uint(buffer).End();
    HOST_GLES_MESA_OR();
    m->glBindBuffer(target, buffer);
}

GL_API void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers)
{
    // Buffers carry no mipmap state, so deletion goes straight to Mesa after the trace.
    HOST_GLES_TRACE("glDeleteBuffers").Int(n).Uints(buffers, n).End();
    HOST_GLES_MESA_OR();
    m->glDeleteBuffers(n, buffers);
}
