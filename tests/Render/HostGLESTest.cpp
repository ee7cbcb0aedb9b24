// The host GL ES driver, reached the way the engine reaches it: loaded by
// GLAPI_Init from the working directory and called through GLAPI.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>

#include "HostGLESScene.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;
using namespace HostGLESScene;

namespace
{
// These names come from the same macro GLAPI imports from, so the export test compares the driver
// against exactly what the engine loads.
std::set<std::string> EntryPointNames()
{
    return {
#define HOST_GLES_TEST_NAME(name) #name,
        VELMORA_GLAPI_ENTRY_POINTS(HOST_GLES_TEST_NAME)
#undef HOST_GLES_TEST_NAME
    };
}

// The names a shared library exports: defined, global or weak, visible symbols
// of its dynamic symbol table. The library is of this build's ELF class: 64-bit
// on the PC, 32-bit on ARM.
template<class Ehdr, class Shdr, class Sym, unsigned char Class>
std::set<std::string> ExportedNamesOf(std::vector<unsigned char> const& file)
{
    std::set<std::string> names;
    // A file too short for a header gives an empty set, so the comparison fails instead of reading
    // out of bounds.
    if (file.size() < sizeof(Ehdr))
        return names;
    auto const* header = reinterpret_cast<const Ehdr*>(file.data());
    // The checks are the ELF magic, a class equal to the template's (an ELF of the other width
    // gives nothing), and a section header table that fits inside the file.
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != Class ||
        header->e_shoff + size_t(header->e_shnum) * sizeof(Shdr) > file.size())
        return names;
    auto const* sections = reinterpret_cast<const Shdr*>(file.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        // Only dynamic symbol tables are read. sh_link gives the index of their string table,
        // which must be a valid section.
        if (sections[i].sh_type != SHT_DYNSYM || sections[i].sh_link >= header->e_shnum)
            continue;
        Shdr const& strings = sections[sections[i].sh_link];
        auto const* symbols = reinterpret_cast<const Sym*>(file.data() + sections[i].sh_offset);
        size_t count = sections[i].sh_size / sizeof(Sym);
        for (size_t s = 0; s < count; ++s)
        {
            Sym const& symbol = symbols[s];
            // ELF32_ST_* and ELF64_ST_* read the same bits.
            int bind = ELF64_ST_BIND(symbol.st_info);
            // Undefined (imported) symbols, local ones and those of non-default visibility are
            // skipped, so only what the library really exports remains.
            if (symbol.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
                ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT)
                continue;
            // st_name is an offset into the linked string table, so the name begins at that
            // table's file offset plus st_name. The set drops duplicate names.
            names.insert(
                std::string(reinterpret_cast<const char*>(file.data()) + strings.sh_offset + symbol.st_name));
        }
    }
    return names;
}

std::set<std::string> ExportedNames(const fs::path& path)
{
    std::vector<unsigned char> const file = ReadBytes(path);
    // The test's own pointer width picks the layout, so the driver must be built for the same ELF
    // class as this test.
    if (sizeof(void*) == 8)
        return ExportedNamesOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, ELFCLASS64>(file);
    return ExportedNamesOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, ELFCLASS32>(file);
}

// The constructor moves into the driver's folder, so GLAPI_Init, which opens the driver from the
// working directory, finds this build. It also sets the window off and leaves capture, frame
// choice and trace unset.
class HostGLESTest : public ::testing::Test
{
protected:
    // The settings each test starts from: headless, nothing saved, no trace.
    HostGLESTest()
        : m_Cd(fs::path(VELMORA_HOST_DRIVER).parent_path()), m_Window("VELMORA_WINDOW", "0"),
          m_Capture("VELMORA_CAPTURE", nullptr), m_Frames("VELMORA_CAPTURE_FRAMES", nullptr),
          m_Trace("VELMORA_GL_TRACE", nullptr)
    {
    }
    // The context is closed while the driver is still loaded, because Close calls through GLAPI.
    // Close returns at once if a test has already closed the context itself.
    void TearDown() override
    {
        m_Context.Close();
        GLAPI_Exit();
    }

