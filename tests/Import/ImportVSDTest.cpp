/*
 * Tests for ImportVSD. The fixture puts the "VSD0" tag in front of a body built with ByteWriter,
 * writes it to a file, imports it and keeps the log. Records come from the TestFiles helpers for
 * transforms, materials, geometry, joints and animation curves, and Find looks objects up by name
 * in the resulting tree. The tests cover file headers and refused records, what ends reading,
 * Fixed conversion, materials and shaders, and how object IDs are registered and resolved. They
 * also cover fallbacks to the root for bad parents, cycles and depth, skins, animation takes, and
 * truncated files with huge counts.
 */
#include "Velmora/Import/ImportVSD.h"

#include <gtest/gtest.h>

#include "Velmora/Scene/Animation/Track.h"
#include "Velmora/Scene/Animation/TrackLibrary.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "tests/Import/ModelBytes.h"
#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using TestFiles::ByteWriter;
using TestSupport::HasLine;

namespace
{
class ImportVSDTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.IsValid()); }

    // Writes "VSD0" + body and imports it; the log of the import is kept.
    Ptr<Transform> Import(ByteWriter const& body, std::string const& name = "scene.vsd")
    {
        ByteWriter file;
        file.Tag("VSD0").Append(body);
        std::string const path = m_Dir.File(name);
        EXPECT_TRUE(TestSupport::WriteBytes(path, file.Bytes()));
        TestSupport::LogCapture log;
        Ptr<Transform> root = Import::ImportVSD(path);
        m_Log = log.Text();
        return root;
    }

    // SearchTree looks up a named object under root, and the result is cast to T. A name that is
    // not found gives null.
    template<class T>
    T* Find(Node* root, std::string const& name)
    {
        Object* o = SearchTree(root, name);
        return o ? o->Cast<T>() : nullptr;
    }

    TestSupport::TempDir m_Dir;
    std::string m_Log;
};

// Shorthand for building a Fixed from a float in the expected values.
Fixed F(float f)
{
    return Fixed(f);
}

// The root takes the file name without its extension, and has no children and no parent.
TEST_F(ImportVSDTest, HeaderOnlyFileGivesAnEmptyRootNamedAfterTheFile)
{
    ByteWriter body;
    Ptr<Transform> root = Import(body, "mine01.vsd");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(), "mine01");
    EXPECT_EQ(root->GetNumChildren(), 0);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(GetRefCount(root), 1); // the test's Ptr is the only holder
}

// A wrong tag, a short tag, an empty file and a missing file all fail the same way.
TEST_F(ImportVSDTest, MissingFileOrWrongHeaderFailsInit)
{
    for (std::vector<unsigned char> bytes :
         {std::vector<unsigned char>{'V', 'S', 'D', '1'}, std::vector<unsigned char>{'V', 'S'},
          std::vector<unsigned char>{}})
    {
        std::string const path = m_Dir.File("bad.vsd");
        ASSERT_TRUE(TestSupport::WriteBytes(path, bytes));
        TestSupport::LogCapture log;
        EXPECT_EQ(Import::ImportVSD(path), nullptr);
        EXPECT_NE(log.Text().find("[E] ImportVSD: Init failed.\n"), std::string::npos);
    }
    TestSupport::LogCapture log;
    EXPECT_EQ(Import::ImportVSD(m_Dir.File("missing.vsd")), nullptr);
    EXPECT_NE(log.Text().find("[E] ImportVSD: Init failed.\n"), std::string::npos);
}

