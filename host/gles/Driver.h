#pragma once
// Internals of the host GL ES driver: the 85 entry points the engine imports
// are implemented on top of Mesa's GL ES 1.1 and EGL (llvmpipe, surfaceless),
// with every call optionally written to a trace file and every swap of a window
// surface presented as the console's landscape picture.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Velmora/Render/Wiz/GLAPI.h"

namespace HostGLES
{
// The console's panel: a portrait surface shown in landscape.
constexpr int SurfaceWidth = 240;
constexpr int SurfaceHeight = 320;
constexpr int PictureWidth = 320;
constexpr int PictureHeight = 240;

// Mesa's real functions, taken from libEGL.so.1 and libGLESv1_CM.so.1.
struct MesaApi
{
#define HOST_GLES_MESA_FIELD(name) decltype(&::name) name;
    VELMORA_GLAPI_ENTRY_POINTS(HOST_GLES_MESA_FIELD)
#undef HOST_GLES_MESA_FIELD
    decltype(&::eglGetPlatformDisplay) eglGetPlatformDisplay;
    decltype(&::eglGetCurrentSurface) eglGetCurrentSurface;
    decltype(&::glReadPixels) glReadPixels;
};

// Loads Mesa on first use; null (after one error line) when it cannot be loaded.
const MesaApi* Mesa();
// Keeps Mesa's renderer loaded once a display has opened it.
void PinRenderDrivers();

// Writes a line on the standard error stream in the engine's log format.
void Log(const char* severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---- Trace: one line per call that reached the driver.
FILE* TraceFile();

class TraceLine
{
public:
    explicit TraceLine(const char* function);
    TraceLine& Enum(GLenum value);
    TraceLine& Int(long long value);
    TraceLine& Uint(unsigned long long value);
    TraceLine& Float(float value);
    TraceLine& Fixed(GLfixed value);
    TraceLine& Bool(GLboolean value);
    TraceLine& Pointer(const void* value);
    TraceLine& String(const char* value);
    TraceLine& Floats(const GLfloat* values, int count);
    TraceLine& Fixeds(const GLfixed* values, int count);
    TraceLine& Ints(const GLint* values, int count);
    TraceLine& Uints(const GLuint* values, int count);
    TraceLine& Attribs(const EGLint* list);
    // Ends the argument list; the optional result follows " = ".
    void End();
    void EndResult(long long result);
    void EndResultHex(unsigned long long result);
    void EndResultPointer(const void* result);
    void EndResultString(const char* result);

private:
    void Separate();
    void Write();

    std::string m_Text;
    bool m_First = true;
};

// Number of values behind a vector parameter of the given kind and name.
int LightParamCount(GLenum pname);
int MaterialParamCount(GLenum pname);
int LightModelParamCount(GLenum pname);
int FogParamCount(GLenum pname);
int TexEnvParamCount(GLenum pname);
int TexParameterCount(GLenum pname);
int PointParameterCount(GLenum pname);
int IntegerQueryCount(GLenum pname);

// ---- GL_GENERATE_MIPMAP, kept by the driver (Mipmaps.cpp): the levels are
// made on the CPU, as llvmpipe would make them, without its shader compiles.
// The calls below follow the texture state each one changes.
void MipmapsMakeCurrent(EGLContext context);
void MipmapsDestroyContext(EGLContext context);
void MipmapsActiveTexture(GLenum unit);
void MipmapsBindTexture(GLenum target, GLuint texture);
void MipmapsDeleteTextures(GLsizei n, const GLuint* textures);
void MipmapsPixelStore(GLenum pname, GLint param);
// True when the parameter was GL_GENERATE_MIPMAP and is kept here (not handed to Mesa).
bool MipmapsTexParameter(GLenum target, GLenum pname, GLint param);
// Uploads the image, and the levels below when the bound texture makes them.
void MipmapsTexImage2D(const MesaApi& m, GLenum target, GLint level, GLint internalformat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels);
// The level below a tightly or evenly packed image of 8-bit channels.
std::vector<uint8_t> HalveTexels(const uint8_t* source, int width, int height, int channels,
                                 size_t rowStride);

// ---- Presentation of window surfaces.
struct FrameSelection
{
    bool m_All = false;
    std::vector<std::pair<unsigned, unsigned>> m_Ranges; // inclusive
    unsigned m_Every = 0;                                // 0: not used
    bool Contains(unsigned frame) const;
};

// Parses "*", "*/N", "N", "A-B" items separated by commas; false on bad input.
bool ParseFrameSelection(const char* text, FrameSelection& selection);

// Turns the 240 x 320 surface as read back by GL (bottom row first, RGBA) into
// the 320 x 240 landscape picture the player sees (top row first, RGB).
void SurfaceToPicture(const uint8_t* surfaceRGBA, uint8_t* pictureRGB);

bool WritePNG(const std::string& path, const uint8_t* pictureRGB);

// The picture in a window of width x height: scaled by the largest whole
// factor that fits (at least 1) and centred; the offsets are negative where
// the window is smaller than the picture.
struct Placement
{
    int m_X;
    int m_Y;
    int m_Scale;
};
Placement PlacePicture(int width, int height);
// Draws the picture so placed into 32-bit pixels (0x00RRGGBB with the given
// shifts), nearest neighbour, the rest black.
void ScalePicture(const uint8_t* pictureRGB, uint32_t* pixels, int width, int height, int pitchPixels,
                  int redShift, int greenShift, int blueShift);

class Presenter
{
public:
    // Reads the VELMORA_ settings; called when a display is initialised.
    void Configure();
    // Opens the window when one is wanted; false when it was asked for and failed.
    bool OpenWindow();
    void Close();
    // Called for each swap of a window surface with the surface's pixels.
    void Present(const uint8_t* surfaceRGBA);
    bool WantsPixels() const;
    // False when VELMORA_GL_DRAW=0: clears and draws are traced but not
    // rasterised, and no frame is read back, shown or saved.
    bool DrawsFrames() const { return m_Draws; }
    unsigned GetFrame() const { return m_Frame; }
    void SkipFrame() { ++m_Frame; }

private:
    void Show(const uint8_t* pictureRGB);

    bool m_Draws = true;
    bool m_WindowWanted = false;
    bool m_WindowForced = false;
    bool m_WindowOpen = false;
    std::string m_CaptureDir;
    FrameSelection m_Capture;
    bool m_CaptureFailed = false;
    unsigned m_Frame = 0;
    long long m_NextShowMicros = 0;
    std::vector<uint8_t> m_Picture;
};

Presenter& GetPresenter();
} // namespace HostGLES