    // An ASSERT inside a helper returns only from the helper, so a test that calls Start keeps
    // running after a failure here.
    void Start()
    {
        ASSERT_EQ(GLAPI_Init(), 1);
        ASSERT_NE(m_Context.Open(), EGL_NO_SURFACE);
    }

    // Only .png files are listed, because some tests put a trace file in the same folder.
    std::set<std::string> SavedFrames() const
    {
        std::set<std::string> names;
        for (auto const& entry : fs::directory_iterator(m_Dir.Path()))
            if (entry.path().extension() == ".png")
                names.insert(entry.path().filename().string());
        return names;
    }

    TempDir m_Dir;
    WorkingDir m_Cd;
    EnvSetting m_Window;
    EnvSetting m_Capture;
    EnvSetting m_Frames;
    EnvSetting m_Trace;
    Context m_Context;
};
} // namespace

TEST_F(HostGLESTest, ExportsExactlyTheEngineEntryPoints)
{
    EXPECT_EQ(ExportedNames(VELMORA_HOST_DRIVER), EntryPointNames());
}

// The picture drawn with the renderer's rotated projection must come out as
// the player sees it: upright, the F reading left to right at the top left,
// the arrow pointing right at the bottom right.
TEST_F(HostGLESTest, SavesTheFrameUprightInLandscape)
{
    // These local settings override the fixture's unset capture for this test only. Frame choice
    // "1" saves only the second swap.
    EnvSetting capture("VELMORA_CAPTURE", m_Dir.Path().c_str());
    EnvSetting frames("VELMORA_CAPTURE_FRAMES", "1");
    // The three swaps are numbered 0, 1 and 2: a red clear, the picture, then a green clear. The
    // saved file must therefore show the picture and neither clear.
    Start();
    Clear(Red);
    m_Context.Swap();
    DrawPicture();
    m_Context.Swap();
    Clear(Green);
    m_Context.Swap();
    EXPECT_EQ(GLAPI::glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_EQ(SavedFrames(), std::set<std::string>{"frame_000001.png"});
    Image image;
    ASSERT_TRUE(ReadPNG(m_Dir / "frame_000001.png", image));
    // The viewport is 240 x 320 portrait, yet the saved frame must be 320 x 240 landscape.
    ASSERT_EQ(image.m_Width, 320);
    ASSERT_EQ(image.m_Height, 240);
    if (const char* keep = std::getenv("VELMORA_TEST_KEEP_PICTURE"))
        fs::copy_file(m_Dir / "frame_000001.png", keep, fs::copy_options::overwrite_existing);

    // Every pixel not on an outline has its shape's colour; the surface has
    // 5-6-5 bits, so channels may differ by up to 8.
    int checked = 0, wrong = 0;
    // Each pixel is compared with Expected, which skips pixels within 1.5 of an outline. A channel
    // may differ by up to 8 because of the 5-6-5 surface.
    for (int row = 0; row < 240; ++row)
        for (int column = 0; column < 320; ++column)
        {
            Colour expected;
            if (!Expected(column, row, expected))
                continue;
            ++checked;
            const uint8_t* p = image.At(column, row);
            if (std::abs(p[0] - expected.r) > 8 || std::abs(p[1] - expected.g) > 8 ||
                std::abs(p[2] - expected.b) > 8)
            {
                // Every wrong pixel is counted, but only the first five are reported.
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << column << "," << row << " is " << int(p[0]) << ","
                                  << int(p[1]) << "," << int(p[2]) << ", expected " << int(expected.r) << ","
                                  << int(expected.g) << "," << int(expected.b);
            }
        }
    // The picture has 76800 pixels. Requiring more than 60000 checked ones keeps the outline
    // margins from silently excusing most of it.
    EXPECT_GT(checked, 60000);
    EXPECT_EQ(wrong, 0);

    // The same facts by hand, at points a reader can find in the PNG.
    auto is = [&](int column, int row, Colour c)
    {
        const uint8_t* p = image.At(column, row);
        return std::abs(p[0] - c.r) <= 8 && std::abs(p[1] - c.g) <= 8 && std::abs(p[2] - c.b) <= 8;
    };
    EXPECT_TRUE(is(28, 60, White));        // the F's stem, left of the picture's middle
    EXPECT_TRUE(is(72, 27, White));        // its top bar reaches right, near the top
    EXPECT_TRUE(is(72, 95, Background));   // nothing at its foot
    EXPECT_TRUE(is(12, 27, Background));   // nothing left of the stem
    EXPECT_TRUE(is(35, 205, Green));       // block at the bottom left
    EXPECT_TRUE(is(292, 181, Red));        // arrow tip at the right
    EXPECT_TRUE(is(278, 166, Red));        // its head is wider than the shaft
    EXPECT_TRUE(is(205, 166, Background)); // ... which is narrow
}

// The chosen config must match each requested size exactly. The viewport must be the one Open set,
// and the version must be OpenGL ES-CM 1.1.
TEST_F(HostGLESTest, ChoosesTheConfigClosestToTheRequest)
{
    Start();
    struct Case
    {
        EGLint m_Attribute;
        EGLint m_Value;
    };
    // The renderer asks for 5-6-5 colour and a 16-bit depth buffer.
    for (Case c : {Case{EGL_RED_SIZE, 5}, Case{EGL_GREEN_SIZE, 6}, Case{EGL_BLUE_SIZE, 5},
                   Case{EGL_ALPHA_SIZE, 0}, Case{EGL_DEPTH_SIZE, 16}})
    {
        EGLint value = -1;
        EXPECT_TRUE(
            GLAPI::eglGetConfigAttrib(m_Context.m_Display, m_Context.m_Config, c.m_Attribute, &value));
        EXPECT_EQ(value, c.m_Value) << "attribute 0x" << std::hex << c.m_Attribute;
    }
    EXPECT_EQ(GLAPI::eglGetError(), EGL_SUCCESS);
    GLint viewport[4] = {};
    GLAPI::glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 240);
    EXPECT_EQ(viewport[3], 320);
    std::string version = reinterpret_cast<const char*>(GLAPI::glGetString(GL_VERSION));
    // rfind starting at position 0 checks only for a prefix, so any text after the version number
    // is allowed.
    EXPECT_EQ(version.rfind("OpenGL ES-CM 1.1", 0), 0u) << version;
}

