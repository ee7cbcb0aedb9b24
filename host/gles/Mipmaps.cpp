// GL_GENERATE_MIPMAP, kept by the driver. Mesa's llvmpipe makes each level
// below the first by drawing the level above into it, which compiles a shader
// for every texture format it meets: a tenth of a second or more each at
// start-up, before anything is on screen. The driver makes the same levels on
// the CPU instead, byte for byte: each texel is the rounded mean of the
// rounded means of its two source rows' pairs, which is what llvmpipe's
// bilinear blit halfway between four texels comes to (the tests hold the two
// against each other). Formats it does not make (packed types, sizes that are
// not powers of two, no pixels) are left to Mesa as before.
#include <map>
#include <vector>

#include "host/gles/Driver.h"

namespace HostGLES
{
namespace
{
constexpr int MaxUnits = 8;

// What a context's texture state needs to know here.
struct ContextState
{
    int m_ActiveUnit = 0;
    GLuint m_Bound[MaxUnits] = {};
    std::map<GLuint, bool> m_Generate; // texture name -> GL_GENERATE_MIPMAP
    GLint m_UnpackAlignment = 4;
};

std::map<EGLContext, ContextState> s_Contexts;
ContextState* s_Current = nullptr;

int Channels(GLenum format)
{
    switch (format)
    {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_LUMINANCE:
    case GL_ALPHA:
        return 1;
    default:
        return 0;
    }
}

bool IsPowerOfTwo(GLsizei n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

bool& GenerateFlag(ContextState& state)
{
    return state.m_Generate[state.m_Bound[state.m_ActiveUnit]];
}
} // namespace

std::vector<uint8_t> HalveTexels(const uint8_t* source, int width, int height, int channels, size_t rowStride)
{
    int const w = width > 1 ? width / 2 : 1;
    int const h = height > 1 ? height / 2 : 1;
    std::vector<uint8_t> level(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* row0 = source + size_t(height > 1 ? 2 * y : y) * rowStride;
        const uint8_t* row1 = source + size_t(height > 1 ? 2 * y + 1 : y) * rowStride;
        uint8_t* out = &level[size_t(y) * size_t(w) * size_t(channels)];
        for (int x = 0; x < w; ++x)
        {
            int const x0 = (width > 1 ? 2 * x : x) * channels;
            int const x1 = (width > 1 ? 2 * x + 1 : x) * channels;
            for (int c = 0; c < channels; ++c)
            {
                int const top = (row0[x0 + c] + row0[x1 + c] + 1) >> 1;
                int const bottom = (row1[x0 + c] + row1[x1 + c] + 1) >> 1;
                out[x * channels + c] = uint8_t((top + bottom + 1) >> 1);
            }
        }
    }
    return level;
}

void MipmapsMakeCurrent(EGLContext context)
{
    s_Current = context == EGL_NO_CONTEXT ? nullptr : &s_Contexts[context];
}

void MipmapsDestroyContext(EGLContext context)
{
    auto it = s_Contexts.find(context);
    if (it == s_Contexts.end())
        return;
    if (s_Current == &it->second)
        s_Current = nullptr;
    s_Contexts.erase(it);
}

void MipmapsActiveTexture(GLenum unit)
{
    if (s_Current && unit >= GL_TEXTURE0 && unit < GL_TEXTURE0 + MaxUnits)
        s_Current->m_ActiveUnit = int(unit - GL_TEXTURE0);
}

void MipmapsBindTexture(GLenum target, GLuint texture)
{
    if (s_Current && target == GL_TEXTURE_2D)
        s_Current->m_Bound[s_Current->m_ActiveUnit] = texture;
}

void MipmapsDeleteTextures(GLsizei n, const GLuint* textures)
{
    if (!s_Current || !textures)
        return;
    for (GLsizei i = 0; i < n; ++i)
    {
        s_Current->m_Generate.erase(textures[i]);
        // A deleted texture that is bound falls back to texture 0.
        for (GLuint& bound : s_Current->m_Bound)
            if (bound == textures[i])
                bound = 0;
    }
}

void MipmapsPixelStore(GLenum pname, GLint param)
{
    if (s_Current && pname == GL_UNPACK_ALIGNMENT && (param == 1 || param == 2 || param == 4 || param == 8))
        s_Current->m_UnpackAlignment = param;
}

bool MipmapsTexParameter(GLenum target, GLenum pname, GLint param)
{
    // Anything else, wrong values included, goes to Mesa, which answers it.
    if (!s_Current || target != GL_TEXTURE_2D || pname != GL_GENERATE_MIPMAP || (param != GL_TRUE && param != GL_FALSE))
        return false;
    GenerateFlag(*s_Current) = param == GL_TRUE;
    return true;
}

void MipmapsTexImage2D(const MesaApi& m, GLenum target, GLint level, GLint internalformat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
{
    bool const generate = s_Current && target == GL_TEXTURE_2D && level == 0 && GenerateFlag(*s_Current);
    if (!generate)
    {
        m.glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
        return;
    }
    int const channels = Channels(format);
    if (channels == 0 || GLenum(internalformat) != format || type != GL_UNSIGNED_BYTE || border != 0 || !pixels ||
        !IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > 4096 || height > 4096)
    {
        // Mesa makes these levels itself, as it would have.
        m.glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
        m.glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
        m.glTexParameteri(target, GL_GENERATE_MIPMAP, GL_FALSE);
        return;
    }
    m.glTexImage2D(target, 0, internalformat, width, height, 0, format, type, pixels);
    size_t const alignment = size_t(s_Current->m_UnpackAlignment);
    size_t stride = (size_t(width) * size_t(channels) + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> above;
    const uint8_t* source = static_cast<const uint8_t*>(pixels);
    m.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLint k = 1; width > 1 || height > 1; ++k)
    {
        std::vector<uint8_t> next = HalveTexels(source, width, height, channels, stride);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        m.glTexImage2D(target, k, internalformat, width, height, 0, format, type, next.data());
        above.swap(next);
        source = above.data();
        stride = size_t(width) * size_t(channels);
    }
    m.glPixelStorei(GL_UNPACK_ALIGNMENT, s_Current->m_UnpackAlignment);
}
} // namespace HostGLES
