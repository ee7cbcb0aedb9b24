// Draw traversal and text layout timings.
//
// Allocation check: this program interposes malloc, calloc and realloc (every
// operator new and every engine block goes through them) and counts calls
// while a counter is armed. Each benchmark reports the allocations it saw per
// iteration once warm as the counter "allocs/iter".
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "Velmora/Image/Image.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/System/Logger.h"
#include "bench/Support/AllocationCounter.h"
#include "tests/Scene/RecordingRender.h"

using AllocationCounter::g_Allocations;
using AllocationCounter::g_Counting;

using namespace Velmora;

namespace
{
struct Setup
{
    Setup()
    {
        Logger::Init(">console");
        Fixed::InitLookupTables();
    }
};
Setup const g_Setup;

typedef Vector3T<Fixed> V3;

// 500 transforms (the root and the camera's included) and 1000 drawables:
// 83 branches off the root, each a chain of 3 transforms with 3 leaf
// transforms hanging off the last one. Every branch transform holds two
// drawables and the root four, spread over 12 shaders in layers 7, 8 and 9.
// Two directional lights, an ambient light and a fog.
struct BenchScene
{
    Ptr<SceneTest::RecordingRender> render;
    Ptr<Transform> root;
    Ptr<DrawTree> tree;
    Array<Ptr<Shader>> shaders;
    Array<Transform*> transforms;
    int drawables = 0;

    BenchScene()
    {
        render = SceneTest::RecordingRender::Create();
        root = Transform::Create();
        transforms.push_back(root);
        Transform* cameraTransform = Add(Transform::Create(), root);
        cameraTransform->SetTranslation(V3(Fixed(0), Fixed(5), Fixed(40)));
        Camera* camera = Camera::Create();
        camera->SetParent(cameraTransform);

        for (int i = 0; i < 12; ++i)
        {
            Shader* s = Shader::Create();
            s->SetLayer(7 + i % 3);
            shaders.push_back(s);
        }
        Light* ambient = Light::Create();
        ambient->SetColor(Vector3T<float>(0.2f, 0.2f, 0.2f));
        ambient->SetParent(root);
        for (int i = 0; i < 2; ++i)
        {
            Light* sun = Light::Create();
            sun->SetType(Light::Directional);
            sun->SetParent(root);
        }
        Fog::Create()->SetParent(root);

        AddDrawables(root);
        AddDrawables(root);
        for (int branch = 0; branch < 83; ++branch)
        {
            Transform* t = root;
            for (int depth = 0; depth < 3; ++depth)
            {
                t = Add(Transform::Create(), t);
                t->SetTranslation(V3(Fixed(branch), Fixed(depth), Fixed(0)));
                t->SetRotation(V3(Fixed(0), Fixed(branch * 7), Fixed(depth * 5)));
                AddDrawables(t);
            }
            for (int leaf = 0; leaf < 3; ++leaf)
            {
                Transform* l = Add(Transform::Create(), t);
                l->SetTranslation(V3(Fixed(leaf), Fixed(0), Fixed(1)));
                l->SetScaling(V3(Fixed(0.5f), Fixed(0.5f), Fixed(0.5f)));
                AddDrawables(l);
            }
        }
        tree = DrawTree::Create();
        tree->SetRenderer(render);
        tree->SetSceneRoot(root);
        tree->SetCamera(camera);
    }

    Transform* Add(Transform* t, Group* parent)
    {
        t->SetParent(parent);
        transforms.push_back(t);
        return t;
    }

    void AddDrawables(Transform* t)
    {
        for (int i = 0; i < 2; ++i)
        {
            PolygonGeometry* d = PolygonGeometry::Create();
            d->SetShader(shaders[static_cast<std::size_t>(drawables % 12)]);
            d->SetParent(t);
            ++drawables;
        }
    }