TEST_F(HostGLESTest, GetProcAddressHandsOutTheDriversOwnEntryPoints)
{
    Start();
    // The driver's names lead to the driver itself (so calls stay traced),
    // other names to Mesa (whose dispatch answers for any gl name).
    EXPECT_EQ(reinterpret_cast<void*>(GLAPI::eglGetProcAddress("glClear")),
              reinterpret_cast<void*>(GLAPI::glClear));
    EXPECT_EQ(reinterpret_cast<void*>(GLAPI::eglGetProcAddress("eglSwapBuffers")),
              reinterpret_cast<void*>(GLAPI::eglSwapBuffers));
    // For a name outside these comparisons, only a non-null answer is required.
    EXPECT_NE(GLAPI::eglGetProcAddress("glFinish"), nullptr);
}

TEST_F(HostGLESTest, SavesTheChosenFrames)
{
    struct Case
    {
        const char* m_Frames;
        std::set<std::string> m_Saved;
    };
    // Frame numbers are written with six digits, the form of the saved file names.
    auto names = [](std::initializer_list<int> frames)
    {
        std::set<std::string> result;
        for (int frame : frames)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "frame_%06d.png", frame);
            result.insert(name);
        }
        return result;
    };
    const Case cases[] = {
        {nullptr, names({0, 1, 2, 3, 4, 5, 6})}, // unset: every frame
        {"*", names({0, 1, 2, 3, 4, 5, 6})},
        {"2", names({2})},
        {"1,3-4", names({1, 3, 4})},
        {"*/3", names({0, 3, 6})},
        {"5,*/4", names({0, 4, 5})},
        {"x", {}},   // unreadable: nothing, with an error line
        {"3-1", {}}, // backwards range
        {"1,", {}},  // dangling comma
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Frames ? c.m_Frames : "(unset)");
        TempDir dir;
        EnvSetting capture("VELMORA_CAPTURE", dir.Path().c_str());
        EnvSetting frames("VELMORA_CAPTURE_FRAMES", c.m_Frames);
        // Each case loads and unloads the driver itself instead of calling Start, so every case
        // begins with a fresh driver under its own settings.
        ASSERT_EQ(GLAPI_Init(), 1);
        // stderr is captured from Open up to before Close, so the error about the frame choice
        // must appear within that span.
        testing::internal::CaptureStderr();
        ASSERT_NE(m_Context.Open(), EGL_NO_SURFACE);
        for (int frame = 0; frame < 7; ++frame)
        {
            // Each frame is cleared to a different red, so the saved frames differ from one
            // another.
            Clear(Colour{uint8_t(frame * 30), 0, 0});
            m_Context.Swap();
        }
        std::string errors = testing::internal::GetCapturedStderr();
        m_Context.Close();
        GLAPI_Exit();

        std::set<std::string> saved;
        for (auto const& entry : fs::directory_iterator(dir.Path()))
            saved.insert(entry.path().filename().string());
        EXPECT_EQ(saved, c.m_Saved);
        // A case counts as readable exactly when it expects a saved file. The three empty cases
        // must print the error, and the others must not.
        bool readable = !c.m_Saved.empty();
        EXPECT_EQ(errors.find("VELMORA_CAPTURE_FRAMES: cannot read") != std::string::npos, !readable)
            << errors;
    }
}