TEST_F(ImportVSDTest, RefusedRecordsFailTheWholeImport)
{
    struct Case
    {
        char const* what;
        ByteWriter tail;
    };
    ByteWriter badTake;
    // The ANIM block announces one take, but the next tag is TAKX instead of TAKE.
    badTake.Tag("ANIM").I32(1).Tag("TAKX").String("Take").I32(0);
    ByteWriter light;
    light.Tag("LIGT");
    ByteWriter shader;
    shader.Tag("SHAD");
    // Each case follows a valid transform, yet the whole import is still expected to give null.
    for (Case const& c : {Case{"LIGT", light}, Case{"SHAD", shader}, Case{"TAKE tag", badTake}})
    {
        SCOPED_TRACE(c.what);
        ByteWriter body;
        TestFiles::PutVSDTransform(body, -1, 0, "Valid");
        body.Append(c.tail);
        EXPECT_FALSE(Import(body));
        EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Import failed."));
    }
}

// A lone LIGT record fails an import, as the test above shows. The root here still holds "Kept",
// which shows that reading stopped at the zero or unknown tag before LIGT was reached.
TEST_F(ImportVSDTest, ZeroTagOrUnknownTagEndsTheImport)
{
    for (char const* end : {"\0\0\0\0", "XXXX"})
    {
        ByteWriter body;
        TestFiles::PutVSDTransform(body, -1, 0, "Kept");
        body.Raw(end, 4).Tag("LIGT");
        Ptr<Transform> root = Import(body);
        ASSERT_TRUE(root);
        ASSERT_EQ(root->GetNumChildren(), 1);
        EXPECT_EQ(root->GetChild(0)->GetName(), "Kept");
    }
}

// The arguments after the name are translation, rotation, scaling, orientation and rotation order.
// The order value 4 is expected to give ZXY.
TEST_F(ImportVSDTest, TransformFieldsAreConvertedToFixed)
{
    ByteWriter body;
    TestFiles::PutVSDTransform(body, -1, 0, "Parent");
    TestFiles::PutVSDTransform(body, 0, 1, "Child", {1.5f, -2.25f, 1e-5f}, {90, 45.5f, -30}, {2, 0.5f, 1},
                               {10, 20, 30}, 4);
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    Transform* parent = Find<Transform>(root, "Parent");
    Transform* child = Find<Transform>(root, "Child");
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(parent->GetParent(), root.Get());
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetTranslation(), Vector3T<Fixed>(F(1.5f), F(-2.25f), Fixed::FromRaw(0)));
    // 1.5 * 65536 = 98304, so the Fixed value keeps 16 fractional bits.
    EXPECT_EQ(child->GetTranslation().x.GetRaw(), 98304);
    EXPECT_EQ(child->GetRotation(), Vector3T<Fixed>(F(90), F(45.5f), F(-30)));
    EXPECT_EQ(child->GetScaling(), Vector3T<Fixed>(F(2), F(0.5f), F(1)));
    EXPECT_EQ(child->GetOrientation(), Vector3T<Fixed>(F(10), F(20), F(30)));
    EXPECT_EQ(child->GetRotationOrder(), Transform::ZXY);
    // 1e-5 * 65536 = 0.65536 truncates to 0.
    EXPECT_EQ(child->GetTranslation().z.GetRaw(), 0);
}

