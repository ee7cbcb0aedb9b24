// Frames of a scene the size of a race, drawn by DrawTree through RenderWizGL
// on the host GL ES driver (Mesa llvmpipe), headless at 240 x 320: a textured
// ribbon of 2000 triangles (static vertices, indices drawn through the class's
// own index pointer like the highway's window), 60 obstacles of 200 triangles
// sharing one mesh, 200 point sprites and 40 lines of overlay text, two of
// them rewritten every frame like the race's read-outs.
//
// Reported per frame: real time (fps), the main thread's CPU time (engine +
// driver calls) and, in the ProcessCPU variant, the CPU time of the whole
// process (with llvmpipe's rasteriser threads). Run from the run folder:
//   cd build/run && ./bench_Render --benchmark_filter=RaceFrame
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Render/Wiz/RenderWizGL.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/InterfaceGroup.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Texture2D.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
Vector3T<Fixed> V(float x, float y, float z)
{
    return Vector3T<Fixed>(Fixed(x), Fixed(y), Fixed(z));
}

Ptr<Transform> Place(Group* parent, Vector3T<Fixed> translation, Vector3T<Fixed> rotation = V(0, 0, 0))
{
    Ptr<Transform> t = Transform::Create();
    t->SetTranslation(translation);
    t->SetRotation(rotation);
    t->SetParent(parent);
    return t;
}

// The fill only needs to be non-uniform. Each byte is (i * 37) ^ (i >> 7) cut to 8 bits, so for i
// = 200 the value is 7400 ^ 1 = 7401, stored as 233.
Ptr<Texture2D> MakeTexture(Image::Format format, short size)
{
    Ptr<Image> image = Image::Create();
    image->Allocate(format, size, size);
    int const bytes = size * size * Image::GetBytesPerPixel(format);
    for (int i = 0; i < bytes; ++i)
        image->GetDataPtr()[i] = static_cast<unsigned char>((i * 37) ^ (i >> 7));
    Ptr<Texture2D> texture = Texture2D::Create();
    texture->SetImage(image);
    return texture;
}

// Each call builds its own Material with a white diffuse colour. Two shaders made from the same
// arguments are still separate objects.
Ptr<Shader> MakeShader(Texture* texture, bool lighting, Shader::BlendMode mode, int layer)
{
    Ptr<Shader> shader = Shader::Create();
    Ptr<Material> material = Material::Create();
    material->SetDiffuseColor({1, 1, 1, 1});
    shader->SetMaterial(material);
    shader->SetTexture(0, texture);
    shader->SetLightingEnabled(lighting);
    shader->SetBlendMode(mode);
    shader->SetLayer(layer);
    return shader;
}

// The highway's way of drawing: the class hands out the index pointer.
class Ribbon : public PolygonGeometry
{
public:
    // The override only forwards to the base class, but because it is virtual, index reads go
    // through this class, the way the highway draws.
    static Ribbon* Create() { return NewObject<Ribbon>(); }
    unsigned short const* GetIndexPointer() const override { return PolygonGeometry::GetIndexPointer(); }
};

// With 1000 segments there are 1001 rows of two vertices, 2002 in all, and 6000 indices. The
// largest index, 2001, fits in unsigned short. Rows step 0.25 down z, so the ribbon is 250 units
// long, 3 wide, and weaves 2 units either side of x = 0.
Ptr<PolygonGeometry> MakeRibbon(Shader* shader)
{
    Array<Vector3T<float>> vertices, normals;
    Array<Vector2T<float>> uv;
    Array<unsigned short> indices;
    int const segments = 1000; // 2000 triangles
    for (int i = 0; i <= segments; ++i)
    {
        float const z = -0.25f * float(i);
        float const x = 2.0f * std::sin(float(i) * 0.02f);
        float const y = -1.0f + 0.5f * std::sin(float(i) * 0.013f);
        vertices.push_back({x - 1.5f, y, z});
        vertices.push_back({x + 1.5f, y, z});
        normals.push_back({0, 1, 0});
        normals.push_back({0, 1, 0});
        uv.push_back({0, float(i) * 0.25f});
        uv.push_back({1, float(i) * 0.25f});
    }
    for (int i = 0; i < segments; ++i)
    {
        auto const a = static_cast<unsigned short>(2 * i);
        // Each quad becomes two triangles over its four corners. For segment i = 5 (a = 10) the
        // indices are 10, 11, 13 and 10, 13, 12.
        for (int k : {0, 1, 3, 0, 3, 2})
            indices.push_back(static_cast<unsigned short>(a + k));
    }
    Ptr<Ribbon> g = Ribbon::Create();
    g->SetVertexArray(vertices);
    g->SetNormalArray(normals);
    g->SetTexCoordArray(0, uv);
    g->SetIndexArray(indices);
    // Vertices, normals and the first texture coordinates are marked static. The index array is
    // not in the mask.
    g->SetStatic(PolygonGeometryData::StaticVertices | PolygonGeometryData::StaticNormals |
                 PolygonGeometryData::StaticTexCoords0);
    g->SetShader(shader);
    return g;
}