TEST_F(HostGLESTest, SaveFailureIsReportedOnce)
{
    // The capture folder is never created. Three swaps must produce the save error exactly once.
    fs::path missing = m_Dir / "missing";
    EnvSetting capture("VELMORA_CAPTURE", missing.c_str());
    ASSERT_EQ(GLAPI_Init(), 1);
    testing::internal::CaptureStderr();
    ASSERT_NE(m_Context.Open(), EGL_NO_SURFACE);
    for (int frame = 0; frame < 3; ++frame)
        m_Context.Swap();
    std::string errors = testing::internal::GetCapturedStderr();
    const std::string line = "VELMORA_CAPTURE: frames cannot be saved in " + missing.string();
    size_t first = errors.find(line);
    EXPECT_NE(first, std::string::npos) << errors;
    // Searching again from first + 1 finds any second copy of the line.
    EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << errors;
}

// VELMORA_GL_DRAW=0: the calls are traced and every call but the drawing
// reaches Mesa (its answers stay real), but nothing is rasterised, and frames
// asked to be saved are not, with one warning.
TEST_F(HostGLESTest, WithoutDrawingEveryCallIsTracedAndNothingIsDrawnOrSaved)
{
    fs::path trace = m_Dir / "trace.txt";
    EnvSetting capture("VELMORA_CAPTURE", m_Dir.Path().c_str());
    EnvSetting draw("VELMORA_GL_DRAW", "0");
    std::string errors;
    {
        // The trace setting lasts only for this block, which also closes the context and unloads
        // the driver before the trace file is read.
        EnvSetting traceSetting("VELMORA_GL_TRACE", trace.c_str());
        ASSERT_EQ(GLAPI_Init(), 1);
        testing::internal::CaptureStderr();
        ASSERT_NE(m_Context.Open(), EGL_NO_SURFACE);
        Clear(Red);
        m_Context.Swap();
        DrawPicture();
        // Texture names still come from Mesa with drawing off, so they must be real: non-zero and
        // distinct.
        GLuint textures[2] = {};
        GLAPI::glGenTextures(2, textures);
        EXPECT_NE(textures[0], 0u);
        EXPECT_NE(textures[0], textures[1]);
        m_Context.Swap();
        EXPECT_EQ(GLAPI::glGetError(), GLenum(GL_NO_ERROR));
        // Mesa's surface was never cleared to red (Mesa's own glReadPixels: the
        // driver does not export it; RTLD_NOLOAD takes the copy it opened).
        void* mesa = dlopen("libGLESv1_CM.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        ASSERT_NE(mesa, nullptr);
        auto readPixels = reinterpret_cast<decltype(&::glReadPixels)>(dlsym(mesa, "glReadPixels"));
        ASSERT_NE(readPixels, nullptr);
        unsigned char pixel[4] = {1, 2, 3, 4};
        // This reads the surface's middle pixel (120, 160). A red value below 8 shows the red
        // clear never reached Mesa's surface.
        readPixels(120, 160, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_LT(pixel[0], 8);
        // This releases the reference the NOLOAD dlopen added. The library stays loaded because
        // the driver itself holds it.
        dlclose(mesa);
        errors = testing::internal::GetCapturedStderr();
        m_Context.Close();
        GLAPI_Exit();
    }
    EXPECT_TRUE(SavedFrames().empty());
    EXPECT_NE(errors.find("VELMORA_GL_DRAW=0: nothing is drawn"), std::string::npos) << errors;
    std::string const text = ReadText(trace);
    // Each listed call only has to appear somewhere in the trace. 0x4100 is the colour bit
    // together with the depth bit.
    for (char const* call : {"glClear(0x4100)", "glDrawArrays(", "glGenTextures(2, [", "eglSwapBuffers("})
        EXPECT_NE(text.find(call), std::string::npos) << call << "\n" << text;
}

// The driver makes GL_GENERATE_MIPMAP's levels itself; every level of every
// kind of texture must be exactly what Mesa makes when asked directly, so that
// no picture changes. Each level is drawn texel for texel into an RGBA8
// framebuffer of its own size and read back.
TEST_F(HostGLESTest, MipmapsAreExactlyThoseMesaMakes)
{
    Start();
    // RTLD_NOLOAD returns the Mesa libraries the driver already opened, so the comparison uses the
    // same Mesa. The framebuffer functions are then looked up through Mesa's own
    // eglGetProcAddress.
    void* gles = dlopen("libGLESv1_CM.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(gles, nullptr);
    ASSERT_NE(egl, nullptr);
    auto mesaTexParameteri = reinterpret_cast<decltype(&::glTexParameteri)>(dlsym(gles, "glTexParameteri"));
    auto mesaTexImage2D = reinterpret_cast<decltype(&::glTexImage2D)>(dlsym(gles, "glTexImage2D"));
    auto readPixels = reinterpret_cast<decltype(&::glReadPixels)>(dlsym(gles, "glReadPixels"));
    auto procAddress = reinterpret_cast<decltype(&::eglGetProcAddress)>(dlsym(egl, "eglGetProcAddress"));
    ASSERT_TRUE(mesaTexParameteri && mesaTexImage2D && readPixels && procAddress);
    auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(procAddress("glGenFramebuffersOES"));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(procAddress("glBindFramebufferOES"));
    auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(procAddress("glGenRenderbuffersOES"));
    auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(procAddress("glBindRenderbufferOES"));
    auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(procAddress("glRenderbufferStorageOES"));
    auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(procAddress("glFramebufferRenderbufferOES"));
    ASSERT_TRUE(genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer && storage && attach);
    GLuint framebuffer = 0, renderbuffer = 0;
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    genRenderbuffers(1, &renderbuffer);
    bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
    // A 256 x 256 RGBA8 target fits the largest level of every case, including the 256 x 1 strip.
    storage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 256, 256);
    attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);

    // Every level of the bound texture, drawn one texel per pixel.
    auto levels = [&](int width, int height) {
        std::vector<std::vector<unsigned char>> out;
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLAPI::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        GLAPI::glEnable(GL_TEXTURE_2D);
        GLAPI::glDisable(GL_DEPTH_TEST);
        GLAPI::glDisable(GL_BLEND);
        GLAPI::glMatrixMode(GL_PROJECTION);
        GLAPI::glLoadIdentity();
        GLAPI::glMatrixMode(GL_MODELVIEW);
        GLAPI::glLoadIdentity();
        GLfloat const corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        GLfloat const coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        GLAPI::glEnableClientState(GL_VERTEX_ARRAY);
        GLAPI::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        GLAPI::glVertexPointer(2, GL_FLOAT, 0, corners);
        GLAPI::glTexCoordPointer(2, GL_FLOAT, 0, coords);
        for (int w = width, h = height;; w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        {
            GLAPI::glViewport(0, 0, w, h);
            GLAPI::glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            // Read-back rows are w * 4 bytes, which always meets the default pack alignment of 4,
            // so the buffer needs no padding.
            std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4));
            readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            out.push_back(pixels);
            if (w == 1 && h == 1)
                break;
        }
        return out;
    };

    struct Case
    {
        GLenum m_Format;
        int m_Channels;
        int m_Width, m_Height;
        int m_Alignment;
    };
    // The cases cover every format, non-square sizes, a one-row strip, and rows that need padding,
    // such as GL_RGB 2 wide under alignment 4.
    Case const cases[] = {
        {GL_RGBA, 4, 128, 64, 1}, {GL_RGB, 3, 32, 32, 1},         {GL_RGB, 3, 2, 64, 4},
        {GL_LUMINANCE_ALPHA, 2, 64, 8, 1}, {GL_LUMINANCE, 1, 16, 16, 4}, {GL_ALPHA, 1, 256, 1, 1},
    };
    unsigned seed = 12345;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_Format << std::dec << " " << c.m_Width << "x"
                                        << c.m_Height);
        // Each row is rounded up to the unpack alignment. For example, 2 texels x 3 channels is 6
        // bytes, and (6 + 3) / 4 * 4 gives 8.
        size_t const stride = (size_t(c.m_Width * c.m_Channels) + c.m_Alignment - 1) / c.m_Alignment * c.m_Alignment;
        std::vector<unsigned char> texels(stride * size_t(c.m_Height));
        for (unsigned char& t : texels)
            t = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
        GLuint names[2] = {};
        GLAPI::glGenTextures(2, names);
        // The unpack alignment must match the stride used to lay out the texels above.
        GLAPI::glPixelStorei(GL_UNPACK_ALIGNMENT, c.m_Alignment);
        // Through the driver, as the engine does it.
        GLAPI::glBindTexture(GL_TEXTURE_2D, names[0]);
        // The driver's path: mipmap generation is turned on through GLAPI, so the driver makes the
        // levels.
        GLAPI::glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        GLAPI::glTexImage2D(GL_TEXTURE_2D, 0, GLint(c.m_Format), c.m_Width, c.m_Height, 0, c.m_Format,
                            GL_UNSIGNED_BYTE, texels.data());
        std::vector<std::vector<unsigned char>> const driver = levels(c.m_Width, c.m_Height);
        // Mesa by itself.
        GLAPI::glBindTexture(GL_TEXTURE_2D, names[1]);
        // Mesa's path: the same calls go straight to Mesa, bypassing the driver.
        mesaTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        mesaTexImage2D(GL_TEXTURE_2D, 0, GLint(c.m_Format), c.m_Width, c.m_Height, 0, c.m_Format, GL_UNSIGNED_BYTE,
                       texels.data());
        std::vector<std::vector<unsigned char>> const mesa = levels(c.m_Width, c.m_Height);
        EXPECT_EQ(GLAPI::glGetError(), GLenum(GL_NO_ERROR));
        // The level counts must agree before the bytes are compared, or the indexed loop could run
        // past the shorter list.
        ASSERT_EQ(driver.size(), mesa.size());
        for (size_t level = 0; level < driver.size(); ++level)
            EXPECT_TRUE(driver[level] == mesa[level]) << "level " << level;
        GLAPI::glDeleteTextures(2, names);
    }
    // The window's default framebuffer is restored before TearDown closes the context.
    bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    dlclose(gles);
    dlclose(egl);
}