    void Frame()
    {
        render->Reset();
        tree->Draw();
    }
};

// Proves the interposed functions see both kinds of allocation.
bool AllocationCounterWorks()
{
    g_Allocations = 0;
    g_Counting = true;
    std::string* text = new std::string(100, 'x');
    Ptr<Transform> t = Transform::Create();
    g_Counting = false;
    delete text;
    return g_Allocations >= 3; // the string object, its buffer, the engine block
}

void ReportAllocations(benchmark::State& state, long allocations)
{
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_DrawTree_Draw(benchmark::State& state)
{
    if (!AllocationCounterWorks())
    {
        state.SkipWithError("allocation counter does not see allocations");
        return;
    }
    BenchScene scene;
    if (scene.transforms.size() != 500 || scene.drawables != 1000)
    {
        state.SkipWithError("scene is not 500 transforms and 1000 drawables");
        return;
    }
    scene.Frame(); // warm: the lists grow to the scene's size
    scene.Frame();
    g_Allocations = 0;
    g_Counting = true;
    for (auto _ : state)
        scene.Frame();
    g_Counting = false;
    ReportAllocations(state, g_Allocations);
    state.counters["calls/frame"] = static_cast<double>(scene.render->GetCalls().size());
}
BENCHMARK(BM_DrawTree_Draw);

// The same scene with every transform's rotation changed each frame, so all
// 500 local matrices are rebuilt too.
void BM_DrawTree_Draw_AllTransformsMoving(benchmark::State& state)
{
    if (!AllocationCounterWorks())
    {
        state.SkipWithError("allocation counter does not see allocations");
        return;
    }
    BenchScene scene;
    scene.Frame();
    scene.Frame();
    int angle = 0;
    g_Allocations = 0;
    g_Counting = true;
    for (auto _ : state)
    {
        angle = (angle + 1) % 360;
        for (Transform* t : scene.transforms)
            t->SetRotation(V3(Fixed(angle), Fixed(0), Fixed(0)));
        scene.Frame();
    }
    g_Counting = false;
    ReportAllocations(state, g_Allocations);
}
BENCHMARK(BM_DrawTree_Draw_AllTransformsMoving);

// Layout of a 40-character line with a 95-glyph font; each iteration changes
// the alignment, which forces a full rebuild.
void BM_TextGeometry_Layout40(benchmark::State& state)
{
    if (!AllocationCounterWorks())
    {
        state.SkipWithError("allocation counter does not see allocations");
        return;
    }
    Array<Glyph> glyphs(128, Glyph{-1, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int c = 32; c < 127; ++c)
        glyphs[static_cast<std::size_t>(c)] = Glyph{c, (c % 16) * 16, (c / 16) * 16, 12, 14, 13, 0, 0, 12};
    Ptr<FontTexture2D> font = FontTexture2D::Create();
    font->SetGlyphData(glyphs);
    Image* image = Image::Create();
    image->Allocate(Image::FormatLuminanceAlpha, 256, 128);
    font->SetImage(image);
    Ptr<Shader> shader = Shader::Create();
    shader->SetTexture(0, font);

    Ptr<TextGeometry> text = TextGeometry::Create();
    text->SetShader(shader);
    std::string const line = "SCORE 0012345  ENERGY 87%  STREAK x12 !!";
    if (line.size() != 40)
    {
        state.SkipWithError("line is not 40 characters");
        return;
    }
    text->SetText(line);
    text->UpdateDrawable(); // warm: arrays grow to their working size
    bool centre = false;
    g_Allocations = 0;
    g_Counting = true;
    for (auto _ : state)
    {
        centre = !centre;
        text->SetAlignX(centre ? TextGeometry::AlignCenter : TextGeometry::AlignStart);
        text->UpdateDrawable();
        benchmark::DoNotOptimize(text->GetVertexPointer());
    }
    g_Counting = false;
    ReportAllocations(state, g_Allocations);
}
BENCHMARK(BM_TextGeometry_Layout40);
} // namespace