// A 10 x 10 sphere: 200 triangles, every array static.
Ptr<PolygonGeometry> MakeObstacleMesh()
{
    // The grid has 11 x 11 = 121 vertices, because both ends of each ring are kept, giving 100
    // quads, 200 triangles and 600 indices. Positions are scaled to radius 0.4 while the normals
    // stay unit length.
    Array<Vector3T<float>> vertices, normals;
    Array<Vector2T<float>> uv;
    Array<unsigned short> indices;
    int const n = 10;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
        {
            float const theta = 3.14159265f * float(i) / float(n);
            float const phi = 6.2831853f * float(j) / float(n);
            Vector3T<float> p(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            vertices.push_back(p * 0.4f);
            normals.push_back(p);
            uv.push_back({float(j) / float(n), float(i) / float(n)});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            auto const a = static_cast<unsigned short>(i * (n + 1) + j);
            // b is the same column on the next ring. For i = 1, j = 2 this gives a = 13 and b =
            // 24.
            auto const b = static_cast<unsigned short>(a + n + 1);
            for (unsigned short k :
                 {a, b, static_cast<unsigned short>(a + 1), static_cast<unsigned short>(a + 1), b,
                  static_cast<unsigned short>(b + 1)})
                indices.push_back(k);
        }
    Ptr<PolygonGeometry> g = PolygonGeometry::Create();
    g->SetVertexArray(vertices);
    g->SetNormalArray(normals);
    g->SetTexCoordArray(0, uv);
    g->SetIndexArray(indices);
    g->SetStatic(0x1F);
    return g;
}

Ptr<FontTexture2D> MakeFont()
{
    Ptr<Image> image = Image::Create();
    image->Allocate(Image::FormatLuminanceAlpha, 128, 64);
    // Two bytes per pixel. The even byte is always 255; the odd byte is 0 on every third pixel and
    // 255 otherwise.
    for (int i = 0; i < 128 * 64 * 2; ++i)
        image->GetDataPtr()[i] = static_cast<unsigned char>((i % 2) ? ((i / 2) % 3 ? 255 : 0) : 255);
    Array<Glyph> glyphs(128, Glyph{-1, 0, 0, 0, 0, 0, 0, 0, 0});
    // Slots 0 to 31 keep the -1 code. Characters 32 to 127 are laid out on a 16 x 6 grid of 8 x 10
    // cells, which fits the 128 x 64 image: 'A' (65) gets 8 and 20.
    for (int c = 32; c < 128; ++c)
        glyphs[static_cast<size_t>(c)] = Glyph{c, (c % 16) * 8, (c / 16 - 2) * 10, 7, 9, 8, 0, 0, 9};
    Ptr<FontTexture2D> font = FontTexture2D::Create();
    font->SetImage(image);
    font->SetGlyphData(glyphs);
    font->SetFontSize(Vector2T<Fixed>(Fixed(8), Fixed(10)));
    return font;
}

class RaceScene
{
public:
    // The logger is set up only when none exists yet. If Render::Init fails, m_Ready stays false
    // and the scene is left empty, but the destructor still calls m_Render->Exit.
    RaceScene()
    {
        setenv("VELMORA_WINDOW", "0", 1);
        unsetenv("VELMORA_CAPTURE");
        unsetenv("VELMORA_GL_TRACE");
        Fixed::InitLookupTables();
        if (!Logger::Instance())
            Logger::Init("/dev/null");
        m_Render = Render::Create();
        if (!m_Render->Init())
            return;
        m_Ready = true;

        m_Root = Transform::Create();
        Ptr<Transform> cameraTransform = Place(m_Root, V(0, 1.5f, 4), V(-10, 0, 0));
        m_Camera = Camera::Create();
        // The clipping range is 1 to 200 and the fog runs from 20 to 120, so the far part of the
        // 250-unit ribbon lies past the clipping range.
        m_Camera->SetClipping(Vector2T<Fixed>(Fixed(1), Fixed(200)));
        m_Camera->SetParent(cameraTransform);

        Ptr<Light> ambient = Light::Create();
        ambient->SetColor({0.3f, 0.3f, 0.3f});
        ambient->SetParent(m_Root);
        Ptr<Light> sun = Light::Create();
        sun->SetType(Light::Directional);
        sun->SetColor({0.8f, 0.8f, 0.7f});
        sun->SetParent(Place(m_Root, V(0, 0, 0), V(-40, 20, 0)));
        Ptr<Fog> fog = Fog::Create();
        fog->m_Color = {0.1f, 0.1f, 0.2f, 1};
        fog->m_Start = Fixed(20);
        fog->m_End = Fixed(120);
        fog->SetParent(m_Root);

        Ptr<Texture2D> road = MakeTexture(Image::FormatRGB, 256);
        MakeRibbon(MakeShader(road, true, Shader::BlendOpaque, 4))->SetParent(m_Root);

        Ptr<PolygonGeometry> mesh = MakeObstacleMesh();
        Ptr<Shader> capsule = MakeShader(MakeTexture(Image::FormatRGB, 64), true, Shader::BlendOpaque, 8);
        Ptr<Shader> mine = MakeShader(MakeTexture(Image::FormatRGB, 64), true, Shader::BlendOpaque, 8);
        // All 60 obstacles share one mesh. Every third one, i = 0, 3, 6 and so on, uses mine (20
        // in all) and the other 40 use capsule. x cycles through -1, 0 and 1, and z runs from -2
        // down to -120.
        for (int i = 0; i < 60; ++i)
        {
            Ptr<PolygonGeometry> obstacle = PolygonGeometry::Create();
            // Copying m_Data shares the mesh's arrays, so the 60 drawables hold a single set of
            // geometry.
            obstacle->m_Data = mesh->m_Data;
            obstacle->SetShader(i % 3 ? capsule : mine);
            float const z = -2.0f - 2.0f * float(i);
            obstacle->SetParent(Place(m_Root, V(float(i % 3 - 1), -0.5f, z)));
        }

        Ptr<PolygonGeometry> sprites = PolygonGeometry::Create();
        sprites->SetPrimitiveType(PolygonGeometryData::PointSprites);
        Array<Vector3T<float>> points;
        Array<Vector4T<float>> colours;
        for (int i = 0; i < 200; ++i)
        {
            // x cycles from -10 to 9, y steps by 0.5 from 2 to 5, and z falls by 1 every two
            // points, reaching -100 at i = 199.
            points.push_back({float(i % 20) - 10.0f, 2.0f + float(i % 7) * 0.5f, -1.0f - float(i / 2)});
            colours.push_back({1, float(i % 5) * 0.25f, 0.5f, 1});
        }
        sprites->SetVertexArray(points);
        sprites->SetColorArray(colours);
        // One primitive per point, so the count matches the 200 positions.
        sprites->SetPrimitiveCount(200);
        sprites->SetShader(MakeShader(MakeTexture(Image::FormatRGBA, 32), false, Shader::BlendAdditive, 20));
        sprites->SetParent(m_Root);

        Ptr<InterfaceGroup> overlay = InterfaceGroup::Create();
        overlay->SetParent(m_Root);
        Ptr<Shader> text = MakeShader(MakeFont(), false, Shader::BlendAlpha, 8);
        for (int i = 0; i < 40; ++i)
        {
            Ptr<TextGeometry> line = TextGeometry::Create();
            line->SetShader(text);
            line->SetText("LINE " + std::to_string(i) + " SCORE 000000 TIME 00:00");
            // The lines stack 5.5 units apart from y = 110, so the last one (i = 39) sits at
            // -104.5.
            line->SetParent(Place(overlay, V(-150, 110 - 5.5f * float(i), 0)));
            // m_Lines keeps the lines so that Frame can rewrite the first two.
            m_Lines.push_back(line);
        }

        m_Tree = DrawTree::Create();
        m_Tree->SetRenderer(m_Render);
        m_Tree->SetSceneRoot(m_Root);
        m_Tree->SetCamera(m_Camera);
    }

    ~RaceScene()
    {
        // The scene's references are dropped first and m_Render->Exit is called last, so the
        // renderer is shut down only after these members no longer hold the tree, root or lines.
        m_Tree = nullptr;
        m_Root = nullptr;
        m_Lines.clear();
        m_Render->Exit();
    }

    bool IsReady() const { return m_Ready; }

    // The text treats number as a frame at 60 a second. For number 7500 the lines read "SCORE
    // 075000" and "TIME 02:05" (7500 / 3600 = 2, and 7500 / 60 = 125, which wraps to 5).
    void Frame(int number)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "SCORE %06d", number * 10);
        m_Lines[0]->SetText(text);
        std::snprintf(text, sizeof(text), "TIME %02d:%02d", number / 3600 % 60, number / 60 % 60);
        m_Lines[1]->SetText(text);
        // The tree is drawn through the renderer first; SwapBuffers then presents the finished
        // frame.
        m_Tree->Draw();
        m_Render->SwapBuffers();
    }

private:
    bool m_Ready = false;
    Ptr<Render> m_Render;
    Ptr<Transform> m_Root;
    Ptr<Camera> m_Camera;
    Ptr<DrawTree> m_Tree;
    Array<Ptr<TextGeometry>> m_Lines;
};

void RaceFrame(benchmark::State& state)
{
    // The scene is built inside the benchmark function, so each run gets a fresh renderer and
    // scene.
    RaceScene scene;
    if (!scene.IsReady())
    {
        state.SkipWithError("the renderer did not start (run from build/run)");
        return;
    }
    // The first frame uploads textures and buffers.
    scene.Frame(0);
    // The count carries on from the warm frame, so both text lines change on every timed
    // iteration.
    int frame = 1;
    for (auto _ : state)
        scene.Frame(frame++);
    // kIsRate divides the iteration count by the elapsed time, which turns the counter into frames
    // per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

// UseRealTime makes wall-clock time decide the iteration count and the reported time, so driver
// threads that run in parallel still count.
BENCHMARK(RaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
// The second run also charges CPU time from every thread of the process, including the driver's
// rasteriser threads.
BENCHMARK(RaceFrame)
    ->Name("RaceFrame/ProcessCPU")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
