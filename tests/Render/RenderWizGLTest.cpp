// The GL ES renderer on the host driver: which GL and EGL calls each operation
// makes (read back from the driver's trace) and the lines it logs.
#include <gtest/gtest.h>

#include <cstring>

#include "RendererSession.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/Scene/TextureTransform.h"

using namespace Velmora;
using namespace RenderTestSupport;
using namespace TestSupport;

namespace
{
using Lines = std::vector<std::string>;

// Decimal text of a value, the way the trace prints integers and raw fixed-point numbers; for
// example Int(-200) gives "-200" and Int(786432) gives "786432".
std::string Int(long long value)
{
    return std::to_string(value);
}

// Formats a value as "0x" plus at least four upper-case hex digits, zero-padded, to match how the
// trace prints enum arguments: Hex(0x4001) gives "0x4001" and Hex(0x500) gives "0x0500". The
// 16-byte buffer holds "0x", eight digits and the terminator.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", value);
    return text;
}

// "[a b c ...]" as the trace lists fixed-point matrices.
std::string Fixeds(Matrix4T<Fixed> const& m)
{
    // Lists the raw 16.16 value of all sixteen entries in storage order, separated by single
    // spaces. The identity matrix prints as "[65536 0 0 0 0 65536 0 0 ...]", so the expected
    // strings compare exact bits rather than rounded floats.
    std::string text = "[";
    for (int i = 0; i < 16; ++i)
        text += (i ? " " : "") + Int(m.m[i].GetRaw());
    return text + "]";
}

// Builds a matrix from raw fixed-point integers, in storage order, so a test can state exact bit
// patterns; 65536 is 1.0. Every call in this file passes sixteen values, so every entry is set
// from the list.
Matrix4T<Fixed> RawMatrix(std::initializer_list<int> raw)
{
    Matrix4T<Fixed> m;
    int i = 0;
    for (int value : raw)
        m.m[i++] = Fixed::FromRaw(value);
    return m;
}

// Makes a texture over a freshly allocated image whose bytes are i*7 truncated to a byte, so
// pixels differ; byte 40, for example, holds 280 mod 256 = 24. The byte count is width times
// height times the format's bytes per pixel. The texture has no GL handle until a renderer uploads
// it.
Ptr<Texture2D> MakeTexture(Image::Format format, short width, short height)
{
    Ptr<Image> image = Image::Create();
    image->Allocate(format, width, height);
    int const bytes = width * height * Image::GetBytesPerPixel(format);
    for (int i = 0; i < bytes; ++i)
        image->GetDataPtr()[i] = static_cast<unsigned char>(i * 7);
    Ptr<Texture2D> texture = Texture2D::Create();
    texture->SetImage(image);
    return texture;
}

