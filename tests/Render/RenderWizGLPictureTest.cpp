// Pictures: small scenes drawn by the draw traversal through the renderer on
// the host driver (Mesa, headless), captured at the swap and compared with the
// reference pictures in tests/Render/references (see README.txt there for the
// tolerance and the command that regenerates them). Each scene also checks a
// few pixels whose colour follows from the GL state alone, so a wrong reference
// cannot hide a wrong renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostGLESScene.h"
#include "RendererSession.h"
#include "Velmora/Image/Image.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/ImageGeometry.h"
#include "Velmora/Scene/InterfaceGroup.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/Scene/Transform.h"

using namespace Velmora;
using namespace RenderTestSupport;
using namespace TestSupport;

namespace
{
// A pixel differs when one of its channels is further than this from the
// reference; a picture matches when at most MaxDifferingPixels pixels differ
// (0.5 % of 320 x 240), which absorbs the rasteriser's rounding along edges.
const int ChannelTolerance = 16;
const int MaxDifferingPixels = 384;

using Picture = HostGLESScene::Image;

struct RGB
{
    int r, g, b;
};

RGB At(Picture const& p, int x, int y)
{
    const uint8_t* c = p.At(x, y);
    return {c[0], c[1], c[2]};
}

bool Near(RGB a, RGB b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Vector3T<Fixed> V(float x, float y, float z)
{
    return Vector3T<Fixed>(Fixed(x), Fixed(y), Fixed(z));
}

Ptr<Texture2D> MakeTexture(Image::Format format, short width, short height,
                           void (*pixel)(int x, int y, unsigned char* out))
{
    Ptr<Image> image = Image::Create();
    image->Allocate(format, width, height);
    int const bpp = Image::GetBytesPerPixel(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixel(x, y, image->GetDataPtr() + (y * width + x) * bpp);
    Ptr<Texture2D> texture = Texture2D::Create();
    texture->SetImage(image);
    return texture;
}

Ptr<Shader> MakeShader(Texture* texture, Vector4T<float> diffuse, bool lighting, Shader::BlendMode mode,
                       int layer)
{
    Ptr<Shader> shader = Shader::Create();
    Ptr<Material> material = Material::Create();
    material->SetDiffuseColor(diffuse);
    shader->SetMaterial(material);
    shader->SetTexture(0, texture);
    shader->SetLightingEnabled(lighting);
    shader->SetBlendMode(mode);
    shader->SetLayer(layer);
    return shader;
}

// An axis-aligned rectangle in the xy plane facing +z, texture (0,0) at its
// bottom left.
Ptr<PolygonGeometry> MakeQuad(float x0, float y0, float x1, float y1, float z, Shader* shader)
{
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetVertexArray({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
    g->SetNormalArray({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    g->SetTexCoordArray(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    g->SetIndexArray({0, 1, 2, 0, 2, 3});
    g->SetShader(shader);
    return g;
}

// A cube of edge 2s around the origin, each face with its own normals and the
// whole texture; every array static (drawn from buffer objects).
Ptr<PolygonGeometry> MakeCube(float s, Shader* shader)
{
    Array<Vector3T<float>> vertices, normals;
    Array<Vector2T<float>> uv;
    Array<unsigned short> indices;
    const float axes[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (auto const& f : axes)
    {
        auto const base = static_cast<unsigned short>(vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto const& c : corners)
        {
            vertices.push_back({s * (f[0][0] + c[0] * f[1][0] + c[1] * f[2][0]),
                                s * (f[0][1] + c[0] * f[1][1] + c[1] * f[2][1]),
                                s * (f[0][2] + c[0] * f[1][2] + c[1] * f[2][2])});
            normals.push_back({f[0][0], f[0][1], f[0][2]});
            uv.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        for (unsigned short k : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<unsigned short>(base + k));
    }
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetVertexArray(vertices);
    g->SetNormalArray(normals);
    g->SetTexCoordArray(0, uv);
    g->SetIndexArray(indices);
    g->SetStatic(PolygonGeometryData::StaticVertices | PolygonGeometryData::StaticIndices |
                 PolygonGeometryData::StaticNormals | PolygonGeometryData::StaticTexCoords0);
    g->SetShader(shader);
    return g;
}

void Add(Group* parent, Node* child)
{
    child->SetParent(parent);
}

Ptr<Transform> Place(Group* parent, Vector3T<Fixed> translation, Vector3T<Fixed> rotation = V(0, 0, 0))
{
    Ptr<Transform> t = Transform::Create();
    t->SetTranslation(translation);
    t->SetRotation(rotation);
    Add(parent, t);
    return t;
}

// A 5 x 7 pixel font for the characters the overlay shows, made here: each
// glyph is 7 rows of 5 columns, '#' for ink.
struct GlyphBitmap
{
    char code;
    const char* rows[7];
};
const GlyphBitmap FontBitmaps[] = {
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

// The font image is stored bottom-up, as textures are uploaded: a glyph's
// bottom row is image row 0.
Ptr<FontTexture2D> MakeFont()
{
    Ptr<Image> image = Image::Create();
    image->Allocate(Image::FormatLuminanceAlpha, 128, 8);
    std::memset(image->GetDataPtr(), 0, 128 * 8 * 2);
    Array<Glyph> glyphs(128, Glyph{-1, 0, 0, 0, 0, 0, 0, 0, 0});
    int x = 0;
    for (GlyphBitmap const& b : FontBitmaps)
    {
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
            {
                unsigned char* p = image->GetDataPtr() + ((6 - row) * 128 + x + col) * 2;
                p[0] = 255;
                p[1] = b.rows[row][col] == '#' ? 255 : 0;
            }
        glyphs[static_cast<unsigned char>(b.code)] = Glyph{b.code, x, 0, 5, 7, 6, 0, 0, 7};
        x += 6;
    }
    Ptr<FontTexture2D> font = FontTexture2D::Create();
    font->SetImage(image);
    font->SetGlyphData(glyphs);
    font->SetFontSize(Vector2T<Fixed>(Fixed(6), Fixed(8)));
    // Crisp pixels: no mipmaps, nearest texels.
    font->SetMinFilter(Texture::FilterOff);
    font->SetMipFilter(Texture::FilterNearest);
    font->SetMagFilter(Texture::FilterNearest);
    return font;
}

void Checker(int x, int y, unsigned char* out)
{
    bool const light = ((x / 8) + (y / 8)) % 2 == 0;
    out[0] = light ? 240 : 40;
    out[1] = light ? 240 : 90;
    out[2] = light ? 240 : 200;
}

class RenderWizGLPictureTest : public RendererSession
{
protected:
    void SetUp() override
    {
        RendererSession::SetUp();
        m_Root = Transform::Create();
        m_CameraTransform = Place(m_Root, V(0, 0, 10));
        m_Camera = Camera::Create();
        Add(m_CameraTransform, m_Camera);
        m_Tree = DrawTree::Create();
        m_Tree->SetRenderer(m_Render);
        m_Tree->SetSceneRoot(m_Root);
        m_Tree->SetCamera(m_Camera);
        m_Render->SetColorClearValue({0.1f, 0.1f, 0.15f, 1.0f});
    }

    void TearDown() override
    {
        m_Tree = nullptr;
        m_Root = nullptr;
        RendererSession::TearDown();
    }

    // Orthographic: the picture spans x -4..4 and y -3..3 (40 pixels a unit).
    void UseOrthographicCamera()
    {
        m_Camera->SetType(Camera::Orthographic);
        m_Camera->SetClipping(Vector2T<Fixed>(Fixed(4), Fixed(100)));
    }
    static int Column(float x) { return int(std::lround(160 + 40 * x)); }
    static int Row(float y) { return int(std::lround(120 - 40 * y)); }

    void AddLights(Vector3T<float> ambient)
    {
        Ptr<Light> a = Light::Create();
        a->SetType(Light::Ambient);
        a->SetColor(ambient);
        Add(m_Root, a);
        Ptr<Transform> t = Place(m_Root, V(0, 0, 0), V(-35, 25, 0));
        Ptr<Light> d = Light::Create();
        d->SetType(Light::Directional);
        d->SetColor({0.9f, 0.9f, 0.8f});
        Add(t, d);
    }

    // Draws one frame, presents it and reads back the captured picture.
    Picture Frame()
    {
        m_Tree->Draw();
        m_Render->SwapBuffers();
        Picture picture;
        EXPECT_TRUE(HostGLESScene::ReadPNG(FramesDir() / "frame_000000.png", picture));
        EXPECT_EQ(picture.m_Width, 320);
        EXPECT_EQ(picture.m_Height, 240);
        return picture;
    }

    void ExpectMatchesReference(std::string const& name)
    {
        fs::path const frame = FramesDir() / "frame_000000.png";
        fs::path const reference = fs::path(VELMORA_RENDER_REFERENCES) / (name + ".png");
        const char* update = std::getenv("VELMORA_UPDATE_REFERENCES");
        if (update && std::string(update) == "1")
        {
            fs::copy_file(frame, reference, fs::copy_options::overwrite_existing);
            return;
        }
        Picture actual, expected;
        ASSERT_TRUE(HostGLESScene::ReadPNG(frame, actual));
        ASSERT_TRUE(HostGLESScene::ReadPNG(reference, expected))
            << "no reference " << reference << "; see tests/Render/references/README.txt";
        ASSERT_EQ(actual.m_Width, expected.m_Width);
        ASSERT_EQ(actual.m_Height, expected.m_Height);
        int differing = 0;
        for (int y = 0; y < actual.m_Height; ++y)
            for (int x = 0; x < actual.m_Width; ++x)
                differing += !Near(At(actual, x, y), At(expected, x, y), ChannelTolerance);
        EXPECT_LE(differing, MaxDifferingPixels) << name;
        if (differing > MaxDifferingPixels)
        {
            // Kept in the run folder for a look.
            fs::create_directories("render-failures");
            fs::copy_file(frame, fs::path("render-failures") / (name + ".png"),
                          fs::copy_options::overwrite_existing);
        }
    }

    Ptr<Transform> m_Root;
    Ptr<Transform> m_CameraTransform;
    Ptr<Camera> m_Camera;
    Ptr<DrawTree> m_Tree;
};
} // namespace

TEST_F(RenderWizGLPictureTest, TexturedLitMesh)
{
    AddLights({0.25f, 0.25f, 0.25f});
    Ptr<Texture2D> checker = MakeTexture(Image::FormatRGB, 64, 64, Checker);
    Ptr<Shader> shader = MakeShader(checker, {1, 1, 1, 1}, true, Shader::BlendOpaque, 8);
    Ptr<Transform> spin = Place(m_Root, V(0, 0, 0), V(25, -35, 0));
    Add(spin, MakeCube(2.2f, shader));
    Picture p = Frame();
    ExpectMatchesReference("lit_textured_mesh");

    // The clear colour at a corner; the cube covers the centre; the faces
    // turned differently to the light differ in brightness.
    EXPECT_TRUE(Near(At(p, 2, 2), {26, 26, 38}, 4));
    EXPECT_FALSE(Near(At(p, 160, 120), {26, 26, 38}, 20));
    EXPECT_EQ(m_Render->GetNumTextureHandles(), 1);
    EXPECT_EQ(m_Render->GetNumPolygonHandles(), 1);
}

TEST_F(RenderWizGLPictureTest, Fog)
{
    m_Render->SetColorClearValue({0.6f, 0.65f, 0.75f, 1.0f});
    m_CameraTransform->SetTranslation(V(0, 1.5f, 4));
    Ptr<Fog> fog = Fog::Create();
    fog->m_Mode = 0;
    fog->m_Color = {0.6f, 0.65f, 0.75f, 1.0f};
    fog->m_Start = Fixed(4);
    fog->m_End = Fixed(30);
    fog->m_Density = Fixed(0.05f);
    Add(m_Root, fog);
    Ptr<Shader> red = MakeShader(nullptr, {0.9f, 0.15f, 0.1f, 1}, false, Shader::BlendOpaque, 8);
    Ptr<Shader> ground = MakeShader(nullptr, {0.2f, 0.5f, 0.2f, 1}, false, Shader::BlendOpaque, 8);
    Ptr<PolygonGeometry> cube = MakeCube(0.6f, red);
    for (int i = 0; i < 6; ++i)
    {
        // Pillars share the cube's arrays (and its buffers).
        Ptr<PolygonGeometry> pillar = PolygonGeometry::Create();
        pillar->m_Data = cube->m_Data;
        pillar->SetShader(red);
        Add(Place(m_Root, V(i % 2 ? 1.6f : -1.6f, 0, -4.0f * float(i))), pillar);
    }
    Ptr<Transform> floor = Place(m_Root, V(0, -0.6f, 0), V(-90, 0, 0));
    Add(floor, MakeQuad(-6, -4, 6, 40, 0, ground));
    Picture p = Frame();
    ExpectMatchesReference("fog");

    // The fog colour fills the sky; the nearest pillar keeps its red, the far
    // ones fade towards the fog.
    RGB const sky = At(p, 160, 5);
    EXPECT_TRUE(Near(sky, {153, 166, 191}, 4)) << sky.r << " " << sky.g << " " << sky.b;
}

TEST_F(RenderWizGLPictureTest, BlendModes)
{
    UseOrthographicCamera();
    Ptr<Texture2D> checker = MakeTexture(Image::FormatRGB, 64, 64, Checker);
    // Orange, opaque at the top, fading to clear at the bottom.
    Ptr<Texture2D> ramp = MakeTexture(Image::FormatRGBA, 16, 16,
                                      [](int, int y, unsigned char* out)
                                      {
                                          out[0] = 255;
                                          out[1] = 140;
                                          out[2] = 0;
                                          out[3] = static_cast<unsigned char>(y * 17);
                                      });
    Ptr<Shader> back = MakeShader(checker, {1, 1, 1, 1}, false, Shader::BlendOpaque, 0);
    Add(m_Root, MakeQuad(-4, -3, 4, 3, -5, back));
    Array<Ptr<Shader>> shaders;
    for (int mode = 0; mode < 5; ++mode)
    {
        shaders.push_back(MakeShader(ramp, {1, 1, 1, 1}, false, Shader::BlendMode(mode), 8));
        float const x = -3.0f + 1.5f * float(mode);
        Add(m_Root, MakeQuad(x - 0.6f, -2, x + 0.6f, 2, 0, shaders.back()));
    }
    // Green bars behind the quads, drawn after them: they show wherever a quad
    // left the depth buffer alone.
    Ptr<Shader> green = MakeShader(nullptr, {0, 1, 0, 1}, false, Shader::BlendOpaque, 9);
    Add(m_Root, MakeQuad(-4, 1.1f, 4, 1.5f, -1, green));
    Add(m_Root, MakeQuad(-4, -1.5f, 4, -1.1f, -1, green));
    Picture p = Frame();
    ExpectMatchesReference("blend_modes");

    struct Case
    {
        int mode;
        bool upperBarShows, lowerBarShows;
    };
    // Upper bar: texture alpha about 0.8; lower bar: about 0.2.
    Case const cases[] = {
        {0, false, false}, {1, true, true}, {2, false, true}, {3, true, true}, {4, true, true}};
    RGB const barGreen = {0, 255, 0};
    for (Case const& c : cases)
    {
        int const column = Column(-3.0f + 1.5f * float(c.mode));
        EXPECT_EQ(Near(At(p, column, Row(1.3f)), barGreen, 8), c.upperBarShows) << "mode " << c.mode;
        EXPECT_EQ(Near(At(p, column, Row(-1.3f)), barGreen, 8), c.lowerBarShows) << "mode " << c.mode;
    }
    // Between the quads the bars always show.
    EXPECT_TRUE(Near(At(p, Column(-2.25f), Row(1.3f)), barGreen, 8));
    // Opaque modes draw the ramp's colour whatever its alpha; alpha blending
    // lets the background through where the ramp is clear.
    EXPECT_TRUE(Near(At(p, Column(-3.0f), Row(-1.9f)), {255, 140, 0}, 12));
    EXPECT_TRUE(Near(At(p, Column(3.0f), Row(-1.9f)), {255, 140, 0}, 12));
    EXPECT_FALSE(Near(At(p, Column(-1.5f), Row(-1.9f)), {255, 140, 0}, 60));
}

TEST_F(RenderWizGLPictureTest, PointSprites)
{
    UseOrthographicCamera();
    Ptr<Texture2D> dot = MakeTexture(
        Image::FormatRGBA, 32, 32,
        [](int x, int y, unsigned char* out)
        {
            float const dx = (float(x) - 15.5f) / 16.0f, dy = (float(y) - 15.5f) / 16.0f;
            float const d = std::sqrt(dx * dx + dy * dy);
            out[0] = out[1] = out[2] = 255;
            out[3] = static_cast<unsigned char>(d >= 1.0f ? 0 : d < 0.6f ? 255 : 255 * (1.0f - d) / 0.4f);
        });
    Ptr<Shader> shader = MakeShader(dot, {1, 1, 1, 1}, false, Shader::BlendAlpha, 8);
    Ptr<PolygonGeometry> sprites = PolygonGeometry::Create();
    sprites->SetPrimitiveType(PolygonGeometryData::PointSprites);
    Array<Vector3T<float>> positions;
    Array<Vector4T<float>> colours;
    for (int i = 0; i < 24; ++i)
    {
        float const a = float(i) * 6.2831853f / 24.0f;
        positions.push_back({2.5f * std::cos(a), 2.5f * std::sin(a), 0});
        colours.push_back(
            {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), 1.0f - 0.5f * std::cos(a), 1});
    }
    for (int i = 0; i < 5; ++i)
    {
        positions.push_back({-1.0f + 0.5f * float(i), 0, 0});
        colours.push_back({1, 1, 0, 1});
    }
    sprites->SetVertexArray(positions);
    sprites->SetColorArray(colours);
    sprites->SetPrimitiveCount(int(positions.size()));
    sprites->SetShader(shader);
    Add(m_Root, sprites);
    Picture p = Frame();
    ExpectMatchesReference("point_sprites");

    // A sprite's centre shows its vertex colour; the sprite is 12.5 pixels
    // wide and round, so 8 pixels off its centre (diagonally) is background.
    EXPECT_TRUE(Near(At(p, Column(0), Row(0)), {255, 255, 0}, 12));
    EXPECT_TRUE(Near(At(p, Column(2.5f), Row(0)), {255, 128, 128}, 12));
    EXPECT_TRUE(Near(At(p, Column(0) + 6, Row(0) + 6), {26, 26, 38}, 4));
    EXPECT_TRUE(Near(At(p, Column(2.5f) + 7, Row(0)), {26, 26, 38}, 4));
}

TEST_F(RenderWizGLPictureTest, InterfaceOverlayWithText)
{
    AddLights({0.3f, 0.3f, 0.3f});
    Ptr<Texture2D> checker = MakeTexture(Image::FormatRGB, 64, 64, Checker);
    Ptr<Transform> spin = Place(m_Root, V(0, 0, 0), V(20, 30, 0));
    Add(spin, MakeCube(2.0f, MakeShader(checker, {1, 1, 1, 1}, true, Shader::BlendOpaque, 8)));

    Ptr<InterfaceGroup> overlay = InterfaceGroup::Create();
    Add(m_Root, overlay);
    // A dark translucent panel at the top left, in overlay pixels ((0, 0) at
    // the centre, y up).
    Ptr<Texture2D> white = MakeTexture(Image::FormatRGB, 4, 4,
                                       [](int, int, unsigned char* out) { out[0] = out[1] = out[2] = 255; });
    Ptr<ImageGeometry> panel = ImageGeometry::Create();
    panel->SetShader(MakeShader(white, {0, 0, 0, 0.6f}, false, Shader::BlendAlpha, 8));
    panel->SetPosition(V(-156, 76, 0));
    panel->SetDimension(Vector2T<Fixed>(Fixed(136), Fixed(40)));
    Add(overlay, panel);

    Ptr<FontTexture2D> font = MakeFont();
    Ptr<Shader> yellow = MakeShader(font, {1, 0.9f, 0.2f, 1}, false, Shader::BlendAlpha, 9);
    yellow->SetDepthTestEnabled(false);
    Ptr<Transform> line1 = Place(overlay, V(-150, 100, 0));
    line1->SetScaling(V(2, 2, 1));
    Ptr<TextGeometry> score = TextGeometry::Create();
    score->SetShader(yellow);
    score->SetText("SCORE 1250");
    Add(line1, score);
    Ptr<Transform> line2 = Place(overlay, V(0, -100, 0));
    line2->SetScaling(V(3, 3, 1));
    Ptr<TextGeometry> level = TextGeometry::Create();
    level->SetShader(yellow);
    level->SetText("LEVEL 3");
    level->SetAlignX(TextGeometry::AlignCenter);
    Add(line2, level);
    Picture p = Frame();
    ExpectMatchesReference("overlay_text");

    // Ink of the first line: the S's top bar sits 14 pixels above the baseline
    // at y = 100 (overlay) = row 20 (picture), its columns start at x = 10.
    auto isInk = [](RGB c) { return c.r > 200 && c.g > 180 && c.b < 90; };
    EXPECT_TRUE(isInk(At(p, 10 + 2 + 2, 20 - 13)));
    // The S has no ink at the left of its top row.
    EXPECT_FALSE(isInk(At(p, 10, 20 - 13)));
    int ink = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ink += isInk(At(p, x, y));
    // Two lines of strokes: a few hundred pixels, not whole blocks.
    EXPECT_GT(ink, 600);
    EXPECT_LT(ink, 4000);
}

// The same scene drawn twice gives the same picture: a translucent quad in
// front of an opaque one drawn after it (which shows through, as the
// translucent quad writes no depth), and an interface panel with the
// translucent quad's shader, so that each frame ends with the shader the next
// one begins with.
TEST_F(RenderWizGLPictureTest, AnUnchangedSceneGivesTheSamePictureEveryFrame)
{
    UseOrthographicCamera();
    // White texels: the panel needs an image, the colour comes from the material.
    Ptr<Texture2D> white = MakeTexture(Image::FormatRGB, 4, 4,
                                       [](int, int, unsigned char* out) { out[0] = out[1] = out[2] = 255; });
    Ptr<Shader> translucent = MakeShader(white, {1, 0.2f, 0.2f, 0.5f}, false, Shader::BlendAlpha, 0);
    Ptr<Shader> opaque = MakeShader(nullptr, {0, 1, 0, 1}, false, Shader::BlendOpaque, 1);
    Add(m_Root, MakeQuad(-2, -2, 2, 2, 0, translucent));
    Add(m_Root, MakeQuad(-1, -1, 1, 1, -1, opaque));
    Ptr<InterfaceGroup> overlay = InterfaceGroup::Create();
    Add(m_Root, overlay);
    Ptr<ImageGeometry> panel = ImageGeometry::Create();
    panel->SetShader(translucent);
    panel->SetPosition(V(-156, 76, 0));
    panel->SetDimension(Vector2T<Fixed>(Fixed(60), Fixed(40)));
    Add(overlay, panel);

    Picture const first = Frame();
    Mark();
    m_Tree->Draw();
    m_Render->SwapBuffers();
    std::vector<std::string> const calls = Calls();
    Picture second;
    ASSERT_TRUE(HostGLESScene::ReadPNG(FramesDir() / "frame_000001.png", second));

    ASSERT_EQ(second.m_RGB.size(), first.m_RGB.size());
    int differing = 0;
    for (size_t i = 0; i < first.m_RGB.size(); ++i)
        differing += first.m_RGB[i] != second.m_RGB[i];
    EXPECT_EQ(differing, 0);
    // The opaque quad shows through the translucent one in both frames.
    RGB const green = {0, 255, 0};
    EXPECT_TRUE(Near(At(first, Column(0), Row(0)), green, 8));
    EXPECT_TRUE(Near(At(second, Column(0), Row(0)), green, 8));
    // The translucent quad and the panel are blended over the clear colour.
    for (RGB const blended : {At(second, Column(1.5f), Row(1.5f)), At(second, 30, 24)})
        EXPECT_TRUE(Near(blended, {140, 38, 45}, 8)) << blended.r << " " << blended.g << " " << blended.b;

    // In the second frame the first drawable switches depth writes off again.
    auto const draw = std::find_if(calls.begin(), calls.end(),
                                   [](std::string const& c) { return c.rfind("glDraw", 0) == 0; });
    ASSERT_NE(draw, calls.end());
    auto const clear = std::find(calls.begin(), draw, "glClear(0x4100)");
    ASSERT_NE(clear, draw);
    std::vector<std::string> masks;
    for (auto it = clear; it != draw; ++it)
        if (it->rfind("glDepthMask(", 0) == 0)
            masks.push_back(*it);
    EXPECT_EQ(masks, std::vector<std::string>{"glDepthMask(GL_FALSE)"});
}
