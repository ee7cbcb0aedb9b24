/*
 * Builds one text line per traced GL or EGL call and writes it to the file named by the trace
 * variable. A TraceLine starts with the function name and "(", each argument method appends one
 * value after a separator, and one End method closes the line and writes it. The count helpers
 * tell callers how many values a vector argument carries. The file is opened when the driver loads
 * and closed when it unloads; with no file, lines are still built but never written.
 */
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host/gles/Driver.h"

namespace HostGLES
{
namespace
{
// Opened when the driver is loaded, closed when it is unloaded.
struct TraceFileHolder
{
    FILE* m_File = nullptr;
    // A file that cannot be opened is logged and leaves m_File null, which turns tracing off.
    TraceFileHolder()
    {
        const char* path = std::getenv("VELMORA_GL_TRACE");
        if (!path || !*path)
            return;
        m_File = std::fopen(path, "w");
        if (!m_File)
            Log("[E] ", "VELMORA_GL_TRACE: cannot write %s: %s", path, std::strerror(errno));
    }
    ~TraceFileHolder()
    {
        if (m_File)
            std::fclose(m_File);
    }
};
TraceFileHolder s_Trace;

void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the full length even when it truncates, so the append is capped at 63 bytes. A
// negative result (an encoding error) appends nothing.
void AppendFormat(std::string& text, const char* format, ...)
{
    char buffer[64];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n > 0)
        text.append(buffer, std::min<size_t>(size_t(n), sizeof(buffer) - 1));
}

// The shortest of the usual forms that reads back as the same float.
void AppendFloat(std::string& text, float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", double(value));
    // %g keeps 6 significant digits. 0.1f prints "0.1", which reads back as the same float.
    // 1.0000001f prints "1", which reads back as 1.0f, so it is printed again with 9 digits as
    // "1.00000012". Nine digits are enough for any finite float. NaN never compares equal, so it
    // always takes the second form.
    if (std::strtof(buffer, nullptr) != value)
        std::snprintf(buffer, sizeof(buffer), "%.9g", double(value));
    text += buffer;
}

// Vector arguments are listed in full up to this many values.
constexpr int MaxListed = 64;
} // namespace

FILE* TraceFile()
{
    return s_Trace.m_File;
}

TraceLine::TraceLine(const char* function) : m_Text(function)
{
    m_Text += '(';
}

// Puts ", " before every argument except the first.
void TraceLine::Separate()
{
    if (!m_First)
        m_Text += ", ";
    m_First = false;
}

TraceLine& TraceLine::Enum(GLenum value)
{
    Separate();
    // Printed as at least four upper-case hex digits, so 5 becomes "0x0005".
    AppendFormat(m_Text, "0x%04X", value);
    return *this;
}

TraceLine& TraceLine::Int(long long value)
{
    Separate();
    AppendFormat(m_Text, "%lld", value);
    return *this;
}

TraceLine& TraceLine::Uint(unsigned long long value)
{
    Separate();
    AppendFormat(m_Text, "%llu", value);
    return *this;
}

TraceLine& TraceLine::Float(float value)
{
    Separate();
    AppendFloat(m_Text, value);
    return *this;
}

TraceLine& TraceLine::Fixed(GLfixed value)
{
    Separate();
    // The raw 16.16 fixed-point integer is printed as is, not converted to a fraction.
    AppendFormat(m_Text, "%d", int(value));
    return *this;
}

TraceLine& TraceLine::Bool(GLboolean value)
{
    Separate();
    m_Text += value ? "GL_TRUE" : "GL_FALSE";
    return *this;
}

TraceLine& TraceLine::Pointer(const void* value)
{
    Separate();
    if (value)
        AppendFormat(m_Text, "%p", value);
    else
        m_Text += "NULL";
    return *this;
}

// The text is quoted but not escaped, so quotes or newlines inside it appear raw in the trace.
TraceLine& TraceLine::String(const char* value)
{
    Separate();
    if (!value)
    {
        m_Text += "NULL";
        return *this;
    }
    m_Text += '"';
    m_Text += value;
    m_Text += '"';
    return *this;
}

namespace
{
// A null pointer prints NULL. At most MaxListed values are listed, then " ..." is added, so 70
// values give 64 values followed by " ...]". A count of zero or less gives "[]".
template<class T, class Append>
void AppendList(std::string& text, const T* values, int count, Append append)
{
    if (!values)
    {
        text += "NULL";
        return;
    }
    text += '[';
    for (int i = 0; i < count && i < MaxListed; ++i)
    {
        if (i)
            text += ' ';
        append(values[i]);
    }
    if (count > MaxListed)
        text += " ...";
    text += ']';
}
} // namespace