TEST_F(ImportVSDTest, GeometryMaterialAndShader)
{
    ByteWriter body;
    // Shininess is passed as a raw 16.16 value: 80 << 16 is 80.0.
    TestFiles::PutVSDMaterial(body, 7, "Paint", {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f},
                              {0.25f, 0.5f, 0.75f}, 80 << 16);
    TestFiles::PutVSDMaterial(body, 8, "Shiny", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 200 << 16);
    TestFiles::PutVSDTransform(body, -1, 0, "Body");
    // The geometry arguments are tag, parent ID, own ID, name, material ID, vertices and indices.
    TestFiles::PutVSDGeometry(body, "POLY", 0, 1, "Hull", 7, TestFiles::VSDTriangle(),
                              {0, 1, 65536 + 2, 2, 1, 0});
    TestFiles::PutVSDGeometry(body, "POLY", 0, 2, "Plain", 99, TestFiles::VSDTriangle(), {0, 1, 2});
    TestFiles::PutVSDGeometry(body, "POLY", 42, 3, "Lost", 7, TestFiles::VSDTriangle(), {0, 1, 2});
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);

    PolygonGeometry* hull = Find<PolygonGeometry>(root, "Hull");
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->GetParent(), Find<Transform>(root, "Body"));
    Array<Vector3T<float>> positions, normals;
    Array<Vector2T<float>> uv;
    Array<unsigned short> indices;
    hull->GetVertexArray(positions);
    hull->GetNormalArray(normals);
    hull->GetTexCoordArray(0, uv);
    hull->GetIndexArray(indices);
    EXPECT_EQ(positions, (Array<Vector3T<float>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(normals, (Array<Vector3T<float>>(3, {0, 0, 1})));
    EXPECT_EQ(uv, (Array<Vector2T<float>>{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 2, 2, 1, 0})); // 65536 + 2 keeps its low 16 bits
    EXPECT_EQ(hull->GetPrimitiveCount(), 2);

    ASSERT_TRUE(hull->GetShader());
    Material* paint = hull->GetShader()->GetMaterial();
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->GetName(), "Paint");
    // Material colours get an alpha of 1.
    EXPECT_EQ(paint->GetAmbientColor(), Vector4T<float>(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(paint->GetDiffuseColor(), Vector4T<float>(0.4f, 0.5f, 0.6f, 1.0f));
    EXPECT_EQ(paint->GetEmissionColor(), Vector4T<float>(0.7f, 0.8f, 0.9f, 1.0f));
    EXPECT_EQ(paint->GetSpecularColor(), Vector4T<float>(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(paint->GetShininess(), Fixed(80));
    // No texture is set, and the shader uses the default layer.
    EXPECT_EQ(hull->GetShader()->GetTexture(0), nullptr);
    EXPECT_EQ(hull->GetShader()->GetLayer(), Shader::DefaultLayer);

    // An undefined material leaves the shader without one.
    PolygonGeometry* plain = Find<PolygonGeometry>(root, "Plain");
    ASSERT_TRUE(plain && plain->GetShader());
    EXPECT_EQ(plain->GetShader()->GetMaterial(), nullptr);
    EXPECT_NE(plain->GetShader(), hull->GetShader()); // every geometry has a shader of its own
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Undefined Object for ID#99"));

    // An undefined parent leaves the geometry out of the scene.
    EXPECT_EQ(Find<PolygonGeometry>(root, "Lost"), nullptr);
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Undefined Object for ID#42"));
    // Materials that no geometry uses are not part of the scene.
    EXPECT_EQ(SearchTree(root, "Shiny"), nullptr);
}

// The raw value 80 << 16 gives 80, 200 << 16 is limited to 128, and -5 gives 0.
TEST_F(ImportVSDTest, ShininessIsARawFixedValueLimitedTo128)
{
    for (auto const& c :
         {std::pair<int, Fixed>{80 << 16, Fixed(80)}, {200 << 16, Fixed(128)}, {-5, Fixed(0)}})
    {
        ByteWriter scene;
        TestFiles::PutVSDTransform(scene, -1, 2, "T");
        TestFiles::PutVSDMaterial(scene, 0, "M", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, c.first);
        // The geometry has no vertices or indices, since only its material is checked.
        TestFiles::PutVSDGeometry(scene, "POLY", 2, 1, "G", 0, {}, {});
        Ptr<Transform> root = Import(scene);
        ASSERT_TRUE(root);
        PolygonGeometry* g = Find<PolygonGeometry>(root, "G");
        ASSERT_TRUE(g && g->GetShader() && g->GetShader()->GetMaterial());
        EXPECT_EQ(g->GetShader()->GetMaterial()->GetShininess(), c.second);
    }
}

// The table holds IDs 0 (a material), 3 and 4, so 2 is an entry that was never filled and 5 lies
// past the end. Every bad reference leaves T under the root.
TEST_F(ImportVSDTest, ObjectTableReferences)
{
    struct Case
    {
        char const* what;
        int parentID;
        char const* message;
    };
    // -1 is how a top-level transform is written: the root, without a line.
    for (Case const& c : {Case{"top level -1", -1, nullptr},
                          Case{"negative -2", -2, "[E] ImportVSD: Undefined Object for ID#-2"},
                          Case{"beyond table", 5, "[E] ImportVSD: Undefined Object for ID#5"},
                          Case{"empty entry", 2, "[E] ImportVSD: Undefined Object for ID#2"},
                          Case{"material", 0, "[E] ImportVSD: Object Type Mismatch ID#0"},
                          Case{"huge", 2000000, "[E] ImportVSD: Undefined Object for ID#2000000"}})
    {
        SCOPED_TRACE(c.what);
        ByteWriter body;
        TestFiles::PutVSDMaterial(body, 0, "M");
        TestFiles::PutVSDTransform(body, -1, 3, "Other");
        TestFiles::PutVSDTransform(body, c.parentID, 4, "T");
        Ptr<Transform> root = Import(body);
        ASSERT_TRUE(root);
        Transform* t = Find<Transform>(root, "T");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetParent(), root.Get()); // the root is the fallback
        if (c.message)
        {
            EXPECT_TRUE(HasLine(m_Log, c.message));
        }
        else
        {
            // With a parent of -1, no error of any kind is logged.
            EXPECT_EQ(m_Log.find("[E] "), std::string::npos) << m_Log;
        }
    }
}

// The material registers ID 1 first. The transform with the same ID is logged as a duplicate but
// still built, and Child's parent ID 1 then resolves to the material.
TEST_F(ImportVSDTest, DuplicateIDKeepsTheFirstObjectRegistered)
{
    ByteWriter body;
    TestFiles::PutVSDMaterial(body, 1, "First");
    TestFiles::PutVSDTransform(body, -1, 1, "Second", {3, 0, 0});
    TestFiles::PutVSDTransform(body, 1, 2, "Child");
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Duplicate Object ID#1"));
    // The second object is still built and placed...
    Transform* second = Find<Transform>(root, "Second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetParent(), root.Get());
    EXPECT_EQ(second->GetTranslation().x, Fixed(3));
    // ...but ID 1 still names the material.
    Transform* child = Find<Transform>(root, "Child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetParent(), root.Get());
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Object Type Mismatch ID#1"));
}

TEST_F(ImportVSDTest, IDsThatCannotBeRegisteredStillBuildTheObject)
{
    // These are IDs below 0 or above MaxVSDObjectID. Each is logged, the object is still built
    // under the root, and a later reference to the same ID is undefined.
    for (int id : {-3, Import::MaxVSDObjectID + 1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(id);
        ByteWriter body;
        TestFiles::PutVSDTransform(body, -1, id, "Odd");
        TestFiles::PutVSDTransform(body, id, 0, "Below");
        Ptr<Transform> root = Import(body);
        ASSERT_TRUE(root);
        EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Invalid Object ID#" + std::to_string(id)));
        Transform* odd = Find<Transform>(root, "Odd");
        ASSERT_TRUE(odd);
        EXPECT_EQ(odd->GetParent(), root.Get());
        // Nothing can refer to it.
        EXPECT_EQ(Find<Transform>(root, "Below")->GetParent(), root.Get());
        EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Undefined Object for ID#" + std::to_string(id)));
    }
    // The largest ID that is accepted.
    ByteWriter body;
    // MaxVSDObjectID itself is registered, so Below is placed under Last.
    TestFiles::PutVSDTransform(body, -1, Import::MaxVSDObjectID, "Last");
    TestFiles::PutVSDTransform(body, Import::MaxVSDObjectID, 0, "Below");
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    EXPECT_EQ(Find<Transform>(root, "Below")->GetParent(), Find<Transform>(root, "Last"));
}

// Self names its own ID as its parent, so it is logged and placed under the root with no children.
TEST_F(ImportVSDTest, SelfReferencesAndDeepNestingStayATree)
{
    ByteWriter body;
    TestFiles::PutVSDTransform(body, 1000, 1000, "Self");
    // Node Ni sits i levels below the root.
    int const depth = Import::MaxVSDDepth + 10;
    for (int i = 1; i <= depth; ++i)
        TestFiles::PutVSDTransform(body, i == 1 ? -1 : i - 1, i, "N" + std::to_string(i));
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    Transform* self = Find<Transform>(root, "Self");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->GetParent(), root.Get());
    EXPECT_EQ(self->GetNumChildren(), 0);
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Object is its own parent, ID#1000"));
    // N(MaxVSDDepth) keeps its parent, while N(MaxVSDDepth+1) would be one level too deep and is
    // moved under the root.
    Transform* last = Find<Transform>(root, "N" + std::to_string(Import::MaxVSDDepth));
    Transform* next = Find<Transform>(root, "N" + std::to_string(Import::MaxVSDDepth + 1));
    ASSERT_TRUE(last && next);
    EXPECT_EQ(last->GetParent(), Find<Transform>(root, "N" + std::to_string(Import::MaxVSDDepth - 1)));
    EXPECT_EQ(next->GetParent(), root.Get());
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Hierarchy too deep, placed under the root: ID#" +
                                   std::to_string(Import::MaxVSDDepth + 1)));
}

TEST_F(ImportVSDTest, SkinJointsWeightsAndBindMatrices)
{
    ByteWriter body;
    TestFiles::PutVSDTransform(body, -1, 0, "Mesh");
    TestFiles::PutVSDTransform(body, -1, 1, "Bone");
    TestFiles::PutVSDMaterial(body, 2, "M");
    TestFiles::PutVSDGeometry(body, "SKIN", 0, 3, "Skin", 2, TestFiles::VSDTriangle(), {0, 1, 2});
    // The translation is in elements 12..14, as the checks on the matrix below show.
    std::array<float, 16> bind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -1.25f, 2, 1};
    // Each joint entry holds a joint ID, a bind matrix, vertex indices and weights. ID 2 is a
    // material and ID 9 is undefined.
    TestFiles::PutVSDJoints(body,
                            {{1, bind, {0, 2}, {0.75f, 0.25f}}, {2, bind, {1}, {1.0f}}, {9, bind, {}, {}}});
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    SkinGeometry* skin = Find<SkinGeometry>(root, "Skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->GetParent(), Find<Transform>(root, "Mesh"));
    Array<Ptr<Transform>> joints;
    skin->GetJointArray(joints);
    // Joints that cannot be resolved keep their slots as null, so the joint, weight and matrix
    // arrays all stay three long.
    ASSERT_EQ(joints.size(), 3u);
    EXPECT_EQ(joints[0].Get(), Find<Transform>(root, "Bone"));
    EXPECT_EQ(joints[1].Get(), nullptr); // a material is no joint
    EXPECT_EQ(joints[2].Get(), nullptr); // undefined
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Object Type Mismatch ID#2"));
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Undefined Object for ID#9"));
    Array<JointWeight> weights;
    skin->GetWeigtArray(weights);
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_EQ(weights[0].m_VertexIndices, (Array<int>{0, 2}));
    EXPECT_EQ(weights[0].m_Weights, (Array<Fixed>{Fixed(0.75f), Fixed(0.25f)}));
    EXPECT_EQ(weights[1].m_VertexIndices, (Array<int>{1}));
    Array<Matrix4T<Fixed>> matrices;
    skin->GetBindMatrixArray(matrices);
    ASSERT_EQ(matrices.size(), 3u);
    EXPECT_EQ(matrices[0][12], Fixed(0.5f));
    EXPECT_EQ(matrices[0][13], Fixed(-1.25f));
    EXPECT_EQ(matrices[0][14], Fixed(2));
    EXPECT_EQ(matrices[0][0], Fixed(1));
    EXPECT_EQ(matrices[0][1], Fixed(0));
}

// The skin's parent Tip is a child of Bone, and Bone is the skin's only joint, so the skin is
// placed under the root. A material ID of -1 gives the skin no material.
TEST_F(ImportVSDTest, SkinBelowItsOwnJointGoesToTheRoot)
{
    ByteWriter body;
    TestFiles::PutVSDTransform(body, -1, 0, "Bone");
    TestFiles::PutVSDTransform(body, 0, 1, "Tip");
    TestFiles::PutVSDGeometry(body, "SKIN", 1, 2, "Skin", -1, TestFiles::VSDTriangle(), {0, 1, 2});
    std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    TestFiles::PutVSDJoints(body, {{0, identity, {0, 1, 2}, {1, 1, 1}}});
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    SkinGeometry* skin = Find<SkinGeometry>(root, "Skin");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->GetParent(), root.Get());
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Skin below its own joint, placed under the root: ID#2"));
}

TEST_F(ImportVSDTest, AnimationTakesBecomeTrackLibraries)
{
    ByteWriter body;
    TestFiles::PutVSDTransform(body, -1, 0, "Mover");
    TestFiles::PutVSDTransform(body, -1, 1, "Still");
    // The block announces two takes. Each take gives a name, an entry count and an object ID,
    // followed by TRNS, ROTN and SCAL curves with x, y and z key lists.
    body.Tag("ANIM").I32(2);
    // Take 1: Mover gets translation and scaling; the rotation triplet lacks z keys.
    body.Tag("TAKE").String("Run").I32(1).I32(0);
    // Each key is four floats. The first is the value and the last is the time, as the check below
    // shows: x goes from 0 at time 0 to 10 at time 2.
    TestFiles::PutVSDCurves(body, "TRNS", {{0, 0, 0, 0}, {10, 0, 0, 2}}, {{5, 0, 0, 0}}, {{-1, 0, 0, 0}});
    // The rotation triplet has no z keys and adds no attribute, so the track has two: translation
    // and scaling.
    TestFiles::PutVSDCurves(body, "ROTN", {{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {});
    TestFiles::PutVSDCurves(body, "SCAL", {{2, 0, 0, 1}}, {{2, 0, 0, 0}}, {{2, 0, 0, 0}});
    // Take 2: only empty curves, so no library.
    body.Tag("TAKE").String("Idle").I32(1).I32(1);
    TestFiles::PutVSDCurves(body, "TRNS", {}, {}, {});
    // A y key alone still gives no track.
    TestFiles::PutVSDCurves(body, "ROTN", {}, {{1, 0, 0, 0}}, {});
    TestFiles::PutVSDCurves(body, "SCAL", {}, {}, {});
    // An empty block makes no container.
    body.Tag("ANIM").I32(0);
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);

    Array<Ptr<Container>> containers;
    SearchTreeType<Container>(root, containers);
    // The ANIM block with no takes adds no second container.
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0]->GetParent(), root.Get());
    ASSERT_EQ(containers[0]->GetNumObjects(), 1);
    TrackLibrary* run = containers[0]->GetObject(0)->Cast<TrackLibrary>();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->GetName(), "Run");
    ASSERT_EQ(run->GetNumTracks(), 1);
    Track* track = run->GetTrack(0);
    Transform* mover = Find<Transform>(root, "Mover");
    EXPECT_EQ(track->GetObject(), mover);
    EXPECT_EQ(track->GetNumAttributes(), 2);
    EXPECT_EQ(track->GetDuration(), Fixed(2));

    // Halfway through the take, x is 5. The single keys hold y at 5, z at -1 and the scaling at 2.
    run->Play(Fixed(1));
    EXPECT_EQ(mover->GetTranslation(), Vector3T<Fixed>(Fixed(5), Fixed(5), Fixed(-1)));
    EXPECT_EQ(mover->GetScaling(), Vector3T<Fixed>(Fixed(2), Fixed(2), Fixed(2)));
}

