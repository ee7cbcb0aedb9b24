/*
 * Tests DrawTree::Draw, which walks a scene graph from a root Transform, gathers lights, fog and
 * drawables, and calls a renderer in a fixed order. A RecordingRender takes the renderer's place
 * and records each call with its op, object, integer, matrix and colour. The fixture names every
 * node it creates so that Calls, Draws and Find can turn the record into readable lines or return
 * the nth call of an op. Each test builds on the rig from SetUp, then calls the fixture's Draw,
 * which clears the record and returns the captured log. The test then compares the recorded
 * sequence, matrices and frame number with what it expects.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "RecordingRender.h"
#include "SceneTestSupport.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/RenderTarget.h"
#include "Velmora/Scene/Shader.h"

using namespace Velmora;
using SceneTest::F;
using SceneTest::MatrixEq;
using SceneTest::RecordingRender;

namespace
{
typedef Vector3T<Fixed> V3;

// Gives the steps of a frame a camera to work on, as Draw does.
class StepDrawTree : public DrawTree
{
public:
    // Sets the current camera directly, so a test can call PrepareCurrentCamera on a camera that
    // Draw never chose.
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
};

// The standard rig: SceneRoot → CameraTransform (at z = 10) → Camera.
class DrawTreeFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        render = RecordingRender::Create();
        root = Transform::Create();
        cameraTransform = Add(Transform::Create(), root, "CameraTransform");
        // Placing the camera 10 units along z gives the view matrix a known translation of -10.
        cameraTransform->SetTranslation(V3(F(0), F(0), F(10)));
        camera = Add(Camera::Create(), cameraTransform, "Camera");
        tree = NewObject<StepDrawTree>();
        tree->SetRenderer(render);
        tree->SetSceneRoot(root);
        tree->SetCamera(camera);
    }

    template<class T>
    T* Add(T* node, Group* parent, std::string const& name)
    {
        node->SetParent(parent);
        // Names are keyed by address so recorded calls, which carry only object pointers, can be
        // printed.
        names[node] = name;
        return node;
    }

    Shader* NewShader(std::string const& name, int layer = 8)
    {
        Shader* s = Shader::Create();
        s->SetLayer(layer);
        // The fixture holds a Ptr to each shader it makes, so its drawables can refer to it for
        // the whole test.
        shaders.push_back(s);
        names[s] = name;
        return s;
    }

    PolygonGeometry* AddDrawable(Group* parent, std::string const& name, Shader* shader)
    {
        PolygonGeometry* d = Add(PolygonGeometry::Create(), parent, name);
        d->SetShader(shader);
        return d;
    }

    std::string Name(void const* p) const
    {
        // Null objects print as "-" and unnamed ones as "?". A call with no object, such as no
        // render target, no shader or no fog, therefore shows as "-".
        if (!p)
            return "-";
        auto it = names.find(p);
        return it == names.end() ? "?" : it->second;
    }

    // The recorded calls as short lines, without matrices and colours.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        for (RecordingRender::Call const& c : render->GetCalls())
        {
            // Each recorded call becomes one line. Matrices and colours are dropped, and the
            // integer is kept for ops that carry one.
            switch (c.m_Op)
            {
            case RecordingRender::OpSetTarget:
                out.push_back("SetTarget " + Name(c.m_Object));
                break;
            case RecordingRender::OpClear:
                out.push_back("Clear " + std::to_string(c.m_Int));
                break;
            case RecordingRender::OpSetProjectionMatrix:
                out.push_back("Projection");
                break;
            case RecordingRender::OpSetViewMatrix:
                out.push_back("View");
                break;
            case RecordingRender::OpSetAmbientLight:
                out.push_back("Ambient");
                break;
            case RecordingRender::OpSetLights:
                out.push_back("Lights " + std::to_string(c.m_Int));
                break;
            case RecordingRender::OpSetLight:
                out.push_back("Light " + std::to_string(c.m_Int) + " " + Name(c.m_Object));
                break;
            case RecordingRender::OpSetFog:
                out.push_back("Fog " + Name(c.m_Object));
                break;
            case RecordingRender::OpSetShader:
                out.push_back("Shader " + Name(c.m_Object));
                break;
            case RecordingRender::OpDraw:
                out.push_back("Draw " + Name(c.m_Object));
                break;
            default:
                // Unknown ops print their numeric value, so an unexpected call shows up in a
                // comparison instead of vanishing.
                out.push_back("other " + std::to_string(c.m_Op));
                break;
            }
        }
        return out;
    }

    // Only the drawables, in the order they were drawn.
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> out;
        for (RecordingRender::Call const& c : render->GetCalls())
        {
            if (c.m_Op == RecordingRender::OpDraw)
                out.push_back(Name(c.m_Object));
        }
        return out;
    }

    RecordingRender::Call const* Find(RecordingRender::Op op, int nth = 0) const
    {
        for (RecordingRender::Call const& c : render->GetCalls())
        {
            // nth counts down only on matching ops, so Find(op, 1) returns the second call of that
            // op. The result is null when fewer exist.
            if (c.m_Op == op && nth-- == 0)
                return &c;
        }
        return nullptr;
    }

    std::string Draw()
    {
        // Clearing the record first means each Draw's calls cover a single frame.
        render->Reset();
        return TestSupport::CaptureLog([&] { tree->Draw(); });
    }

    Ptr<RecordingRender> render;
    Ptr<Transform> root;
    Transform* cameraTransform = nullptr;
    Camera* camera = nullptr;
    Ptr<StepDrawTree> tree;
    Array<Ptr<Shader>> shaders;
    std::map<void const*, std::string> names;
};
} // namespace

TEST_F(DrawTreeFixture, OneFrameCallsTheRendererInItsFixedOrder)
{
    Light* sun = Add(Light::Create(), root, "sun");
    sun->SetType(Light::Directional);
    Light* ambient = Add(Light::Create(), root, "ambient");
    ambient->SetColor(Vector3T<float>(0.25f, 0.5f, 0.0f));
    Fog* fog = Add(Fog::Create(), root, "fog");
    (void)fog;
    Transform* lamp = Add(Transform::Create(), root, "lamp-transform");
    Add(Light::Create(), lamp, "lamp")->SetType(Light::Point);
    Shader* s = NewShader("S");
    AddDrawable(root, "D1", s);
    InterfaceGroup* ui = Add(InterfaceGroup::Create(), root, "ui");
    AddDrawable(ui, "U1", s);

    EXPECT_EQ(Draw(), "");
    // The scene pass goes first: target, clear, projection, view, the summed ambient colour, and
    // the count of the other lights (sun and lamp, since the light left at its default type went
    // into Ambient). Then come each light by index, the fog, and shader and draw for the scene.
    // The overlay pass repeats projection and view before drawing the interface group's contents.
    std::vector<std::string> const expected = {
        "SetTarget -", "Clear 3",     "Projection",   "View",     "Ambient",
        "Lights 2",    "Light 0 sun", "Light 1 lamp", "Fog fog",  "Shader S",
        "Draw D1",     "Projection",  "View",         "Shader S", "Draw U1",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(tree->GetFrameNumber(), 1u);

    RecordingRender::Call const* amb = Find(RecordingRender::OpSetAmbientLight);
    // The ambient colour is passed with 0 as its fourth component.
    EXPECT_EQ(amb->m_Color, Vector4T<float>(0.25f, 0.5f, 0.0f, 0.0f));
    // A light gets the world matrix of its transform.
    lamp->SetTranslation(V3(F(1), F(2), F(3)));
    Draw();
    // Light 1 is the lamp, and its matrix now carries the translation (1, 2, 3) of the moved
    // transform.
    EXPECT_EQ(Find(RecordingRender::OpSetLight, 1)->m_Matrix.GetM3Vector3(), V3(F(1), F(2), F(3)));
}

TEST_F(DrawTreeFixture, CameraViewIsTheInverseOfItsTransformAndProjectionFollowsTheType)
{
    Draw();
    RecordingRender::Call const* view = Find(RecordingRender::OpSetViewMatrix);
    Matrix4T<Fixed> expectedView;
    // The camera transform sits at z = 10, so the inverse is a translation by -10.
    expectedView.MakeTranslation(V3(F(0), F(0), F(-10)));
    EXPECT_TRUE(MatrixEq(view->m_Matrix, expectedView));
    // The camera keeps the view matrix it was given during the frame.
    EXPECT_TRUE(MatrixEq(camera->GetViewMatrix(), expectedView));

    // Perspective, 60° and aspect 0.75: m5 = 1 / tan 30° and m0 = m5 / 0.75
    // (within the sine table's resolution: its 30° entry is 29.97°).
    Matrix4T<Fixed> const& p = Find(RecordingRender::OpSetProjectionMatrix)->m_Matrix;
    EXPECT_NEAR(p.m[5].ToFloat(), 1.7320508f, 5e-3f);
    EXPECT_NEAR(p.m[0].ToFloat(), p.m[5].ToFloat() / 0.75f, 2e-3f);
    EXPECT_EQ(p.m[11], F(-1));
    // The expected m10 is 1000 / (1 − 1000), about −1.001.
    EXPECT_NEAR(p.m[10].ToFloat(), 1000.0f / (1.0f - 1000.0f), 1e-3f);

    camera->SetType(Camera::Orthographic);
    camera->SetClipping(Vector2T<Fixed>(F(2), F(50)));
    Draw();
    Matrix4T<Fixed> const& o = Find(RecordingRender::OpSetProjectionMatrix)->m_Matrix;
    // Half-height = near, half-width = aspect · near.
    EXPECT_NEAR(o.m[5].ToFloat(), 0.5f, 1e-4f);
    // With near 2 and aspect 0.75: m5 = 1 / 2 = 0.5 and m0 = 1 / (0.75 · 2) = 1 / 1.5.
    EXPECT_NEAR(o.m[0].ToFloat(), 1.0f / 1.5f, 1e-4f);
    // Unlike the perspective matrix, the orthographic one keeps 1 in m15.
    EXPECT_EQ(o.m[15], F(1));
}

TEST_F(DrawTreeFixture, ARenderTargetGivesTheTargetAndItsAspect)
{
    Ptr<RenderTarget> target = RenderTarget::Create();
    target->SetWidth(200);
    target->SetHeight(100);
    names[target.Get()] = "target";
    // With a render target, the first call names it, and the aspect comes from its 200 × 100 size.
    camera->SetRenderTarget(target);
    Draw();
    EXPECT_EQ(Calls()[0], "SetTarget target");
    // Aspect 2: m0 = m5 / 2.
    Matrix4T<Fixed> const& p = Find(RecordingRender::OpSetProjectionMatrix)->m_Matrix;
    EXPECT_NEAR(p.m[0].ToFloat(), p.m[5].ToFloat() / 2.0f, 2e-3f);
}

TEST_F(DrawTreeFixture, LayersAreDrawnInIncreasingOrderWithShaderlessDrawablesInLayer8)
{
    AddDrawable(root, "layer9", NewShader("S9", 9));
    AddDrawable(root, "none", nullptr);
    AddDrawable(root, "layer7", NewShader("S7", 7));
    AddDrawable(root, "layer0", NewShader("S0", 0));
    AddDrawable(root, "layer31", NewShader("S31", 31));
    Draw();
    // Layers 0, 7, 8 (the shaderless one), 9 and 31 are drawn in increasing order, whatever order
    // they were added in.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"layer0", "layer7", "none", "layer9", "layer31"}));
}

TEST_F(DrawTreeFixture, SceneSortsALayerByShaderAndOverlayKeepsCollectionOrder)
{
    Shader* a = NewShader("A");
    Shader* b = NewShader("B");
    AddDrawable(root, "a1", a);
    AddDrawable(root, "b1", b);
    AddDrawable(root, "a2", a);
    AddDrawable(root, "none", nullptr);
    AddDrawable(root, "b2", b);
    InterfaceGroup* ui = Add(InterfaceGroup::Create(), root, "ui");
    AddDrawable(ui, "ua1", a);
    AddDrawable(ui, "ub1", b);
    AddDrawable(ui, "ua2", a);
    Draw();

    // The newest shader first, a shader's drawables in collection order, no
    // shader last; whatever the shaders' addresses.
    std::vector<std::string> scene = {"b1", "b2", "a1", "a2", "none"};
    std::vector<std::string> expected = scene;
    expected.insert(expected.end(), {"ua1", "ub1", "ua2"});
    EXPECT_EQ(Draws(), expected);

    // Each draw is preceded by its shader and the drawable's colour.
    for (std::size_t i = 0; i < render->GetCalls().size(); ++i)
    {
        RecordingRender::Call const& c = render->GetCalls()[i];
        if (c.m_Op != RecordingRender::OpDraw)
            continue;
        // A draw can never be the first call, because it has to follow its shader call.
        ASSERT_GT(i, 0u);
        RecordingRender::Call const& s = render->GetCalls()[i - 1];
        ASSERT_EQ(s.m_Op, RecordingRender::OpSetShader);
        Drawable const* d = static_cast<Drawable const*>(c.m_Object);
        // For the shaderless drawable, both the recorded object and GetShader are null.
        EXPECT_EQ(s.m_Object, d->GetShader());
        EXPECT_EQ(s.m_Color, d->GetColorMul());
    }
}

TEST_F(DrawTreeFixture, DrawablesGetTheWorldMatrixOfTheirTransform)
{
    root->SetTranslation(V3(F(1), F(0), F(0)));
    Transform* t = Add(Transform::Create(), root, "t");
    t->SetScaling(V3(F(2), F(2), F(2)));
    Transform* u = Add(Transform::Create(), t, "u");
    u->SetTranslation(V3(F(0), F(3), F(0)));
    // A plain Group between transforms passes the world matrix on unchanged.
    Group* plain = Add(Group::Create(), u, "plain");
    AddDrawable(plain, "d", nullptr);
    AddDrawable(root, "top", nullptr);
    Draw();

    // (0, 3, 0) in u, scaled by 2 in t, moved by 1 in x at the root.
    Matrix4T<Fixed> const& m = Find(RecordingRender::OpDraw, 0)->m_Matrix;
    // The origin goes to (0, 3, 0) in u, (0, 6, 0) after t's scaling and (1, 6, 0) after root's
    // shift. The point (1, 0, 0) goes to (1, 3, 0), then (2, 6, 0), then (3, 6, 0).
    EXPECT_EQ(Matrix4T<Fixed>::Transform(V3::Zero, m), V3(F(1), F(6), F(0)));
    EXPECT_EQ(Matrix4T<Fixed>::Transform(V3(F(1), F(0), F(0)), m), V3(F(3), F(6), F(0)));
    EXPECT_TRUE(MatrixEq(Find(RecordingRender::OpDraw, 1)->m_Matrix, root->GetWorldMatrix()));
    // u's update stamp is 0 after the first Draw and 1 after the second, one behind what
    // GetFrameNumber reports then.
    EXPECT_EQ(u->GetUpdateStamp(), 0u);
    Draw();
    EXPECT_EQ(u->GetUpdateStamp(), 1u);
}

TEST_F(DrawTreeFixture, OverlayTransformsStartFromTheIdentity)
{
    Transform* far = Add(Transform::Create(), root, "far");
    // This 100-unit shift must not reach anything inside the overlay.
    far->SetTranslation(V3(F(100), F(0), F(0)));
    InterfaceGroup* ui = Add(InterfaceGroup::Create(), far, "ui");
    Transform* t = Add(Transform::Create(), ui, "t");
    t->SetTranslation(V3(F(5), F(0), F(0)));
    AddDrawable(t, "label", nullptr);
    // Lights, fog and cameras inside an overlay are ignored.
    Add(Light::Create(), ui, "ui-light")->SetType(Light::Directional);
    Add(Fog::Create(), ui, "ui-fog");
    // A nested interface group is walked like a group in the overlay pass.
    InterfaceGroup* inner = Add(InterfaceGroup::Create(), ui, "inner");
    AddDrawable(inner, "inner-label", nullptr);
    Draw();

    std::vector<std::string> const expected = {
        "SetTarget -", "Clear 3", "Projection", "View",       "Ambient",  "Lights 0",         "Fog -",
        "Projection",  "View",    "Shader -",   "Draw label", "Shader -", "Draw inner-label",
    };
    EXPECT_EQ(Calls(), expected);
    Matrix4T<Fixed> translation;
    translation.MakeTranslation(V3(F(5), F(0), F(0)));
    // The label's matrix is t's 5-unit translation alone, without far's 100.
    EXPECT_TRUE(MatrixEq(Find(RecordingRender::OpDraw, 0)->m_Matrix, translation));
    EXPECT_TRUE(
        MatrixEq(Find(RecordingRender::OpSetProjectionMatrix, 1)->m_Matrix, ui->GetProjectionMatrix()));
    EXPECT_TRUE(MatrixEq(Find(RecordingRender::OpSetViewMatrix, 1)->m_Matrix, Matrix4T<Fixed>::Identity));
}

TEST_F(DrawTreeFixture, OnlyTheFirstFogApplies)
{
    Add(Fog::Create(), root, "first");
    Add(Fog::Create(), root, "second");
    Draw();
    EXPECT_EQ(Name(Find(RecordingRender::OpSetFog)->m_Object), "first");
    // The second fog yields no second SetFog call.
    EXPECT_EQ(Find(RecordingRender::OpSetFog, 1), nullptr);
}

TEST_F(DrawTreeFixture, AmbientLightsAreSummed)
{
    Add(Light::Create(), root, "a")->SetColor(Vector3T<float>(0.2f, 0.2f, 0.2f));
    Add(Light::Create(), root, "b")->SetColor(Vector3T<float>(0.1f, 0.0f, 0.0f));
    Draw();
    Vector4T<float> const c = Find(RecordingRender::OpSetAmbientLight)->m_Color;
    // The two default-type lights add componentwise to (0.3, 0.2, 0.2), and neither is counted in
    // SetLights.
    EXPECT_FLOAT_EQ(c.x, 0.3f);
    EXPECT_FLOAT_EQ(c.y, 0.2f);
    EXPECT_FLOAT_EQ(c.z, 0.2f);
    EXPECT_EQ(Find(RecordingRender::OpSetLights)->m_Int, 0);
}

TEST_F(DrawTreeFixture, DisabledSubtreesAreSkipped)
{
    Transform* off = Add(Transform::Create(), root, "off");
    // Setting the public m_Enabled field to 0 disables the node and everything below it.
    off->m_Enabled = 0;
    AddDrawable(off, "hidden", nullptr);
    Add(Light::Create(), off, "hidden-light")->SetType(Light::Point);
    PolygonGeometry* d = AddDrawable(root, "shown", nullptr);
    Add(PolygonGeometry::Create(), root, "disabled-leaf")->m_Enabled = 0;
    InterfaceGroup* ui = Add(InterfaceGroup::Create(), root, "ui");
    ui->m_Enabled = 0;
    AddDrawable(ui, "hidden-ui", nullptr);
    (void)d;
    Draw();
    // The disabled subtree, the disabled leaf and the disabled interface group each contribute no
    // draws.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"shown"}));
    // The point light under the disabled transform is not counted either.
    EXPECT_EQ(Find(RecordingRender::OpSetLights)->m_Int, 0);
    EXPECT_EQ(off->GetUpdateStamp(), 0u);
    EXPECT_EQ(off->GetDirtyMask(), 0xFFFF); // not even its local matrix was computed
}

TEST_F(DrawTreeFixture, WithoutTheCameraNothingIsDrawnNotEvenOverlays)
{
    InterfaceGroup* ui = Add(InterfaceGroup::Create(), root, "ui");
    AddDrawable(ui, "label", nullptr);

    struct Case
    {
        const char* name;
        void (*arrange)(DrawTreeFixture&);
    };
    // Each case leaves the chosen camera unreachable or missing: disabled itself, under a disabled
    // transform, attached to no tree, or not set at all.
    Case const cases[] = {
        {"camera disabled", [](DrawTreeFixture& f) { f.camera->m_Enabled = 0; }},
        {"ancestor disabled", [](DrawTreeFixture& f) { f.cameraTransform->m_Enabled = 0; }},
        {"another camera", [](DrawTreeFixture& f) { f.tree->SetCamera(Ptr<Camera>(Camera::Create())); }},
        {"no camera chosen", [](DrawTreeFixture& f) { f.tree->SetCamera(nullptr); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rig is restored before each case so one case's change does not carry into the next.
        camera->m_Enabled = 1;
        cameraTransform->m_Enabled = 1;
        tree->SetCamera(camera);
        c.arrange(*this);
        U32 const frame = tree->GetFrameNumber();
        // Every case logs the same error, records no renderer call, and leaves the frame counter
        // where it was.
        EXPECT_EQ(Draw(), "[E] DrawTree::Draw: No Cameras within SceneTree.\n");
        EXPECT_TRUE(render->GetCalls().empty());
        EXPECT_EQ(tree->GetFrameNumber(), frame);
    }
}

TEST_F(DrawTreeFixture, AnUnsupportedCameraIsSkippedButOverlaysAreDrawn)
{
    InterfaceGroup* ui = Add(InterfaceGroup::Create(), root, "ui");
    AddDrawable(ui, "label", nullptr);
    AddDrawable(root, "scene", nullptr);
    // A CameraType value that PrepareCurrentCamera does not handle.
    camera->SetType(static_cast<Camera::CameraType>(7));
    EXPECT_EQ(Draw(), "[E] DrawTree::PrepareCurrentCamera: unsupported CameraType used.\n");
    // The whole scene pass is skipped, even target and clear, but the overlay is still drawn and
    // the frame is still counted.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Projection", "View", "Shader -", "Draw label"}));
    EXPECT_EQ(tree->GetFrameNumber(), 1u);
}

TEST_F(DrawTreeFixture, CameraPreparationNeedsAnUpdatedParentTransform)
{
    // The first Draw moves the frame counter to 1, so a transform that was never walked no longer
    // matches the current frame.
    Draw(); // frame 1 from now on

    Ptr<Group> loose = Group::Create();
    Camera* orphan = Camera::Create();
    // The parent is a plain Group, not a Transform.
    orphan->SetParent(loose);
    tree->SetCurrentCamera(orphan);
    bool ok = true;
    EXPECT_EQ(TestSupport::CaptureLog([&] { ok = tree->PrepareCurrentCamera(); }),
              "[E] DrawTree::PrepareCurrentCamera: m_CurrentCamera has no ParentTransform.\n");
    EXPECT_FALSE(ok);

    Ptr<Transform> stale = Transform::Create();
    Camera* unwalked = Camera::Create();
    unwalked->SetParent(stale);
    tree->SetCurrentCamera(unwalked);
    EXPECT_EQ(TestSupport::CaptureLog([&] { ok = tree->PrepareCurrentCamera(); }),
              "[E] DrawTree::PrepareCurrentCamera: m_CurrentCamera was not updated.\n");
    EXPECT_FALSE(ok);

    // Clearing the current camera keeps the tree from pointing at cameras created only by this
    // test.
    tree->SetCurrentCamera(nullptr);
}

TEST_F(DrawTreeFixture, MissingRootOrRendererDrawsNothing)
{
    tree->SetSceneRoot(nullptr);
    EXPECT_EQ(Draw(), "[E] DrawTree::Draw: SceneRoot must NOT be 0.\n");
    EXPECT_TRUE(render->GetCalls().empty());

    tree->SetSceneRoot(root);
    tree->SetRenderer(nullptr);
    EXPECT_EQ(Draw(), "[E] DrawTree::Draw: Renderer must NOT be 0.\n");
    EXPECT_TRUE(render->GetCalls().empty());
    // Neither a missing root nor a missing renderer advances the frame counter.
    EXPECT_EQ(tree->GetFrameNumber(), 0u);
}

TEST_F(DrawTreeFixture, ClassIdentifierAndAccessors)
{
    // Is compares against four-character class identifiers built by MakeClassID.
    EXPECT_TRUE(tree->Is(MakeClassID("DRT0")));
    EXPECT_TRUE(render->Is(MakeClassID("RND0")));
    EXPECT_EQ(tree->GetRenderer(), render.Get());
    EXPECT_EQ(tree->GetSceneRoot(), root.Get());
    EXPECT_EQ(tree->GetCamera(), camera);
}