TEST_F(HostGLESTest, TraceWritesOneLinePerCall)
{
    fs::path trace = m_Dir / "trace.txt";
    {
        EnvSetting traceSetting("VELMORA_GL_TRACE", trace.c_str());
        Start();
        GLAPI::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLAPI::glColor4f(1.0f, 0.5f, 0.8f, 1.0f);
        // A fixed-point identity with a translation of 10, -1: 655360 is 10 x 65536.
        const GLfixed matrix[16] = {65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536, 0, 655360, -65536, 0, 65536};
        GLAPI::glLoadMatrixx(matrix);
        const GLfloat ambient[4] = {0.25f, 0.5f, 1.0f, 1.0f};
        GLAPI::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        GLuint buffers[2] = {};
        GLAPI::glGenBuffers(2, buffers);
        GLAPI::glDeleteBuffers(2, buffers);
        m_Context.Swap();
        // The close and unload happen inside the block, so the trace holds the teardown calls;
        // TearDown's Close then returns at once. The trace is read only after this block ends.
        m_Context.Close();
        GLAPI_Exit();
    }
    std::vector<std::string> lines = ReadLines(trace);
    // Pointer values change from run to run, so they are matched as hex or NULL.
    const char* pointer = "(0x[0-9a-f]+|NULL)";
    const std::vector<std::string> expected = {
        std::string("eglGetDisplay\\(NULL\\) = ") + pointer,
        std::string("eglInitialize\\(") + pointer + ", NULL, NULL\\) = 1",
        std::string("eglChooseConfig\\(") + pointer +
            ", \\[0x3024 5, 0x3023 6, 0x3022 5, 0x3021 0, 0x3025 16, 0x302A 1024, 0x302C 1024, "
            "EGL_NONE\\], " +
            pointer + ", 1, 1\\) = 1",
        std::string("eglCreateContext\\(") + pointer + ", " + pointer + ", NULL, NULL\\) = " + pointer,
        std::string("eglCreateWindowSurface\\(") + pointer + ", " + pointer + ", " + pointer +
            ", NULL\\) = " + pointer,
        std::string("eglMakeCurrent\\(.*\\) = 1"),
        "glViewport\\(0, 0, 240, 320\\)",
        "glClear\\(0x4100\\)",
        "glColor4f\\(1, 0.5, 0.8, 1\\)",
        "glLoadMatrixx\\(\\[65536 0 0 0 0 65536 0 0 0 0 65536 0 655360 -65536 0 65536\\]\\)",
        "glLightModelfv\\(0x0B53, \\[0.25 0.5 1 1\\]\\)",
        "glGenBuffers\\(2, \\[1 2\\]\\)",
        "glDeleteBuffers\\(2, \\[1 2\\]\\)",
        "glFlush\\(\\)",
        "eglWaitGL\\(\\) = 1",
        std::string("eglSwapBuffers\\(") + pointer + ", " + pointer + "\\) = 1",
        std::string("eglMakeCurrent\\(") + pointer + ", NULL, NULL, NULL\\) = 1",
        std::string("eglDestroySurface\\(.*\\) = 1"),
        std::string("eglDestroyContext\\(.*\\) = 1"),
        std::string("eglTerminate\\(") + pointer + "\\) = 1",
    };
    // Line counts are compared first, so a missing or extra call fails before any single line is
    // matched.
    ASSERT_EQ(lines.size(), expected.size()) << ReadText(trace);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i])))
            << lines[i] << "\n  vs " << expected[i];
}

// With a window forced on and both DISPLAY and SDL_VIDEODRIVER unset, GLAPI_Init still succeeds.
// Only the window surface is refused, with EGL_BAD_NATIVE_WINDOW and an error line on stderr.
TEST_F(HostGLESTest, ForcedWindowWithoutDisplayIsRefused)
{
    EnvSetting window("VELMORA_WINDOW", "1");
    EnvSetting display("DISPLAY", nullptr);
    EnvSetting driver("SDL_VIDEODRIVER", nullptr);
    ASSERT_EQ(GLAPI_Init(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_Context.Open(), EGL_NO_SURFACE);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GLAPI::eglGetError(), EGL_BAD_NATIVE_WINDOW);
    EXPECT_NE(errors.find("[E] host GL ES: cannot open a window"), std::string::npos) << errors;
}