TraceLine& TraceLine::Floats(const GLfloat* values, int count)
{
    Separate();
    AppendList(m_Text, values, count, [this](GLfloat v) { AppendFloat(m_Text, v); });
    return *this;
}

TraceLine& TraceLine::Fixeds(const GLfixed* values, int count)
{
    Separate();
    AppendList(m_Text, values, count, [this](GLfixed v) { AppendFormat(m_Text, "%d", int(v)); });
    return *this;
}

TraceLine& TraceLine::Ints(const GLint* values, int count)
{
    Separate();
    AppendList(m_Text, values, count, [this](GLint v) { AppendFormat(m_Text, "%d", int(v)); });
    return *this;
}

TraceLine& TraceLine::Uints(const GLuint* values, int count)
{
    Separate();
    AppendList(m_Text, values, count, [this](GLuint v) { AppendFormat(m_Text, "%u", unsigned(v)); });
    return *this;
}

// Lists name/value pairs up to EGL_NONE, at most MaxListed pairs (128 entries). For example,
// {name, 1, EGL_NONE} gives "[0x.... 1, EGL_NONE]". After the loop, list[i] is either the
// terminator or the entry after the 64th pair, which is printed as "...]". An empty list gives
// "[EGL_NONE]".
TraceLine& TraceLine::Attribs(const EGLint* list)
{
    Separate();
    if (!list)
    {
        m_Text += "NULL";
        return *this;
    }
    m_Text += '[';
    int i = 0;
    for (; list[i] != EGL_NONE && i < 2 * MaxListed; i += 2)
    {
        if (i)
            m_Text += ", ";
        AppendFormat(m_Text, "0x%04X %d", unsigned(list[i]), int(list[i + 1]));
    }
    if (i)
        m_Text += ", ";
    m_Text += list[i] == EGL_NONE ? "EGL_NONE]" : "...]";
    return *this;
}

void TraceLine::Write()
{
    // The newline is added even when there is no file; the line is then dropped.
    m_Text += '\n';
    if (FILE* file = TraceFile())
    {
        std::fwrite(m_Text.data(), 1, m_Text.size(), file);
        // Flushed per line so that a crash still leaves the calls that led to it.
        std::fflush(file);
    }
}

void TraceLine::End()
{
    m_Text += ')';
    Write();
}

void TraceLine::EndResult(long long result)
{
    m_Text += ") = ";
    AppendFormat(m_Text, "%lld", result);
    Write();
}

void TraceLine::EndResultHex(unsigned long long result)
{
    m_Text += ") = ";
    // The result is printed as at least four upper-case hex digits, the same width as Enum.
    AppendFormat(m_Text, "0x%04llX", result);
    Write();
}

void TraceLine::EndResultPointer(const void* result)
{
    m_Text += ") = ";
    if (result)
        AppendFormat(m_Text, "%p", result);
    else
        m_Text += "NULL";
    Write();
}

void TraceLine::EndResultString(const char* result)
{
    m_Text += ") = ";
    if (result)
    {
        m_Text += '"';
        m_Text += result;
        m_Text += '"';
    }
    else
        m_Text += "NULL";
    Write();
}

// These helpers give the number of values that the vector form of a call carries for pname, for
// use as the count in Floats or Fixeds. Any name not listed counts as one value.
int LightParamCount(GLenum pname)
{
    switch (pname)
    {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

int MaterialParamCount(GLenum pname)
{
    switch (pname)
    {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
        return 4;
    default:
        return 1;
    }
}

int LightModelParamCount(GLenum pname)
{
    return pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1;
}
int FogParamCount(GLenum pname)
{
    return pname == GL_FOG_COLOR ? 4 : 1;
}
int TexEnvParamCount(GLenum pname)
{
    return pname == GL_TEXTURE_ENV_COLOR ? 4 : 1;
}
int TexParameterCount(GLenum pname)
{
    return pname == GL_TEXTURE_CROP_RECT_OES ? 4 : 1;
}
int PointParameterCount(GLenum pname)
{
    return pname == GL_POINT_DISTANCE_ATTENUATION ? 3 : 1;
}

// Rectangle and mask queries return 4 values and range queries return 2. Any other name is listed
// as a single value.
int IntegerQueryCount(GLenum pname)
{
    switch (pname)
    {
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_WRITEMASK:
        return 4;
    case GL_MAX_VIEWPORT_DIMS:
    case GL_ALIASED_POINT_SIZE_RANGE:
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_SMOOTH_POINT_SIZE_RANGE:
    case GL_SMOOTH_LINE_WIDTH_RANGE:
    case GL_DEPTH_RANGE:
        return 2;
    default:
        return 1;
    }
}
} // namespace HostGLES