TEST_F(ImportVSDTest, TakeWithoutTracksLeavesAnEmptyContainer)
{
    ByteWriter body;
    TestFiles::PutVSDTransform(body, -1, 0, "T");
    // The take announces two entries. The first is object 0, whose curves all lack a full x, y, z
    // set.
    body.Tag("ANIM").I32(1).Tag("TAKE").String("Nothing").I32(2);
    body.I32(0);
    TestFiles::PutVSDCurves(body, "TRNS", {{1, 0, 0, 0}}, {}, {{1, 0, 0, 0}});
    TestFiles::PutVSDCurves(body, "ROTN", {}, {}, {});
    TestFiles::PutVSDCurves(body, "SCAL", {}, {}, {});
    body.I32(7); // an undefined entry reads nothing further
    Ptr<Transform> root = Import(body);
    ASSERT_TRUE(root);
    Array<Ptr<Container>> containers;
    SearchTreeType<Container>(root, containers);
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(containers[0]->GetNumObjects(), 0);
    EXPECT_TRUE(HasLine(m_Log, "[E] ImportVSD: Undefined Object for ID#7"));
}

// Each body claims a count far beyond the bytes that follow it. Reading ends early and the scene
// so far is kept, except for the "takes" case.
TEST_F(ImportVSDTest, TruncatedFilesAndHugeCountsEndCleanly)
{
    struct Case
    {
        char const* what;
        ByteWriter body;
    };
    std::vector<Case> cases;
    {
        ByteWriter b; // a vertex count far beyond the bytes that follow
        b.Tag("POLY").I32(-1).I32(0).String("G").I32(-1).I32(0x7FFFFFFF).F32s({1, 2, 3, 0, 0, 1, 0, 0});
        cases.push_back({"vertices", b});
    }
    {
        ByteWriter b;
        // No vertices, then an index count of INT_MAX followed by only two values.
        b.Tag("POLY").I32(-1).I32(0).String("G").I32(-1).I32(0).I32(0x7FFFFFFF).I32(1).I32(2);
        cases.push_back({"indices", b});
    }
    {
        ByteWriter b;
        // A name length of INT_MAX followed by only three bytes.
        b.Tag("TRNS").I32(-1).I32(0).I32(0x7FFFFFFF).Raw("abc", 3);
        cases.push_back({"string", b});
    }
    {
        ByteWriter b;
        // No vertices or indices, then a joint count of INT_MAX.
        b.Tag("SKIN").I32(-1).I32(0).String("S").I32(-1).I32(0).I32(0).I32(0x7FFFFFFF).I32(0);
        cases.push_back({"joints", b});
    }
    {
        ByteWriter b;
        TestFiles::PutVSDTransform(b, -1, 0, "T");
        // INT_MAX entries are announced and the first entry's TRNS x curve claims INT_MAX keys.
        b.Tag("ANIM").I32(1).Tag("TAKE").String("Long").I32(0x7FFFFFFF).I32(0).Tag("TRNS").I32(0x7FFFFFFF);
        cases.push_back({"take entries and keys", b});
    }
    {
        ByteWriter b;
        TestFiles::PutVSDTransform(b, -1, 0, "T");
        // INT_MAX takes are announced but only one follows, so the next read finds no TAKE tag.
        b.Tag("ANIM").I32(0x7FFFFFFF).Tag("TAKE").String("Only").I32(0);
        cases.push_back({"takes", b});
    }
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<Transform> root = Import(c.body);
        // Running out of takes is a missing "TAKE" tag: a failed import.
        if (std::string(c.what) == "takes")
            EXPECT_FALSE(root);
        else
            EXPECT_TRUE(root);
    }
}
} // namespace