// One triangle, every array present.
Ptr<PolygonGeometry> MakeTriangle(unsigned staticBits)
{
    // Three vertices of three floats give the 36-byte vertex upload, colours of four floats give
    // 48 bytes, each coordinate set of two floats gives 24 bytes, and three unsigned-short indices
    // give 6 bytes. These sizes are the ones the buffer test expects.
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    g->SetNormalArray({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    g->SetColorArray({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    g->SetTexCoordArray(0, {{0, 0}, {1, 0}, {0, 1}});
    // The second coordinate set differs from the first, (2,0) against (1,0), so a test can tell
    // which set a unit was given.
    g->SetTexCoordArray(1, {{0, 0}, {2, 0}, {0, 2}});
    g->SetIndexArray({0, 1, 2});
    // Tests pass 0x3F to make every array static and upload it to a buffer, 0 to draw every array
    // from client memory, or single flags to mix the two.
    g->SetStatic(staticBits);
    return g;
}

// The highway's way of drawing a window of its strip: the class hands out
// its own index pointer.
class WindowGeometry : public PolygonGeometry
{
public:
    // Created through NewObject like the library's own geometry types, so Ptr reference counting
    // applies to it.
    static WindowGeometry* Create() { return NewObject<WindowGeometry>(); }
    // Points three indices past the stored ones, at the second triangle of a six-index array.
    // Together with one primitive, a dynamic draw covers indices 3 to 5 only.
    unsigned short const* GetIndexPointer() const override { return PolygonGeometry::GetIndexPointer() + 3; }
    // One primitive: with triangles the renderer passes a count of 3 to glDrawElements.
    int GetNumPrimitives() const override { return 1; }
};
} // namespace

// Adds nothing of its own. Every test uses the m_Render, m_Log, Trace and CallsOf members that
// RendererSession provides.
class RenderWizGLTest : public RendererSession
{
};

TEST_F(RenderWizGLTest, InitCreatesTheWindowContextAndInitialState)
{
    // The fixture has already started the renderer, so it must report itself able to draw.
    EXPECT_TRUE(m_Render->IsRenderable());
    // Raw 0xC000 is 49152 / 65536 = 0.75, the width-to-height ratio of the 240 by 320 viewport
    // that SetTarget sets later.
    EXPECT_EQ(m_Render->GetAspect().GetRaw(), 0xC000);
    // Rotation about Z by 90 degrees.
    EXPECT_EQ(m_Render->GetScreenRotation(),
              RawMatrix({0, 65536, 0, 0, -65536, 0, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536}));
    // Later tests bind units 0 and 1, so at least two units are needed.
    EXPECT_GT(m_Render->GetMaxTextureUnits(), 1);
    EXPECT_GT(m_Render->GetMaxLights(), 0);
    EXPECT_GT(m_Render->GetMaxTextureSize(), 0);

    // The trace holds every driver call since start-up, so it must contain at least the ten
    // initial-state calls plus the EGL set-up before them.
    Lines trace = Trace();
    ASSERT_GE(trace.size(), 11u);
    // Only a line that both starts with the eglChooseConfig call and carries this exact attribute
    // list counts. A config request with other sizes or in another order fails the check.
    bool chose = false;
    for (std::string const& line : trace)
        chose |= line.find("eglChooseConfig(") == 0 &&
                 line.find("[0x3024 5, 0x3023 6, 0x3022 5, 0x3021 0, 0x3025 16, 0x302A 1024, 0x302C 1024, "
                           "EGL_NONE]") != std::string::npos;
    EXPECT_TRUE(chose);
    // Start-up creates exactly one context and one window surface and makes them current once.
    EXPECT_EQ(Count(trace, "eglCreateContext("), 1);
    EXPECT_EQ(Count(trace, "eglCreateWindowSurface("), 1);
    EXPECT_EQ(Count(trace, "eglMakeCurrent("), 1);
    // The last ten calls of start-up set the default GL state in this order, so nothing else may
    // run between them and the end of Init.
    Lines const initialState = {"glCullFace(0x0405)",
                                "glEnable(0x0B71)",
                                "glDepthFunc(0x0203)",
                                "glEnable(0x0BA1)",
                                "glEnable(0x0B57)",
                                "glColor4f(1, 1, 1, 1)",
                                "glPointSize(12.5)",
                                "glPointParameterfv(0x8129, [1 0 0])",
                                "glPointParameterf(0x8126, 0)",
                                "glPointParameterf(0x8127, 12.5)"};
    EXPECT_EQ(Lines(trace.end() - 10, trace.end()), initialState);

    // Init logs its own debug line first, before any capability lines.
    Lines log = m_Log.TakeLines();
    EXPECT_EQ(log.front(), "[D] RenderWizGL::Init");
    EXPECT_TRUE(HasLine(log, "[I] MaxTextureUnits=" + Int(m_Render->GetMaxTextureUnits())));
    EXPECT_TRUE(HasLine(log, "[I] MaxLights=" + Int(m_Render->GetMaxLights())));
    EXPECT_TRUE(HasLine(log, "[I] MaxTextureSize=" + Int(m_Render->GetMaxTextureSize())));
    // A label counts only when a line starts with it and carries text after it. Exactly four means
    // each description appears once and has a value.
    int described = 0;
    for (std::string const& line : log)
        for (const char* label : {"[I] OpenGL Vendor:     ", "[I] OpenGL Renderer:   ",
                                  "[I] OpenGL Version:    ", "[I] OpenGL Extensions: "})
            described += line.compare(0, std::strlen(label), label) == 0 && line.size() > std::strlen(label);
    EXPECT_EQ(described, 4);
}

TEST_F(RenderWizGLTest, ClearAlwaysEnablesDepthWritesAndNeverClearsTheStencil)
{
    // One row per flag combination: the expected calls, and whether the stencil error line must be
    // logged.
    struct Case
    {
        int flags;
        Lines calls;
        bool stencilLine;
    };
    // Bit 1 adds 0x0100 to the clear mask and bit 2 adds 0x4000, so flags 3 give 0x4100. Bit 4
    // adds nothing but the error line, so flags 4 make no glClear and flags 7 clear like 3. Depth
    // writes are switched on first in every case, because GL's clear of the depth buffer obeys the
    // depth mask and a blend mode may have turned it off.
    Case const cases[] = {
        {0, {"glDepthMask(GL_TRUE)"}, false},
        {1, {"glDepthMask(GL_TRUE)", "glClear(0x0100)"}, false},
        {2, {"glDepthMask(GL_TRUE)", "glClear(0x4000)"}, false},
        {3, {"glDepthMask(GL_TRUE)", "glClear(0x4100)"}, false},
        {4, {"glDepthMask(GL_TRUE)"}, true},
        {7, {"glDepthMask(GL_TRUE)", "glClear(0x4100)"}, true},
    };
    for (Case const& c : cases)
    {
        // Drops earlier lines so the stencil check sees only what this Clear logged.
        m_Log.TakeLines();
        EXPECT_EQ(CallsOf([&] { m_Render->Clear(c.flags); }), c.calls) << "flags " << c.flags;
        Lines log = m_Log.TakeLines();
        EXPECT_EQ(HasLine(log, "[E] RenderWizGL::Clear: StencilBuffer not supported by WIZ."), c.stencilLine)
            << "flags " << c.flags;
    }
    // The clear colour reaches GL as floats unchanged. The depth value goes as raw fixed point:
    // 0.5 times 65536 is 32768.
    EXPECT_EQ(CallsOf(
                  [&] {
                      m_Render->SetColorClearValue({0.25f, 0.5f, 0.75f, 1.0f});
                  }),
              Lines{"glClearColor(0.25, 0.5, 0.75, 1)"});
    EXPECT_EQ(CallsOf([&] { m_Render->SetDepthClearValue(Fixed(0.5f)); }), Lines{"glClearDepthx(32768)"});
}

TEST_F(RenderWizGLTest, ProjectionIsTurnedByTheScreenRotationAndMatricesReachGLAsFixedPoint)
{
    // Raw values 1 to 16 make each entry of the result show which entry of the input it came from.
    Matrix4T<Fixed> const p = RawMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // Rotation x P: the first row becomes P's second, the second P's first negated.
    Matrix4T<Fixed> const turned = RawMatrix({5, 6, 7, 8, -1, -2, -3, -4, 9, 10, 11, 12, 13, 14, 15, 16});
    // The renderer switches to the projection stack, loads the turned matrix as fixed point, and
    // switches back. View and model calls then need no mode switch of their own.
    EXPECT_EQ(
        CallsOf([&] { m_Render->SetProjectionMatrix(p); }),
        (Lines{"glMatrixMode(0x1701)", "glLoadMatrixx(" + Fixeds(turned) + ")", "glMatrixMode(0x1700)"}));
    // The renderer keeps the turned matrix, not the one passed in. Row 0 of the result holds 5 to
    // 8, which was P's row 1.
    EXPECT_EQ(m_Render->GetProjectionMatrix(), turned);

    // Identity plus a translation in the last row, with raw values 100, -200 and 300.
    Matrix4T<Fixed> const v =
        RawMatrix({65536, 0, 0, 0, 0, 65536, 0, 0, 0, 0, 65536, 0, 100, -200, 300, 65536});
    // The view matrix is loaded straight onto the current stack, which SetProjectionMatrix left as
    // the model-view one.
    EXPECT_EQ(CallsOf([&] { m_Render->SetViewMatrix(v); }), Lines{"glLoadMatrixx(" + Fixeds(v) + ")"});
    EXPECT_EQ(m_Render->GetViewMatrix(), v);

    // A drawable with nothing to draw still gets its matrix pushed and popped.
    Ptr<PolygonGeometry> empty = PolygonGeometry::Create();
    // Pushing, multiplying and popping leaves the view matrix on the stack for the next Draw, even
    // when the drawable has nothing to draw.
    EXPECT_EQ(CallsOf([&] { m_Render->Draw(empty, p); }),
              (Lines{"glPushMatrix()", "glMultMatrixx(" + Fixeds(p) + ")", "glPopMatrix()"}));
    // The model matrix is remembered as passed, without the view applied.
    EXPECT_EQ(m_Render->GetModelMatrix(), p);
}

TEST_F(RenderWizGLTest, LightsAreEnabledUpToTheLimitAndPlacedFromTheirWorldMatrix)
{
    // The light limit comes from the driver, so the expected lists are built from it rather than
    // fixed.
    int const max = m_Render->GetMaxLights();
    // The ambient colour is given as RGB and sent with an alpha of 1 appended.
    EXPECT_EQ(CallsOf(
                  [&] {
                      m_Render->SetAmbientLight({0.25f, 0.5f, 0.125f});
                  }),
              Lines{"glLightModelfv(0x0B53, [0.25 0.5 0.125 1])"});

    m_Log.TakeLines();
    Lines all;
    // One enable per light, counting up from the first light enum, 0x4000 + i. Asking for two more
    // than the limit enables all of them and logs one warning.
    for (int i = 0; i < max; ++i)
        all.push_back("glEnable(" + Hex(0x4000 + i) + ")");
    EXPECT_EQ(CallsOf([&] { m_Render->SetLights(short(max + 2)); }), all);
    EXPECT_TRUE(HasLine(m_Log.TakeLines(), "[W] RenderWizGL::SetLights: lights exceed max lights."));

    // Every light index is touched on each call: the first two enabled and the rest disabled. A
    // light left on by the previous call is turned off.
    Lines two = {"glEnable(0x4000)", "glEnable(0x4001)"};
    for (int i = 2; i < max; ++i)
        two.push_back("glDisable(" + Hex(0x4000 + i) + ")");
    EXPECT_EQ(CallsOf([&] { m_Render->SetLights(2); }), two);
    // A negative count still makes one call per light and logs nothing, unlike a count over the
    // limit.
    EXPECT_EQ(CallsOf([&] { m_Render->SetLights(-1); }).size(), size_t(max));
    EXPECT_TRUE(m_Log.TakeLines().empty());

    // The third row (11, 22, 33, 44) and the fourth row (1000, 2000, 3000, 65536) are distinct, so
    // the trace shows which row each light type reads.
    Matrix4T<Fixed> const world =
        RawMatrix({65536, 0, 0, 0, 0, 65536, 0, 0, 11, 22, 33, 44, 1000, 2000, 3000, 65536});
    Ptr<Light> light = Light::Create();
    light->SetColor({0.5f, 0.25f, 1.0f});
    // Light index 1 maps to 0x4001. The diffuse colour is the light's colour with alpha 1, and the
    // other two colour parameters are sent as black with alpha 1.
    Lines const colours = {"glLightfv(0x4001, 0x1201, [0.5 0.25 1 1])",
                           "glLightfv(0x4001, 0x1200, [0 0 0 1])", "glLightfv(0x4001, 0x1202, [0 0 0 1])"};
    light->SetType(Light::Directional);
    // A directional light takes its direction from the third row and forces w to 0, so the 44 in
    // that row is dropped.
    Lines directional = {"glLightxv(0x4001, 0x1203, [11 22 33 0])"};
    directional.insert(directional.end(), colours.begin(), colours.end());
    EXPECT_EQ(CallsOf([&] { m_Render->SetLight(1, light, world); }), directional);
    light->SetType(Light::Point);
    // A point light takes its position from the fourth row unchanged, including 65536 (1.0) as w.
    Lines point = {"glLightxv(0x4001, 0x1203, [1000 2000 3000 65536])"};
    point.insert(point.end(), colours.begin(), colours.end());
    EXPECT_EQ(CallsOf([&] { m_Render->SetLight(1, light, world); }), point);

    // An ambient light type reaches no GL call here and logs one error instead.
    light->SetType(Light::Ambient);
    EXPECT_TRUE(CallsOf([&] { m_Render->SetLight(1, light, world); }).empty());
    EXPECT_EQ(m_Log.TakeLines(), Lines{"[E] LightType #0 unhandled"});
    light->SetType(Light::Point);
    // Valid indices are 0 to max-1, so an index equal to the limit is refused with no call.
    EXPECT_TRUE(CallsOf([&] { m_Render->SetLight(short(max), light, world); }).empty());
    EXPECT_EQ(m_Log.TakeLines(), Lines{"[E] RenderWizGL::SetLight: light exceeds limits."});
}

TEST_F(RenderWizGLTest, FogIsSetOnlyWhenItChanges)
{
    struct Case
    {
        int mode;
        Lines modeCalls;
    };
    // Modes 0 to 2 map to three fog equations. Any other value sends no mode call but still sends
    // the remaining settings.
    Case const cases[] = {
        {0, {"glFogf(0x0B65, 9729)"}}, // GL_LINEAR
        {1, {"glFogf(0x0B65, 2048)"}}, // GL_EXP
        {2, {"glFogf(0x0B65, 2049)"}}, // GL_EXP2
        {9, {}},                       // the mode stays as it was
    };
    for (Case const& c : cases)
    {
        // A new fog object each case, with the same settings apart from the mode, so each case
        // differs from the previous one only by its mode.
        Ptr<Fog> fog = Fog::Create();
        fog->m_Mode = c.mode;
        fog->m_Color = {0.5f, 0.25f, 0.75f, 1.0f};
        fog->m_Density = Fixed(0.5f);
        fog->m_Start = Fixed(10);
        fog->m_End = Fixed(100);
        // After the optional mode call come colour, density, start and end, in that order, then
        // the enable that SetFog(nullptr) later reverses.
        Lines expected = c.modeCalls;
        for (const char* line : {"glFogfv(0x0B66, [0.5 0.25 0.75 1])", "glFogf(0x0B62, 0.5)",
                                 "glFogf(0x0B63, 10)", "glFogf(0x0B64, 100)", "glEnable(0x0B60)"})
            expected.push_back(line);
        // The first call sends the whole state. The second, with nothing changed, must send
        // nothing because the renderer remembers what GL already has.
        EXPECT_EQ(CallsOf([&] { m_Render->SetFog(fog); }), expected) << "mode " << c.mode;
        EXPECT_TRUE(CallsOf([&] { m_Render->SetFog(fog); }).empty()) << "mode " << c.mode;
    }
    // A null fog disables fog once, and a second null finds it already off.
    EXPECT_EQ(CallsOf([&] { m_Render->SetFog(nullptr); }), Lines{"glDisable(0x0B60)"});
    EXPECT_TRUE(CallsOf([&] { m_Render->SetFog(nullptr); }).empty());
}

// Programs change their fog in place: a change of any setting reaches GL with
// the whole fog state, and the fog as it now is costs nothing again.
TEST_F(RenderWizGLTest, AChangedSettingOfTheSameFogReachesGL)
{
    Ptr<Fog> fog = Fog::Create();
    fog->m_Mode = 0;
    fog->m_Color = {0.5f, 0.25f, 0.75f, 1.0f};
    fog->m_Density = Fixed(0.5f);
    fog->m_Start = Fixed(10);
    fog->m_End = Fixed(100);
    // Sends the starting state before the cases, so each case's calls come from its own change
    // only.
    m_Render->SetFog(fog);

    struct Case
    {
        const char* name;
        void (*change)(Fog& fog);
        Lines calls;
    };
    // The changes build on each other: each case starts from the fog as the previous case left it.
    // A density of 0.125 therefore carries into the start, end and mode cases.
    Case const cases[] = {
        {"colour",
         [](Fog& f) {
             f.m_Color = {0.25f, 0.25f, 0.75f, 1.0f};
         },
         {"glFogf(0x0B65, 9729)", "glFogfv(0x0B66, [0.25 0.25 0.75 1])", "glFogf(0x0B62, 0.5)",
          "glFogf(0x0B63, 10)", "glFogf(0x0B64, 100)", "glEnable(0x0B60)"}},
        {"density",
         [](Fog& f) { f.m_Density = Fixed(0.125f); },
         {"glFogf(0x0B65, 9729)", "glFogfv(0x0B66, [0.25 0.25 0.75 1])", "glFogf(0x0B62, 0.125)",
          "glFogf(0x0B63, 10)", "glFogf(0x0B64, 100)", "glEnable(0x0B60)"}},
        {"start",
         [](Fog& f) { f.m_Start = Fixed(4); },
         {"glFogf(0x0B65, 9729)", "glFogfv(0x0B66, [0.25 0.25 0.75 1])", "glFogf(0x0B62, 0.125)",
          "glFogf(0x0B63, 4)", "glFogf(0x0B64, 100)", "glEnable(0x0B60)"}},
        {"end",
         [](Fog& f) { f.m_End = Fixed(30); },
         {"glFogf(0x0B65, 9729)", "glFogfv(0x0B66, [0.25 0.25 0.75 1])", "glFogf(0x0B62, 0.125)",
          "glFogf(0x0B63, 4)", "glFogf(0x0B64, 30)", "glEnable(0x0B60)"}},
        {"mode",
         [](Fog& f) { f.m_Mode = 2; },
         {"glFogf(0x0B65, 2049)", "glFogfv(0x0B66, [0.25 0.25 0.75 1])", "glFogf(0x0B62, 0.125)",
          "glFogf(0x0B63, 4)", "glFogf(0x0B64, 30)", "glEnable(0x0B60)"}},
    };
    for (Case const& c : cases)
    {
        // Changed in place through the same pointer, so the renderer must compare the settings
        // themselves; an unchanged pointer alone cannot skip the call.
        c.change(*fog);
        EXPECT_EQ(CallsOf([&] { m_Render->SetFog(fog); }), c.calls) << c.name;
        EXPECT_TRUE(CallsOf([&] { m_Render->SetFog(fog); }).empty()) << c.name;
    }
}

TEST_F(RenderWizGLTest, RepeatedShaderAndColourReachGLOnce)
{
    Ptr<Shader> shader = Shader::Create();
    Vector4T<float> const white(1, 1, 1, 1);
    // The first SetShader sends the full state. Its size is the yardstick for the later calls.
    Lines first = CallsOf([&] { m_Render->SetShader(shader, white); });
    EXPECT_FALSE(first.empty());
    // The same shader with the same colour sends nothing.
    EXPECT_TRUE(CallsOf([&] { m_Render->SetShader(shader, white); }).empty());
    // The same shader in another colour sets the whole state again.
    Lines again = CallsOf([&] { m_Render->SetShader(shader, {1, 1, 1, 0.5f}); });
    EXPECT_EQ(again.size(), first.size());
    // With no material, the colour is a fixed 0.8 grey with alpha 1, whatever the drawable colour
    // passed.
    EXPECT_EQ(again.back(), "glColor4f(0.8, 0.8, 0.8, 1)");
    Ptr<Shader> other = Shader::Create();
    // A different shader object with the same colour also resends the full state, so the shader's
    // identity is part of the comparison.
    EXPECT_EQ(CallsOf([&] { m_Render->SetShader(other, {1, 1, 1, 0.5f}); }).size(), first.size());

    m_Log.TakeLines();
    // A null shader sets only the plain white colour and warns. Repeating it with the same colour
    // then sends nothing.
    EXPECT_EQ(CallsOf([&] { m_Render->SetShader(nullptr, white); }), Lines{"glColor4f(1, 1, 1, 1)"});
    EXPECT_EQ(m_Log.TakeLines(),
              Lines{"[W] RenderWizGL::SetShader: NULL-Shader results in undefined draw behaviour."});
    EXPECT_TRUE(CallsOf([&] { m_Render->SetShader(nullptr, white); }).empty());
}

TEST_F(RenderWizGLTest, ShaderMaterialIsTintedByTheDrawablesColour)
{
    Ptr<Shader> shader = Shader::Create();
    // Without a material the defaults are used: 0.8 grey for ambient and diffuse, black for
    // specular and emission, shininess 0. The drawable's colour of 0.5 leaves them untouched.
    Lines plain = CallsOf([&] { m_Render->SetShader(shader, {0.5f, 0.5f, 0.5f, 0.5f}); });
    EXPECT_TRUE(
        InOrder(plain, {"glMaterialfv(0x0408, 0x1200, [0.8 0.8 0.8 1])",
                        "glMaterialfv(0x0408, 0x1201, [0.8 0.8 0.8 1])",
                        "glMaterialfv(0x0408, 0x1202, [0 0 0 1])", "glMaterialfv(0x0408, 0x1600, [0 0 0 1])",
                        "glMaterialf(0x0408, 0x1601, 0)", "glColor4f(0.8, 0.8, 0.8, 1)"}));

    Ptr<Material> material = Material::Create();
    material->SetAmbientColor({0.125f, 0.25f, 0.375f, 1});
    material->SetDiffuseColor({1, 0.5f, 0.25f, 1});
    material->SetSpecularColor({0.5f, 0.5f, 0.5f, 1});
    material->SetEmissionColor({0, 0.0625f, 0, 1});
    material->SetShininess(Fixed(12));
    shader->SetMaterial(material);
    // The drawable colour (0.5, 1, 1, 0.5) multiplies the diffuse colour (1, 0.5, 0.25, 1)
    // component by component, giving (0.5, 0.5, 0.25, 0.5). Ambient, specular and emission go
    // through unchanged, and shininess 12 goes as raw fixed 12 times 65536 = 786432 through the
    // fixed-point call.
    Lines lit = CallsOf([&] { m_Render->SetShader(shader, {0.5f, 1, 1, 0.5f}); });
    EXPECT_TRUE(InOrder(lit, {"glMaterialfv(0x0408, 0x1200, [0.125 0.25 0.375 1])",
                              "glMaterialfv(0x0408, 0x1201, [0.5 0.5 0.25 0.5])",
                              "glMaterialfv(0x0408, 0x1202, [0.5 0.5 0.5 1])",
                              "glMaterialfv(0x0408, 0x1600, [0 0.0625 0 1])",
                              "glMaterialx(0x0408, 0x1601, 786432)", "glColor4f(0.5, 0.5, 0.25, 0.5)"}));
    // The tinted diffuse colour is also the current colour, and it is the last call SetShader
    // makes.
    EXPECT_EQ(lit.back(), "glColor4f(0.5, 0.5, 0.25, 0.5)");
}

TEST_F(RenderWizGLTest, BlendModesSetDepthWritesBlendingAndAlphaTest)
{
    struct Case
    {
        int mode;
        Lines calls;
    };
    // Per mode, the depth mask, blending and alpha test are set in that order. Mode 1 and mode 3
    // differ only in their blend factors, mode 2 adds an alpha test with reference 0.5, mode 4
    // turns depth writes off without blending, and mode 5 sets none of the three.
    Case const cases[] = {
        {0, {"glDepthMask(GL_TRUE)", "glDisable(0x0BE2)", "glDisable(0x0BC0)"}},
        {1,
         {"glDepthMask(GL_FALSE)", "glEnable(0x0BE2)", "glBlendFunc(0x0302, 0x0303)", "glDisable(0x0BC0)"}},
        {2, {"glDepthMask(GL_TRUE)", "glDisable(0x0BE2)", "glEnable(0x0BC0)", "glAlphaFunc(0x0204, 0.5)"}},
        {3,
         {"glDepthMask(GL_FALSE)", "glEnable(0x0BE2)", "glBlendFunc(0x0001, 0x0001)", "glDisable(0x0BC0)"}},
        {4, {"glDepthMask(GL_FALSE)", "glDisable(0x0BE2)", "glDisable(0x0BC0)"}},
        {5, {}},
    };
    for (Case const& c : cases)
    {
        // A new shader each case, so no case is skipped as a repeat of the one before.
        Ptr<Shader> shader = Shader::Create();
        shader->SetBlendMode(Shader::BlendMode(c.mode));
        Lines calls = CallsOf([&] { m_Render->SetShader(shader, {1, 1, 1, 1}); });
        // Between the state switches (depth test last) and the colour.
        auto from = std::find(calls.begin(), calls.end(), "glEnable(0x0B71)");
        ASSERT_NE(from, calls.end());
        EXPECT_EQ(Lines(from + 1, calls.end() - 1), c.calls) << "mode " << c.mode;
    }
}

TEST_F(RenderWizGLTest, ShaderSwitchesAndTextureEnvironment)
{
    Ptr<Shader> shader = Shader::Create();
    shader->SetLightingEnabled(false);
    shader->SetCullingEnabled(true);
    shader->SetDepthTestEnabled(false);
    // Lighting, culling and depth test are set in that order, each as an enable or disable
    // matching the shader's switch.
    EXPECT_TRUE(InOrder(CallsOf(
                            [&] {
                                m_Render->SetShader(shader, {1, 1, 1, 1});
                            }),
                        {"glDisable(0x0B50)", "glEnable(0x0B44)", "glDisable(0x0B71)"}));
    shader->SetLightingEnabled(true);
    shader->SetCullingEnabled(false);
    shader->SetDepthTestEnabled(true);
    EXPECT_TRUE(InOrder(CallsOf(
                            [&] {
                                // A different alpha makes the colour differ from the previous
                                // call. Otherwise the same shader would be skipped as a repeat and
                                // no switches would be sent.
                                m_Render->SetShader(shader, {1, 1, 1, 0.5f});
                            }),
                        {"glEnable(0x0B50)", "glDisable(0x0B44)", "glEnable(0x0B71)"}));

    // Unit 0 modulates; unit 1 adds for reflection, modulates otherwise; blend
    // shaders leave the environment alone.
    struct Case
    {
        Shader::ShaderType type;
        Lines calls;
    };
    Case const cases[] = {
        {Shader::ShaderModulate,
         {"glTexEnvi(0x2300, 0x2200, 8448)", "glTexEnvi(0x8861, 0x8862, 1)", "glActiveTexture(0x84C1)",
          "glTexEnvi(0x8861, 0x8862, 1)", "glTexEnvi(0x2300, 0x2200, 8448)", "glActiveTexture(0x84C0)"}},
        {Shader::ShaderReflection,
         {"glTexEnvi(0x2300, 0x2200, 8448)", "glTexEnvi(0x8861, 0x8862, 1)", "glActiveTexture(0x84C1)",
          "glTexEnvi(0x8861, 0x8862, 1)", "glTexEnvi(0x2300, 0x2200, 260)", "glActiveTexture(0x84C0)"}},
        {Shader::ShaderBlend, {}},
    };
    for (Case const& c : cases)
    {
        // A new shader per case, so the shader type is the only difference from the default.
        Ptr<Shader> s = Shader::Create();
        s->SetShaderType(c.type);
        Lines calls = CallsOf([&] { m_Render->SetShader(s, {1, 1, 1, 1}); });
        // Collects texture-environment and unit-select calls from the first glTexEnvi onward. The
        // unit selects made earlier, while visiting every unit, are left out; with the blend type
        // nothing is collected.
        Lines env;
        bool started = false;
        for (std::string const& line : calls)
        {
            started |= line.compare(0, 10, "glTexEnvi(") == 0;
            if (started &&
                (line.compare(0, 10, "glTexEnvi(") == 0 || line.compare(0, 16, "glActiveTexture(") == 0))
                env.push_back(line);
        }
        EXPECT_EQ(env, c.calls) << "type " << c.type;
        // Every unit is visited, the highest first; units without a texture are switched off.
        int const units = m_Render->GetMaxTextureUnits();
        // With no texture bound on any unit, each unit gets one texture disable.
        EXPECT_EQ(Count(calls, "glDisable(0x0DE1)"), units);
        // A new shader's state begins with the default ambient material, before any texture-unit
        // work.
        EXPECT_EQ(calls.front(), "glMaterialfv(0x0408, 0x1200, [0.8 0.8 0.8 1])");
        // Units are visited from the highest down to 0, so unit 0 is active when SetShader
        // returns.
        EXPECT_TRUE(InOrder(calls, {"glActiveTexture(" + Hex(0x84C0 + units - 1) + ")",
                                    "glActiveTexture(0x84C1)", "glActiveTexture(0x84C0)"}));
    }
}

TEST_F(RenderWizGLTest, TextureIsUploadedOnceAndItsParametersSetOnEveryBind)
{
    Ptr<Texture2D> texture = MakeTexture(Image::FormatRGBA, 4, 2);
    m_Log.TakeLines();
    // The first bind of a texture creates its handle and uploads the image.
    Lines first = CallsOf([&] { m_Render->SetTexture(0, texture); });
    ASSERT_NE(texture->GetTextureHandle(), nullptr);
    // The GL name is read from the handle, so the expected trace can use whatever name the driver
    // gave.
    auto* handle = static_cast<TextureHandleWizGL*>(texture->GetTextureHandle());
    std::string const name = Int(handle->GetTexID());
    // Select the unit, enable texturing, generate and bind a name, set both pixel-store alignments
    // to 1, set one parameter to 1 before uploading, then upload with the image's own data
    // pointer. After that come a second bind, the four filter and wrap parameters, and a texture
    // matrix reset to identity. The 4 by 2 size goes into the upload unchanged.
    EXPECT_EQ(first, (Lines{"glActiveTexture(0x84C0)", "glEnable(0x0DE1)", "glGenTextures(1, [" + name + "])",
                            "glBindTexture(0x0DE1, " + name + ")", "glPixelStorei(0x0CF5, 1)",
                            "glPixelStorei(0x0D05, 1)", "glTexParameteri(0x0DE1, 0x8191, 1)",
                            "glTexImage2D(0x0DE1, 0, 0x1908, 4, 2, 0, 0x1908, 0x1401, " +
                                Pointer(texture->GetImage()->GetDataPtr()) + ")",
                            "glBindTexture(0x0DE1, " + name + ")", "glTexParameteri(0x0DE1, 0x2801, 9987)",
                            "glTexParameteri(0x0DE1, 0x2800, 9729)", "glTexParameteri(0x0DE1, 0x2802, 10497)",
                            "glTexParameteri(0x0DE1, 0x2803, 10497)", "glMatrixMode(0x1702)",
                            "glLoadIdentity()", "glMatrixMode(0x1700)"}));
    Lines log = m_Log.TakeLines();
    EXPECT_TRUE(HasLine(log, "[D] Generating Texture."));
    EXPECT_TRUE(HasLine(log, "[D] Texture: Format=0x1908 W=4 H=2"));
    // The renderer tracks one handle per uploaded texture.
    EXPECT_EQ(m_Render->GetNumTextureHandles(), 1);

    // Binding to unit 1 reuses the handle: no new name and no new upload, but the four parameters
    // are set again. The handle is per texture, not per unit, so the count stays 1.
    Lines second = CallsOf([&] { m_Render->SetTexture(1, texture); });
    EXPECT_EQ(Count(second, "glGenTextures("), 0);
    EXPECT_EQ(Count(second, "glTexImage2D("), 0);
    EXPECT_EQ(second.front(), "glActiveTexture(0x84C1)");
    EXPECT_EQ(Count(second, "glTexParameteri("), 4);
    EXPECT_EQ(m_Render->GetNumTextureHandles(), 1);

    // The image format chooses the GL format.
    struct Case
    {
        Image::Format format;
        unsigned gl;
    };
    // The same GL constant is used as the internal and the pixel format, and the pixel type is
    // always 0x1401.
    for (Case const& c : {Case{Image::FormatLuminance, 0x1909}, Case{Image::FormatRGB, 0x1907},
                          Case{Image::FormatRGBA, 0x1908}, Case{Image::FormatLuminanceAlpha, 0x190A}})
    {
        // A new texture per format, so each one is uploaded rather than reused.
        Ptr<Texture2D> t = MakeTexture(c.format, 2, 2);
        Lines calls = CallsOf([&] { m_Render->SetTexture(0, t); });
        EXPECT_EQ(
            Count(calls, "glTexImage2D(0x0DE1, 0, " + Hex(c.gl) + ", 2, 2, 0, " + Hex(c.gl) + ", 0x1401, "),
            1)
            << "format " << c.format;
    }
}

TEST_F(RenderWizGLTest, TextureFiltersFollowTheTexturesFlags)
{
    struct Case
    {
        int mip, min, mag;
        int glMin, glMag;
    };
    // The minifying parameter depends on the mip and min flags together, while the magnifying one
    // depends on the mag flag alone: 0 gives 0x2600 and 1 gives 0x2601. Row {1, 1, 1}, for
    // example, expects 0x2703 and 0x2601, and a min flag of 3 gives 0x2601 whatever the mip flag
    // is.
    Case const cases[] = {
        {0, 0, 0, 0x2700, 0x2600}, {0, 1, 0, 0x2702, 0x2600}, {0, 2, 1, 0x2600, 0x2601},
        {0, 3, 1, 0x2601, 0x2601}, {1, 0, 1, 0x2701, 0x2601}, {1, 1, 1, 0x2703, 0x2601},
        {1, 2, 0, 0x2601, 0x2600}, {1, 3, 0, 0x2601, 0x2600},
    };
    // One texture object for every row. The filters are sent on every bind, so changing the flags
    // between binds is enough.
    Ptr<Texture2D> texture = MakeTexture(Image::FormatRGB, 8, 8);
    for (Case const& c : cases)
    {
        texture->SetMipFilter(Texture::Filter(c.mip));
        texture->SetMinFilter(Texture::Filter(c.min));
        texture->SetMagFilter(Texture::Filter(c.mag));
        // Every bind after the first skips the upload but still sends the parameters read from the
        // current flags.
        Lines calls = CallsOf([&] { m_Render->SetTexture(0, texture); });
        EXPECT_TRUE(InOrder(calls, {"glTexParameteri(0x0DE1, 0x2801, " + Int(c.glMin) + ")",
                                    "glTexParameteri(0x0DE1, 0x2800, " + Int(c.glMag) + ")"}))
            << "mip " << c.mip << " min " << c.min << " mag " << c.mag;
    }
}

TEST_F(RenderWizGLTest, TextureTransformBecomesTheTextureMatrix)
{
    Ptr<Texture2D> texture = MakeTexture(Image::FormatRGB, 8, 8);
    Ptr<TextureTransform> transform = TextureTransform::Create();
    transform->SetTranslation({Fixed(0.25f), Fixed(0.5f), Fixed(0)});
    transform->SetScaling({Fixed(2), Fixed(2), Fixed(1)});
    texture->SetTextureTransform(transform);
    // Binding to unit 1 still loads the transform into the texture matrix, as the last three calls
    // of SetTexture.
    Lines calls = CallsOf([&] { m_Render->SetTexture(1, texture); });
    // The local matrix is computed here, after the bind, to get the exact matrix the renderer
    // loaded.
    transform->ComputeLocalMatrix();
    EXPECT_EQ(Lines(calls.end() - 3, calls.end()),
              (Lines{"glMatrixMode(0x1702)", "glLoadMatrixx(" + Fixeds(transform->GetLocalMatrixRef()) + ")",
                     "glMatrixMode(0x1700)"}));
    // Guards against a pass where the renderer loaded identity and the transform also came out as
    // identity.
    EXPECT_NE(transform->GetLocalMatrixRef(), Matrix4T<Fixed>::Identity);
}

TEST_F(RenderWizGLTest, UnusableTexturesAreLoggedAndLeaveTheUnitEnabled)
{
    m_Log.TakeLines();
    // 256 by 128 are both powers of two, so the texture uploads and no dimension error is logged.
    Ptr<Texture2D> good = MakeTexture(Image::FormatRGB, 256, 128);
    EXPECT_EQ(Count(CallsOf([&] { m_Render->SetTexture(0, good); }), "glTexImage2D("), 1);
    EXPECT_FALSE(HasLine(m_Log.TakeLines(), "[E] SetTexture Texture dimensions not power of 2."));

    Ptr<Texture2D> odd = MakeTexture(Image::FormatRGB, 100, 64);
    // A 100-pixel width is refused before a name is generated. The unit is still selected and
    // enabled and its texture matrix is still reset, but no handle is created.
    EXPECT_EQ(CallsOf([&] { m_Render->SetTexture(0, odd); }),
              (Lines{"glActiveTexture(0x84C0)", "glEnable(0x0DE1)", "glMatrixMode(0x1702)",
                     "glLoadIdentity()", "glMatrixMode(0x1700)"}));
    EXPECT_EQ(m_Log.TakeLines(), Lines{"[E] SetTexture Texture dimensions not power of 2."});
    EXPECT_EQ(odd->GetTextureHandle(), nullptr);

    // Runs only when twice the limit is at most 16384, so the width passed as a short stays in
    // range.
    int const tooLarge = m_Render->GetMaxTextureSize() * 2;
    if (tooLarge <= 16384)
    {
        // Two bytes per pixel and a single row keep the image small while its width is over the
        // limit.
        Ptr<Texture2D> large = MakeTexture(Image::FormatLuminanceAlpha, short(tooLarge), 1);
        EXPECT_EQ(Count(CallsOf([&] { m_Render->SetTexture(0, large); }), "glTexImage2D("), 0);
        EXPECT_EQ(m_Log.TakeLines(), Lines{"[E] SetTexture Texture size exceeding limits."});
    }

    // Valid units are 0 to count-1. Passing the count itself makes no call and logs the unit
    // number.
    int const units = m_Render->GetMaxTextureUnits();
    EXPECT_TRUE(CallsOf([&] { m_Render->SetTexture(units, good); }).empty());
    EXPECT_EQ(m_Log.TakeLines(),
              Lines{"[E] SetTexture Pass #" + Int(units) + " exceeding GL_MAX_TEXTURE_UNITS"});

    // No texture, a texture that is not an image texture, an image texture without an image.
    Ptr<RenderTarget> target = RenderTarget::Create();
    Ptr<Texture2D> blank = Texture2D::Create();
    // In all three cases the unit is selected, texturing is disabled and name 0 is bound, so
    // nothing from an earlier bind stays active.
    for (Texture* t : {static_cast<Texture*>(nullptr), static_cast<Texture*>(target.Get()),
                       static_cast<Texture*>(blank.Get())})
        EXPECT_EQ(CallsOf([&] { m_Render->SetTexture(1, t); }),
                  (Lines{"glActiveTexture(0x84C1)", "glDisable(0x0DE1)", "glBindTexture(0x0DE1, 0)"}));
}

TEST_F(RenderWizGLTest, StaticArraysAreUploadedOnceAndDrawnFromBuffers)
{
    // All six arrays are static, so each one gets its own buffer on the first draw.
    Ptr<PolygonGeometry> g = MakeTriangle(0x3F);
    m_Log.TakeLines();
    Lines calls = CallsOf([&] { m_Render->Draw(g); });
    auto* handle = static_cast<RenderPolygonHandleWizGL*>(g->GetRenderPolygonHandle());
    ASSERT_NE(handle, nullptr);
    // One handle per geometry, kept by the renderer.
    EXPECT_EQ(m_Render->GetNumPolygonHandles(), 1);
    // The buffer names are read back from the handle, so the expected trace holds the names the
    // driver actually gave.
    std::string const v = Int(handle->GetVertexBuffer()), i = Int(handle->GetIndexBuffer()),
                      n = Int(handle->GetNormalBuffer()), c = Int(handle->GetColorBuffer()),
                      t0 = Int(handle->GetTexCoordBuffer(0)), t1 = Int(handle->GetTexCoordBuffer(1));
    // Each upload generates a name, binds it, copies the array from the geometry's own memory with
    // the same usage constant, and unbinds. The unbind means a later client-memory draw does not
    // read from the buffer by mistake.
    auto upload = [](std::string const& name, const char* target, int size, const void* data)
    {
        return Lines{
            "glGenBuffers(1, [" + name + "])", std::string("glBindBuffer(") + target + ", " + name + ")",
            std::string("glBufferData(") + target + ", " + Int(size) + ", " + Pointer(data) + ", 0x88E4)",
            std::string("glBindBuffer(") + target + ", 0)"};
    };
    PolygonGeometryData const& d = *g->m_Data;
    Lines expected;
    // Uploads go in this order: vertices, indices, normals, colours, coordinate set 0, coordinate
    // set 1. The sizes are those worked out in MakeTriangle.
    for (Lines const& part :
         {upload(v, "0x8892", 36, d.m_Vertices.data()), upload(i, "0x8893", 6, d.m_Indices.data()),
          upload(n, "0x8892", 36, d.m_Normals.data()), upload(c, "0x8892", 48, d.m_Colors.data()),
          upload(t0, "0x8892", 24, d.m_TexCoords[0].data()),
          upload(t1, "0x8892", 24, d.m_TexCoords[1].data())})
        expected.insert(expected.end(), part.begin(), part.end());
    // Arrays are set up from texture unit 1 down to 0, then colours, normals and vertices. Each
    // pointer is NULL, which means offset zero in the buffer bound just before it.
    for (const char* line : {"glClientActiveTexture(0x84C1)", "glEnableClientState(0x8078)"})
        expected.push_back(line);
    expected.push_back("glBindBuffer(0x8892, " + t1 + ")");
    for (const char* line : {"glTexCoordPointer(2, 0x1406, 0, NULL)", "glClientActiveTexture(0x84C0)",
                             "glEnableClientState(0x8078)"})
        expected.push_back(line);
    expected.push_back("glBindBuffer(0x8892, " + t0 + ")");
    for (const char* line : {"glTexCoordPointer(2, 0x1406, 0, NULL)", "glEnableClientState(0x8076)"})
        expected.push_back(line);
    expected.push_back("glBindBuffer(0x8892, " + c + ")");
    for (const char* line : {"glColorPointer(4, 0x1406, 0, NULL)", "glEnableClientState(0x8075)"})
        expected.push_back(line);
    expected.push_back("glBindBuffer(0x8892, " + n + ")");
    for (const char* line : {"glNormalPointer(0x1406, 0, NULL)", "glEnableClientState(0x8074)"})
        expected.push_back(line);
    expected.push_back("glBindBuffer(0x8892, " + v + ")");
    expected.push_back("glVertexPointer(3, 0x1406, 0, NULL)");
    // The draw uses the bound index buffer from offset zero: triangles, 3 unsigned shorts.
    expected.push_back("glBindBuffer(0x8893, " + i + ")");
    // Afterwards the client states are disabled, unit 0 is left as the client-active unit, and
    // both buffer targets are unbound, so no later draw inherits this geometry's arrays.
    for (const char* line :
         {"glDrawElements(0x0004, 3, 0x1403, NULL)", "glDisableClientState(0x8074)",
          "glDisableClientState(0x8076)", "glDisableClientState(0x8075)", "glClientActiveTexture(0x84C1)",
          "glDisableClientState(0x8078)", "glClientActiveTexture(0x84C0)", "glDisableClientState(0x8078)",
          "glBindBuffer(0x8892, 0)", "glBindBuffer(0x8893, 0)"})
        expected.push_back(line);
    EXPECT_EQ(calls, expected);
    // One debug line per generated buffer, six in all.
    EXPECT_EQ(Count(m_Log.TakeLines(), "[D] RenderPolygonHandleWizGL::GenBuffer: BufferID #0x"), 6);

    // Later changes to static arrays are not uploaded again.
    g->SetVertexArray({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
    // The handle keeps its buffers, so the draw uses the old vertex buffer and the new positions
    // never reach GL.
    Lines again = CallsOf([&] { m_Render->Draw(g); });
    EXPECT_EQ(Count(again, "glGenBuffers("), 0);
    EXPECT_EQ(Count(again, "glBufferData("), 0);
    EXPECT_TRUE(InOrder(again, {"glBindBuffer(0x8892, " + v + ")", "glVertexPointer(3, 0x1406, 0, NULL)"}));
    EXPECT_EQ(m_Render->GetNumPolygonHandles(), 1);
}

TEST_F(RenderWizGLTest, APolygonHandleDeletesItsBuffersWhenDestroyed)
{
    Ptr<PolygonGeometry> g =
        MakeTriangle(PolygonGeometryData::StaticVertices | PolygonGeometryData::StaticIndices);
    // Made directly, outside Draw, to check its upload and teardown on their own.
    Ptr<RenderPolygonHandleWizGL> handle = NewObject<RenderPolygonHandleWizGL>(m_Render.Get());
    // Only the two static arrays get buffers: vertices and indices.
    handle->CreateBufferData(g);
    std::string const v = Int(handle->GetVertexBuffer()), i = Int(handle->GetIndexBuffer());
    // Buffers in their field order: vertices, normals, indices, ...
    EXPECT_EQ(CallsOf([&] { handle = nullptr; }),
              (Lines{"glDeleteBuffers(1, [" + v + "])", "glDeleteBuffers(1, [" + i + "])"}));
    // A geometry without vertices gets no buffers.
    Ptr<RenderPolygonHandleWizGL> empty = NewObject<RenderPolygonHandleWizGL>(m_Render.Get());
    Ptr<PolygonGeometry> none = PolygonGeometry::Create();
    none->SetStatic(0x3F);
    // With no vertices, CreateBufferData makes no buffer even though every array is marked static.
    EXPECT_TRUE(CallsOf([&] { empty->CreateBufferData(none); }).empty());
}

TEST_F(RenderWizGLTest, TheHandlesOfTexturesAndGeometriesThatAreGoneAreFreedBeforeTheNextUpload)
{
    // One highway per race: a long session must not keep every race's buffers.
    Ptr<PolygonGeometry> kept = MakeTriangle(0x3F);
    m_Render->Draw(kept);
    Ptr<Texture2D> keptTexture = MakeTexture(Image::FormatRGBA, 4, 2);
    m_Render->SetTexture(0, keptTexture);
    for (int race = 0; race < 3; ++race)
    {
        Ptr<PolygonGeometry> highway = MakeTriangle(0x3F);
        m_Render->Draw(highway);
        auto* handle = static_cast<RenderPolygonHandleWizGL*>(highway->GetRenderPolygonHandle());
        std::string const v = Int(handle->GetVertexBuffer());
        Ptr<Texture2D> icon = MakeTexture(Image::FormatRGBA, 4, 2);
        m_Render->SetTexture(0, icon);
        std::string const name = Int(static_cast<TextureHandleWizGL*>(icon->GetTextureHandle())->GetTexID());
        // Each count is two: the kept object and this race's object. The objects released in the
        // previous race, including the temporary triangle drawn at the end of that race, were
        // freed when this race's upload ran.
        EXPECT_EQ(m_Render->GetNumPolygonHandles(), 2);
        EXPECT_EQ(m_Render->GetNumTextureHandles(), 2);
        // Releasing both references leaves their handles for the renderer to free later.
        highway = nullptr;
        icon = nullptr;
        // Nothing is freed until something new is uploaded.
        EXPECT_EQ(m_Render->GetNumPolygonHandles(), 2);
        // Drawing a new triangle first deletes the released texture, then the released geometry's
        // buffers, and only then generates buffers for the new one. The temporary triangle dies
        // after this statement and is freed by the next upload.
        Lines const next = CallsOf([&] { m_Render->Draw(MakeTriangle(0x3F)); });
        EXPECT_TRUE(
            InOrder(next, {"glDeleteTextures(1, [" + name + "])", "glDeleteBuffers(1, [" + v + "])"}));
        EXPECT_GT(Count(next, "glGenBuffers("), 0);
    }
    // What is still in use keeps its objects.
    EXPECT_NE(static_cast<RenderPolygonHandleWizGL*>(kept->GetRenderPolygonHandle())->GetVertexBuffer(), 0u);
    EXPECT_NE(static_cast<TextureHandleWizGL*>(keptTexture->GetTextureHandle())->GetTexID(), 0u);
    // Only the kept texture's handle remains: the last icon was freed by the final draw in the
    // loop.
    EXPECT_EQ(m_Render->GetNumTextureHandles(), 1);
}

TEST_F(RenderWizGLTest, DynamicArraysAreDrawnFromClientMemory)
{
    // No array is static, so no buffer is made and every pointer is a client address.
    Ptr<PolygonGeometry> g = MakeTriangle(0);
    Lines calls = CallsOf([&] { m_Render->Draw(g); });
    EXPECT_EQ(Count(calls, "glGenBuffers("), 0);
    // Buffer 0 is bound before each coordinate pointer and before the index pointer, so GL reads
    // the addresses as memory rather than as buffer offsets.
    EXPECT_TRUE(InOrder(calls, {"glBindBuffer(0x8892, 0)",
                                "glTexCoordPointer(2, 0x1406, 0, " + Pointer(g->GetTexCoordPointer(1)) + ")",
                                "glBindBuffer(0x8892, 0)",
                                "glTexCoordPointer(2, 0x1406, 0, " + Pointer(g->GetTexCoordPointer(0)) + ")",
                                "glColorPointer(4, 0x1406, 0, " + Pointer(g->GetColorPointer()) + ")",
                                "glNormalPointer(0x1406, 0, " + Pointer(g->GetNormalPointer()) + ")",
                                "glVertexPointer(3, 0x1406, 0, " + Pointer(g->GetVertexPointer()) + ")",
                                "glBindBuffer(0x8893, 0)",
                                "glDrawElements(0x0004, 3, 0x1403, " + Pointer(g->GetIndexPointer()) + ")"}));

    // The count comes from the index array: four indices give 4, sent with the lines mode.
    g->SetPrimitiveType(PolygonGeometryData::Lines);
    g->SetIndexArray({0, 1, 1, 2});
    EXPECT_EQ(Count(CallsOf([&] { m_Render->Draw(g); }),
                    "glDrawElements(0x0001, 4, 0x1403, " + Pointer(g->GetIndexPointer()) + ")"),
              1);
}

TEST_F(RenderWizGLTest, AnOverriddenIndexPointerIsUsedOnlyForDynamicIndices)
{
    // Its indices are dynamic, so the overridden pointer is what reaches GL.
    Ptr<WindowGeometry> g = WindowGeometry::Create();
    g->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    g->SetIndexArray({0, 1, 2, 1, 3, 2});
    Lines calls = CallsOf([&] { m_Render->Draw(g); });
    ASSERT_EQ(g->GetIndexPointer(), g->m_Data->m_Indices.data() + 3);
    // One primitive gives a count of 3, starting at the pointer shifted by three indices.
    EXPECT_EQ(Count(calls, "glDrawElements(0x0004, 3, 0x1403, " + Pointer(g->GetIndexPointer()) + ")"), 1);

    // Static indices are drawn from offset 0 of their buffer.
    Ptr<WindowGeometry> s = WindowGeometry::Create();
    s->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    s->SetIndexArray({0, 1, 2, 1, 3, 2});
    // With static indices, the buffer holds all six and the draw starts at its first index. The
    // override's shift of three is not applied.
    s->SetStatic(PolygonGeometryData::StaticIndices);
    EXPECT_EQ(Count(CallsOf([&] { m_Render->Draw(s); }), "glDrawElements(0x0004, 3, 0x1403, NULL)"), 1);
}

TEST_F(RenderWizGLTest, PointSpritesAreDrawnAsArrays)
{
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    // Point sprites draw from the vertex array alone, with the count set by SetPrimitiveCount.
    g->SetPrimitiveType(PolygonGeometryData::PointSprites);
    g->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    g->SetPrimitiveCount(4);
    Lines calls = CallsOf([&] { m_Render->Draw(g); });
    // Sprite state is enabled before anything else and disabled right after the draw.
    EXPECT_EQ(calls.front(), "glEnable(0x8861)");
    // glDrawArrays with mode 0 draws 4 points from index 0. Both buffer targets are unbound both
    // before and after it.
    EXPECT_TRUE(InOrder(calls, {"glBindBuffer(0x8893, 0)", "glDrawArrays(0x0000, 0, 4)", "glDisable(0x8861)",
                                "glBindBuffer(0x8892, 0)", "glBindBuffer(0x8893, 0)"}));
    EXPECT_EQ(Count(calls, "glDrawElements("), 0);
}

TEST_F(RenderWizGLTest, SecondUnitCoordinatesFollowTheShaderType)
{
    Ptr<Shader> shader = Shader::Create();
    // Blend shaders without a second set reuse the first on unit 1.
    Ptr<PolygonGeometry> g = MakeTriangle(0x10);
    // An empty second set gives unit 1 no coordinates of its own.
    g->SetTexCoordArray(1, {});
    g->SetShader(shader);
    shader->SetShaderType(Shader::ShaderBlend);
    Lines blend = CallsOf([&] { m_Render->Draw(g); });
    std::string const t0 =
        Int(static_cast<RenderPolygonHandleWizGL*>(g->GetRenderPolygonHandle())->GetTexCoordBuffer(0));
    // With the blend type, unit 1 is given the buffer of set 0.
    EXPECT_TRUE(InOrder(blend, {"glClientActiveTexture(0x84C1)", "glEnableClientState(0x8078)",
                                "glBindBuffer(0x8892, " + t0 + ")", "glTexCoordPointer(2, 0x1406, 0, NULL)",
                                "glClientActiveTexture(0x84C0)"}));

    // Other shaders without a second set switch unit 1's array off.
    shader->SetShaderType(Shader::ShaderModulate);
    // With the modulate type, unit 1's array is switched off while unit 0's stays on.
    EXPECT_TRUE(InOrder(CallsOf([&] { m_Render->Draw(g); }),
                        {"glClientActiveTexture(0x84C1)", "glDisableClientState(0x8078)",
                         "glClientActiveTexture(0x84C0)", "glEnableClientState(0x8078)"}));

    // Reflection copies the first set into the second, every draw, and draws it from client memory.
    shader->SetShaderType(Shader::ShaderReflection);
    // All arrays are dynamic here, so the copied set is drawn from client memory.
    Ptr<PolygonGeometry> r = MakeTriangle(0);
    r->SetShader(shader);
    Lines reflection = CallsOf([&] { m_Render->Draw(r); });
    // Set 1 is read back after the draw and must match set 0 point by point.
    Array<Vector2T<float>> set0, set1;
    r->GetTexCoordArray(0, set0);
    r->GetTexCoordArray(1, set1);
    ASSERT_EQ(set1.size(), set0.size());
    for (size_t k = 0; k < set0.size(); ++k)
        EXPECT_TRUE(set1[k].x == set0[k].x && set1[k].y == set0[k].y);
    // Unit 1's pointer is the client address of set 1, set before its client state is enabled.
    EXPECT_TRUE(
        InOrder(reflection, {"glClientActiveTexture(0x84C1)",
                             "glTexCoordPointer(2, 0x1406, 0, " + Pointer(r->GetTexCoordPointer(1)) + ")",
                             "glEnableClientState(0x8078)", "glClientActiveTexture(0x84C0)"}));
    // Without normals there is nothing to reflect.
    r->SetNormalArray({});
    EXPECT_TRUE(InOrder(
        CallsOf([&] { m_Render->Draw(r); }),
        {"glClientActiveTexture(0x84C1)", "glDisableClientState(0x8078)", "glClientActiveTexture(0x84C0)"}));
}

TEST_F(RenderWizGLTest, NothingToDrawMakesNoHandleAndNoCall)
{
    // A vertex with no indices gives nothing to draw. No call is made and no handle is created.
    Ptr<PolygonGeometry> none = PolygonGeometry::Create();
    none->SetVertexArray({{0, 0, 0}});
    EXPECT_TRUE(CallsOf([&] { m_Render->Draw(none); }).empty());
    EXPECT_EQ(none->GetRenderPolygonHandle(), nullptr);
    // A null drawable is ignored entirely.
    EXPECT_TRUE(CallsOf([&] { m_Render->Draw(static_cast<Drawable*>(nullptr)); }).empty());

    // Indices without vertices would make GL read through a null pointer.
    Ptr<PolygonGeometry> hollow = PolygonGeometry::Create();
    hollow->SetIndexArray({0, 1, 2});
    EXPECT_TRUE(CallsOf([&] { m_Render->Draw(hollow); }).empty());
    EXPECT_EQ(hollow->GetRenderPolygonHandle(), nullptr);
    // Neither geometry left a handle behind.
    EXPECT_EQ(m_Render->GetNumPolygonHandles(), 0);
}

TEST_F(RenderWizGLTest, TargetsAlwaysDrawIntoTheWindow)
{
    Ptr<RenderTarget> target = RenderTarget::Create();
    // Exactly two calls: make the window current, then set the viewport.
    Lines calls = CallsOf([&] { m_Render->SetTarget(target); });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].compare(0, 15, "eglMakeCurrent("), 0);
    // None of the surfaces or the context is null, so even a render target draws into the window.
    EXPECT_EQ(calls[0].find("NULL"), std::string::npos);
    // The viewport covers the whole 240 by 320 window.
    EXPECT_EQ(calls[1], "glViewport(0, 0, 240, 320)");
    // A null target makes the same make-current call.
    EXPECT_EQ(CallsOf([&] { m_Render->SetTarget(nullptr); })[0], calls[0]);
}

TEST_F(RenderWizGLTest, SwapReportsGLAndEGLErrors)
{
    // Flush, wait for GL, swap, then both error queries. The trace appends return values, as in "=
    // 1".
    Lines calls = CallsOf([&] { m_Render->SwapBuffers(); });
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "glFlush()");
    EXPECT_EQ(calls[1], "eglWaitGL() = 1");
    EXPECT_EQ(calls[2].compare(0, 15, "eglSwapBuffers("), 0);
    EXPECT_EQ(calls[3].compare(0, 11, "glGetError("), 0);
    EXPECT_EQ(calls[4].compare(0, 12, "eglGetError("), 0);
    m_Log.TakeLines();

    // Called on the driver directly, behind the renderer's back, so that GL records an error for
    // the next swap to find.
    GLAPI::glEnable(0x1234); // an invalid capability
    m_Render->SwapBuffers();
    // The swap logs the GL error code once, in unpadded hex.
    EXPECT_EQ(m_Log.TakeLines(), Lines{"[E] RenderWizGL: GL ERROR = 0x500"});
    // The error was taken by the report.
    m_Render->SwapBuffers();
    EXPECT_TRUE(m_Log.TakeLines().empty());
}

TEST_F(RenderWizGLTest, ExitUnloadsEveryResourceLastFirstAndTheDriver)
{
    // Two textures bound to the same unit in turn. Each one is uploaded and gets its own handle.
    Ptr<Texture2D> a = MakeTexture(Image::FormatRGB, 2, 2), b = MakeTexture(Image::FormatRGB, 2, 2);
    m_Render->SetTexture(0, a);
    m_Render->SetTexture(0, b);
    // Only the vertex array is static, so the geometry owns exactly one buffer.
    Ptr<PolygonGeometry> g = MakeTriangle(PolygonGeometryData::StaticVertices);
    m_Render->Draw(g);
    auto* ha = static_cast<TextureHandleWizGL*>(a->GetTextureHandle());
    auto* hb = static_cast<TextureHandleWizGL*>(b->GetTextureHandle());
    auto* hg = static_cast<RenderPolygonHandleWizGL*>(g->GetRenderPolygonHandle());
    std::string const na = Int(ha->GetTexID()), nb = Int(hb->GetTexID()), ng = Int(hg->GetVertexBuffer());
    // Lower-case, unpadded hex, as in the Unload log lines. This differs from Hex, which pads to
    // four upper-case digits.
    auto hex = [](unsigned value)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%x", value);
        return std::string(text);
    };
    std::string const hexA = hex(ha->GetTexID()), hexB = hex(hb->GetTexID()),
                      hexG = hex(hg->GetVertexBuffer());
    m_Log.TakeLines();

    Lines calls = CallsOf([&] { m_Render->Exit(); });
    // Seven calls: textures deleted in reverse upload order (b before a), then the buffer, then
    // the context released with null surfaces, the surface destroyed, the context destroyed, and
    // the display terminated.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0], "glDeleteTextures(1, [" + nb + "])");
    EXPECT_EQ(calls[1], "glDeleteTextures(1, [" + na + "])");
    EXPECT_EQ(calls[2], "glDeleteBuffers(1, [" + ng + "])");
    EXPECT_EQ(calls[3].compare(0, 15, "eglMakeCurrent("), 0);
    EXPECT_NE(calls[3].find(", NULL, NULL, NULL)"), std::string::npos);
    EXPECT_EQ(calls[4].compare(0, 18, "eglDestroySurface("), 0);
    EXPECT_EQ(calls[5].compare(0, 18, "eglDestroyContext("), 0);
    EXPECT_EQ(calls[6].compare(0, 13, "eglTerminate("), 0);
    EXPECT_EQ(GL, nullptr);
    // After Exit the renderer no longer reports itself able to draw.
    EXPECT_FALSE(m_Render->IsRenderable());
    // The handles still exist but are emptied: their names are zeroed and their link to the
    // renderer is cleared.
    EXPECT_EQ(ha->GetTexID(), 0u);
    EXPECT_EQ(hb->GetRenderer(), nullptr);
    EXPECT_EQ(hg->GetVertexBuffer(), 0u);
    // The renderer's lists of handles are empty after Exit.
    EXPECT_EQ(m_Render->GetNumTextureHandles(), 0);
    EXPECT_EQ(m_Render->GetNumPolygonHandles(), 0);
    Lines log = m_Log.TakeLines();
    // The log follows the same order as the calls, ending with the driver's shutdown line.
    EXPECT_TRUE(InOrder(
        log, {"[D] RenderWizGL::Exit", "[D] TextureHandleWizGL::Unload: Delete Texture #" + hexB,
              "[D] TextureHandleWizGL::Unload: Delete Texture #" + hexA,
              "[D] RenderPolygonHandleWizGL::Unload: Delete BufferID #" + hexG, "[I] GLAPI_Exit done."}));

    // A second Exit has nothing left to do.
    m_Render->Exit();
    // The second Exit logs only its entry line and makes no call.
    EXPECT_EQ(m_Log.TakeLines(), Lines{"[D] RenderWizGL::Exit"});
    m_Render = nullptr;
}

TEST_F(RenderWizGLTest, RenderTargetHandleMakesAPbufferOnce)
{
    // Made directly, so that its surface can be checked without a render target.
    Ptr<RenderTargetHandleWizGL> handle = NewObject<RenderTargetHandleWizGL>();
    m_Log.TakeLines();
    // Asks for a 64 by 32 surface on the renderer's own display.
    handle->CreateSurface(m_Render->GetDisplay(), 64, 32);
    EXPECT_NE(handle->GetSurface(), EGL_NO_SURFACE);
    EXPECT_NE(handle->GetTexID(), 0u);
    Lines log = m_Log.TakeLines();
    // The chosen config is logged before the success line. Each attribute gets a line, and the
    // texture name is logged once.
    EXPECT_TRUE(InOrder(log, {"[D] Surface Config", "[D] RenderWizGL: CreatePBuffer succeeded."}));
    EXPECT_GE(Count(log, "[D] Wiz.EGL_RED_SIZE: "), 1);
    EXPECT_EQ(Count(log, "[D] TexID=0x"), 1);

    // A handle that already has a surface makes no call on a second request.
    EXPECT_TRUE(CallsOf([&] { handle->CreateSurface(m_Render->GetDisplay(), 64, 32); }).empty());
    // Unload destroys the surface before deleting its texture, and resets the surface to
    // EGL_NO_SURFACE.
    Lines unload = CallsOf([&] { handle->Unload(); });
    ASSERT_EQ(unload.size(), 2u);
    EXPECT_EQ(unload[0].compare(0, 18, "eglDestroySurface("), 0);
    EXPECT_EQ(unload[1].compare(0, 17, "glDeleteTextures("), 0);
    EXPECT_EQ(handle->GetSurface(), EGL_NO_SURFACE);
    EXPECT_EQ(Count(m_Log.TakeLines(), "[D] TextureHandleWizGL::Unload: Delete Texture #0x"), 1);

    // A display that does not exist: the failure line carries both error codes.
    Ptr<RenderTargetHandleWizGL> failing = NewObject<RenderTargetHandleWizGL>();
    // A null display makes config selection fail, so no surface is made.
    failing->CreateSurface(nullptr, 64, 32);
    Lines failed = m_Log.TakeLines();
    // One error line carrying the EGL and GL error codes. It is the only line logged.
    EXPECT_EQ(failed,
              Lines{"[E] RenderWizGL::CreateSurface: eglChooseConfig failed. eglError=0x3008  glError=0x0"});
}

// Start-up failures, each with its own message.
class RenderWizGLStartTest : public RendererSession
{
protected:
    // Empty SetUp, so the base class's SetUp is not called. Each test calls Start itself, after
    // setting up its directory or environment.
    void SetUp() override {}
};

TEST_F(RenderWizGLStartTest, WithoutTheDriverInitFails)
{
    // The fixture's empty directory becomes the working directory, so no driver can be found.
    WorkingDir empty(m_Dir.Path());
    EXPECT_FALSE(Start());
    // The driver failed to load, so Start logs this line and the renderer cannot draw.
    EXPECT_TRUE(HasLine(m_Log.TakeLines(), "[E] GLAPI_Init failed."));
    EXPECT_FALSE(m_Render->IsRenderable());
}

TEST_F(RenderWizGLStartTest, ADriverWithoutADisplayFailsInit)
{
    // The stand-in driver answers every call with 0: no display.
    WorkingDir standIn(fs::path(VELMORA_TEST_DRIVER_DIR) / "complete");
    EXPECT_FALSE(Start());
    Lines log = m_Log.TakeLines();
    // The driver loads, so the generic failure line is absent. Start stops at the display and logs
    // that as its last line.
    EXPECT_EQ(log.back(), "[E] eglGetDisplay returned NO_DISPLAY.");
    EXPECT_FALSE(HasLine(log, "[E] GLAPI_Init failed."));
    EXPECT_FALSE(m_Render->IsRenderable());
}

TEST_F(RenderWizGLStartTest, WithoutAWindowSurfaceInitFailsSilently)
{
    // A window is demanded where no display can be opened.
    EnvSetting window("VELMORA_WINDOW", "1");
    EnvSetting display("DISPLAY", nullptr);
    EnvSetting driver("SDL_VIDEODRIVER", "x11");
    EXPECT_FALSE(Start());
    // Start fails without logging any error line.
    for (std::string const& line : m_Log.TakeLines())
        EXPECT_NE(line.compare(0, 4, "[E] "), 0) << line;
    EXPECT_FALSE(m_Render->IsRenderable());
}

TEST(RenderWizGLFunctionsTest, ScreenRotationGoesToTheFrameBufferDevice)
{
    TempDir dir;
    LogCapture log;
    // A path that does not exist: the requested rotation is logged, then a warning that the device
    // could not be opened.
    SetScreenRotation(3, (dir / "missing").c_str());
    EXPECT_EQ(log.TakeLines(),
              (Lines{"[D] SetScreenRotation: 3", "[W] SetScreenRotation: cannot open " + (dir / "missing")}));
    // A file that is not a frame-buffer device refuses the request.
    ASSERT_TRUE(WriteText(dir / "fb", "x"));
    // The file opens but refuses the request, which gives a different warning.
    SetScreenRotation(1, (dir / "fb").c_str());
    EXPECT_EQ(log.TakeLines(), (Lines{"[D] SetScreenRotation: 1",
                                      "[W] SetScreenRotation: request refused by " + (dir / "fb")}));
}

TEST(RenderWizGLFunctionsTest, VertexTransformWorksInFixedPoint)
{
    // Row vector times matrix: x' = -y + 5, y' = x + 6, z' = z + 7.
    Matrix4T<Fixed> m =
        RawMatrix({0, 65536, 0, 0, -65536, 0, 0, 0, 0, 0, 65536, 0, 5 << 16, 6 << 16, 7 << 16, 65536});
    // For (1, 2, 3): x' = -2 + 5 = 3, y' = 1 + 6 = 7 and z' = 3 + 7 = 10, matching the row-vector
    // rule above.
    Vector3T<float> r = VertexTransform({1, 2, 3}, m);
    EXPECT_EQ(r.x, 3.0f);
    EXPECT_EQ(r.y, 7.0f);
    EXPECT_EQ(r.z, 10.0f);
    // 0.1 becomes raw 6553 (truncated), and comes back as exactly that.
    r = VertexTransform({0.1f, 0, 0}, Matrix4T<Fixed>::Identity);
    EXPECT_EQ(r.x, 6553.0f / 65536.0f);
    // Products are fixed multiplies: 0.5 * 3 in fixed point.
    m = Matrix4T<Fixed>::Identity;
    m.m[0] = Fixed(3);
    // Scaling only entry 0 by 3 gives x = 0.5 times 3 = 1.5. y meets the identity's 1 at entry 5
    // and stays -1.25.
    r = VertexTransform({0.5f, -1.25f, 0}, m);
    EXPECT_EQ(r.x, 1.5f);
    EXPECT_EQ(r.y, -1.25f);
}
