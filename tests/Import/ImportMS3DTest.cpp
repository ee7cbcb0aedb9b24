/*
 * Tests ImportMS3D on MilkShape 3D files that MS3DModel serialises from plain fields. Import
 * writes the bytes to a temporary file, imports them and keeps the log. The file is read section
 * by section: header, vertices, triangles, groups, materials, animation and joints, comments and
 * an extra weight section. Damage in the first four sections fails the import, while damage after
 * them is logged and the model is still built. Further tests cover vertex sharing, the joint
 * hierarchy and first keys, skin weights, material colours and textures, and texture paths.
 */
#include "Velmora/Import/ImportMS3D.h"

#include <gtest/gtest.h>

#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "Velmora/Scene/Texture2D.h"
#include "tests/Import/ModelBytes.h"
#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using TestFiles::MS3DModel;
using TestSupport::HasLine;

namespace
{
class ImportMS3DTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.IsValid()); }

    // Every call overwrites the file and m_Log. The read root is named after the full path that is
    // passed.
    Ptr<Transform> Import(std::vector<unsigned char> const& bytes, std::string const& name = "model.ms3d")
    {
        std::string const path = m_Dir.File(name);
        EXPECT_TRUE(TestSupport::WriteBytes(path, bytes));
        TestSupport::LogCapture log;
        Ptr<Transform> root = Import::ImportMS3D(path);
        m_Log = log.Text();
        return root;
    }
    Ptr<Transform> Import(MS3DModel const& model) { return Import(model.Bytes()); }

    template<class T>
    T* Find(Node* root, std::string const& name)
    {
        Object* o = SearchTree(root, name);
        return o ? o->Cast<T>() : nullptr;
    }

    TestSupport::TempDir m_Dir;
    std::string m_Log;
};

// Two triangles of a unit quad sharing the diagonal (vertices 0 and 2).
MS3DModel Quad()
{
    MS3DModel m;
    m.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1, 0}}};
    // Each triangle lists its vertex indices, a normal per corner, then the s and t coordinate of
    // each corner.
    TestFiles::MS3DTriangle a = {{0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 1}, {0, 0, 1}};
    TestFiles::MS3DTriangle b = {{0, 2, 3}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 0}, {0, 1, 1}};
    m.triangles = {a, b};
    // One group named "Quad" over triangles 0 and 1, with material index -1 (none).
    m.groups = {{"Quad", {0, 1}, -1}};
    return m;
}

TEST_F(ImportMS3DTest, GroupBecomesAPolygonGeometryWithSharedVertices)
{
    Ptr<Transform> root = Import(Quad());
    ASSERT_TRUE(root);
    // The root takes the full file path as its name.
    EXPECT_EQ(root->GetName(), m_Dir.File("model.ms3d"));
    ASSERT_EQ(root->GetNumChildren(), 1);
    PolygonGeometry* quad = root->GetChild(0)->Cast<PolygonGeometry>();
    ASSERT_TRUE(quad);
    EXPECT_FALSE(quad->Is(SkinGeometry::ID));
    EXPECT_EQ(quad->GetName(), "Quad");
    Array<Vector3T<float>> positions, normals;
    Array<Vector2T<float>> uv;
    Array<unsigned short> indices;
    quad->GetVertexArray(positions);
    quad->GetNormalArray(normals);
    quad->GetTexCoordArray(0, uv);
    quad->GetIndexArray(indices);
    // Corners 0 and 2 of the second triangle equal corners 0 and 2 of the first.
    EXPECT_EQ(positions, (Array<Vector3T<float>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(uv, (Array<Vector2T<float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})); // (s, t), not flipped
    EXPECT_EQ(normals, (Array<Vector3T<float>>(4, {0, 0, 1})));
    // Four unique corners come out of six, because the second triangle reuses vertices 0 and 2
    // with identical normal and coordinates.
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 2, 0, 2, 3}));
    // No material index: a shader with a default material and no texture.
    ASSERT_TRUE(quad->GetShader() && quad->GetShader()->GetMaterial());
    EXPECT_EQ(quad->GetShader()->GetMaterial()->GetDiffuseColor(), Vector4T<float>(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_EQ(quad->GetShader()->GetTexture(0), nullptr);
    // Debug lines report the record sizes the reader uses, 14 and 70 bytes.
    EXPECT_TRUE(HasLine(m_Log, "[D] sizeof(ms3d_header_t)=14"));
    EXPECT_TRUE(HasLine(m_Log, "[D] sizeof(ms3d_triangle_t)=70"));
    EXPECT_TRUE(HasLine(m_Log, "[D] NumVertices=4"));
    EXPECT_TRUE(HasLine(m_Log, "[D] Group/TriangleIndices=2"));
}

TEST_F(ImportMS3DTest, CornersThatDifferInNormalOrTexCoordAreNotShared)
{
    MS3DModel m = Quad();
    m.triangles[1].normal[0][2] = -1; // corner 0 of the second triangle
    m.triangles[1].s[1] = 0.5f;       // corner 1 (vertex 2)
    Ptr<Transform> root = Import(m);
    ASSERT_TRUE(root);
    PolygonGeometry* quad = root->GetChild(0)->Cast<PolygonGeometry>();
    Array<unsigned short> indices;
    quad->GetIndexArray(indices);
    // A corner that differs in just its normal or just its coordinate becomes a new vertex. All
    // three corners of the second triangle are then new, giving 3, 4 and 5.
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ImportMS3DTest, DamagedRequiredSectionsFail)
{
    struct Case
    {
        char const* what;
        std::vector<unsigned char> bytes;
        char const* message;
    };
    MS3DModel version3 = Quad();
    version3.version = 3;
    std::vector<unsigned char> signature = Quad().Bytes();
    signature[9] = '1';
    MS3DModel noGroups = Quad();
    noGroups.groups.clear();
    MS3DModel noVertices = Quad();
    noVertices.vertices.clear();
    noVertices.triangles.clear();
    MS3DModel noTriangles = Quad();
    noTriangles.triangles.clear();
    MS3DModel vertexBeyond = Quad();
    // Four vertices means indices 0 to 3, so 4 is out of range.
    vertexBeyond.triangles[1].vertex[2] = 4;
    MS3DModel triangleBeyond = Quad();
    // Only two triangles exist, so index 2 is out of range.
    triangleBeyond.groups[0].triangles = {0, 2};
    MS3DModel tooMany = Quad();
    // Three indices for a file with two triangles.
    tooMany.groups[0].triangles = {0, 1, 1};
    std::vector<unsigned char> full = Quad().Bytes();
    auto cut = [&full](std::size_t n) { return std::vector<unsigned char>(full.begin(), full.begin() + n); };
    // Offsets in Quad(): header 14, vertex count 2, vertices 4 x 15, triangle count 2, triangles 2 x 70,
    // group count 2, group flags 1, name 32, triangle count 2, indices 2 x 2, material 1.
    std::size_t const vertices = 16, triangles = vertices + 60, groups = triangles + 2 + 140;
    std::vector<Case> cases = {
        {"short header", cut(12), "Header."},
        {"signature", signature, "Signature."},
        {"version 3", version3.Bytes(), "Version."},
        {"vertex count", cut(15), "NumVertices."},
        {"no vertices", noVertices.Bytes(), "NumVertices."},
        {"vertex flags", cut(vertices), "Vertex.Flags."},
        {"vertex position", cut(vertices + 5), "Vertex.Vertex."},
        {"vertex joint", cut(vertices + 13), "Vertex.BoneID."},
        {"vertex references", cut(vertices + 14), "Vertex.ReferenceCount."},
        {"no triangles", noTriangles.Bytes(), "NumTriangles."},
        {"triangle", cut(triangles + 2 + 69), "Triangle."},
        {"group count", cut(groups + 1), "NumGroups."},
        {"no groups", noGroups.Bytes(), "NumGroups."},
        {"group flags", cut(groups + 2), "Group Flags."},
        {"group name", cut(groups + 3 + 31), "Group Name."},
        {"group triangle count", cut(groups + 3 + 32 + 1), "Group NumTriangles."},
        {"too many triangles", tooMany.Bytes(), "Groups triangles exceeding Triangle Count."},
        {"group indices", cut(groups + 3 + 32 + 2 + 3), "Groups TriangleIndices."},
        {"group material", cut(groups + 3 + 32 + 2 + 4), "Groups MaterialIndex."},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Import(c.bytes));
        EXPECT_TRUE(HasLine(m_Log, std::string("[E] Import::ImportMS3D: Error near ") + c.message)) << m_Log;
    }
    // More groups than MilkShape allows.
    MS3DModel manyGroups = Quad();
    // 256 groups, each naming triangle 0, is one over the limit. Resizing to 255 makes the same
    // model load.
    manyGroups.groups.assign(256, {"G", {0}, -1});
    EXPECT_FALSE(Import(manyGroups));
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportMS3D: NumGroups 256 exceeds 255."));
    manyGroups.groups.resize(255);
    EXPECT_TRUE(Import(manyGroups));
    // Indices that would read past the records.
    EXPECT_FALSE(Import(vertexBeyond));
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportMS3D: Triangle #1 names vertex #4 beyond NumVertices."));
    EXPECT_FALSE(Import(triangleBeyond));
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportMS3D: Group #0 names triangle #2 beyond NumTriangles."));
}

TEST_F(ImportMS3DTest, MissingFileIsReported)
{
    std::string const path = m_Dir.File("none.ms3d");
    TestSupport::LogCapture log;
    EXPECT_EQ(Import::ImportMS3D(path), nullptr);
    EXPECT_NE(log.Text().find("[E] Import::ImportMS3D: file \"" + path + "\" not found.\n"),
              std::string::npos);
}

TEST_F(ImportMS3DTest, DamagedOptionalSectionsAreLoggedAndTheModelIsBuilt)
{
    struct Case
    {
        char const* what;
        MS3DModel model;
        std::vector<char const*> messages;
    };
    MS3DModel endAfterGroups = Quad();
    // Without materials every later section is missing too, which explains the chain of errors
    // that follow.
    endAfterGroups.writeMaterials = false;
    MS3DModel endAfterMaterials = Quad();
    endAfterMaterials.writeJoints = false;
    MS3DModel frames = Quad();
    // 2000 frames is past the limit, yet the model still loads.
    frames.totalFrames = 2000;
    MS3DModel extra = Quad();
    extra.extraVersion = 7;
    MS3DModel joints = Quad();
    // 129 joints is one over the limit of 128.
    joints.joints.assign(129, {"J", "", {0, 0, 0}, {0, 0, 0}, {}, {}});
    MS3DModel shortExtra = Quad();
    shortExtra.extraVersion = 2;
    // Version 2 expects one extra record per vertex, and Quad has four vertices.
    shortExtra.extras.resize(3); // one vertex short
    std::vector<Case> cases = {
        {"no materials",
         endAfterGroups,
         {"[E] Import::ImportMS3D: Error near MaterialCount.",
          "[E] Import::ImportMS3D: Error near Materials.", "[E] Import::ImportMS3D: Error near AnimationFPS.",
          "[E] Import::ImportMS3D: Error near Joints.", "[E] Comments.Version",
          "[E] Import::ImportMS3D: Error near Comments."}},
        {"no joints", endAfterMaterials, {"[E] Import::ImportMS3D: Error near AnimationFPS."}},
        {"total frames", frames, {"[E] ImportMS3D.TotalFrames 2000 exceeding limits."}},
        {"too many joints",
         joints,
         {"[E] Import::ImportMS3D: NumJoints 129 exceeds 128.",
          "[E] Import::ImportMS3D: Error near Joints."}},
        {"extra version",
         extra,
         {"[E] Extra.Version 7 unknown", "[E] Import::ImportMS3D: Error near Extra."}},
        {"short extra", shortExtra, {"[E] Extra.BoneID", "[E] Import::ImportMS3D: Error near Extra."}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<Transform> root = Import(c.model);
        ASSERT_TRUE(root);
        EXPECT_TRUE(Find<PolygonGeometry>(root, "Quad"));
        for (char const* message : c.messages)
            EXPECT_TRUE(HasLine(m_Log, message)) << message << "\n" << m_Log;
    }
    // A file that ends after the comments has no extra section, and says nothing about it.
    Ptr<Transform> root = Import(Quad());
    ASSERT_TRUE(root);
    EXPECT_EQ(m_Log.find("[E] "), std::string::npos) << m_Log;
}

TEST_F(ImportMS3DTest, JointsTheirFirstKeysAndTheirHierarchy)
{
    MS3DModel m = Quad();
    float const halfPi = 1.5707964f;
    // Joint entries hold the name, the parent name, rotation, translation, then rotation keys and
    // translation keys, each key being a time and a value.
    m.joints = {
        {"Hip", "", {0, halfPi, 0}, {1, 2, 3}, {}, {}},
        {"Knee", "Hip", {0, 0, 0}, {0, -1, 0}, {{0, {halfPi, 0, 0}}, {1, {0, 0, 0}}}, {{0, {4, 5, 6}}}},
        {"Loop", "Loop", {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"A", "B", {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"B", "A", {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"Orphan", "Nobody", {0, 0, 0}, {0, 0, 0}, {}, {}}};
    Ptr<Transform> root = Import(m);
    ASSERT_TRUE(root);
    Transform* hip = Find<Transform>(root, "Hip");
    Transform* knee = Find<Transform>(root, "Knee");
    ASSERT_TRUE(hip && knee);
    EXPECT_EQ(hip->GetParent(), root.Get());
    EXPECT_EQ(knee->GetParent(), hip);
    EXPECT_EQ(hip->GetTranslation(), Vector3T<Fixed>(Fixed(1), Fixed(2), Fixed(3)));
    // Radians to degrees as a fixed multiply of the converted angle.
    Fixed const degrees = Fixed(halfPi) * Fixed::RadToDeg;
    EXPECT_EQ(hip->GetRotation(), Vector3T<Fixed>(Fixed(0), degrees, Fixed(0)));
    EXPECT_NEAR(degrees.ToFloat(), 90.0f, 0.01f);
    // The first keys replace the joint's own values.
    EXPECT_EQ(knee->GetRotation(), Vector3T<Fixed>(degrees, Fixed(0), Fixed(0)));
    // The first translation key (4, 5, 6) replaces the joint's own (0, -1, 0). Knee's second
    // rotation key does not affect the transform.
    EXPECT_EQ(knee->GetTranslation(), Vector3T<Fixed>(Fixed(4), Fixed(5), Fixed(6)));
    EXPECT_EQ(knee->GetRotationOrder(), Transform::XYZ);
    // Names that lead back to the joint itself, or to nobody, end at the root.
    for (char const* name : {"Loop", "Orphan"})
        EXPECT_EQ(Find<Transform>(root, name)->GetParent(), root.Get()) << name;
    Transform* a = Find<Transform>(root, "A");
    Transform* b = Find<Transform>(root, "B");
    ASSERT_TRUE(a && b);
    // A, listed first, gets B as its parent. B naming A would then close a loop, so B goes to the
    // root.
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(b->GetParent(), root.Get());
    EXPECT_TRUE(HasLine(
        m_Log, "[E] Import::ImportMS3D: Joint \"Loop\" would be its own ancestor; placed under the root."));
    EXPECT_TRUE(HasLine(
        m_Log, "[E] Import::ImportMS3D: Joint \"B\" would be its own ancestor; placed under the root."));
}

TEST_F(ImportMS3DTest, SkinnedGroupWeightsFromTheExtraSection)
{
    MS3DModel m = Quad();
    m.vertices[0].joint = 0; // no extra weights: fully bound to joint 0
    // Vertex 1 gives 50 to its own joint 0, 30 to joint 1 and 0 to -1. The remaining 100 - 50 - 30
    // - 0 = 20 goes to joint 0 again.
    m.vertices[1].joint = 0; // 50 / 30 / 0 / 20 over joints 0, 1, -1, 0
    m.vertices[2].joint = 1;
    m.vertices[3].joint = 7; // no such joint: not weighted
    m.joints = {{"J0", "", {0, 0, 0}, {0, 0, 0}, {}, {}}, {"J1", "J0", {0, 0, 0}, {0, 0, 0}, {}, {}}};
    m.extraVersion = 3;
    m.extras.resize(4);
    m.extras[1] = {{1, -1, 0}, {50, 30, 0}};
    Ptr<Transform> root = Import(m);
    ASSERT_TRUE(root);
    SkinGeometry* skin = Find<SkinGeometry>(root, "Quad");
    ASSERT_TRUE(skin);
    // The skin sits under the root, not under a joint.
    EXPECT_EQ(skin->GetParent(), root.Get());
    Array<Ptr<Transform>> joints;
    skin->GetJointArray(joints);
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[0].Get(), Find<Transform>(root, "J0"));
    EXPECT_EQ(joints[1].Get(), Find<Transform>(root, "J1"));
    Array<Matrix4T<Fixed>> bind;
    skin->GetBindMatrixArray(bind);
    // Every joint gets an identity bind matrix.
    EXPECT_EQ(bind, (Array<Matrix4T<Fixed>>(2, Matrix4T<Fixed>::Identity)));
    Array<JointWeight> weights;
    skin->GetWeigtArray(weights);
    ASSERT_EQ(weights.size(), 2u);
    // Unique vertices keep the corner order: 0, 1, 2, 3.
    EXPECT_EQ(weights[0].m_VertexIndices, (Array<int>{0, 1, 1}));
    // Vertex 1 appears twice for joint 0, once with 0.5 and once with the remainder 0.2. The two
    // entries are not merged.
    EXPECT_EQ(weights[0].m_Weights, (Array<Fixed>{Fixed(1.0f), Fixed(0.5f), Fixed(20 * 0.01f)}));
    EXPECT_EQ(weights[1].m_VertexIndices, (Array<int>{1, 2}));
    EXPECT_EQ(weights[1].m_Weights, (Array<Fixed>{Fixed(30 * 0.01f), Fixed(1.0f)}));
    // Vertex 3 names joint 7, which does not exist, so it is left out of both weight entries with
    // a warning.
    EXPECT_TRUE(HasLine(m_Log, "[W] Vertex #3 not weighted."));
    EXPECT_EQ(m_Log.find("[W] Vertex #0 not weighted."), std::string::npos) << m_Log;
}

TEST_F(ImportMS3DTest, MaterialColoursAndTexture)
{
    ASSERT_TRUE(TestFiles::WriteSimplePNG(m_Dir.File("skin.png"), 2, 2, true));
    MS3DModel m = Quad();
    TestFiles::MS3DMaterial skin = {
        "Skin", {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {1, 1, 1, 1}, {0.0f, 0.1f, 0.0f, 1.0f},
        200,    "C:\\art\\skin.bmp"};
    TestFiles::MS3DMaterial missing = skin;
    missing.texture = "gone.tga";
    missing.shininess = 12.5f;
    m.materials = {skin, missing};
    m.groups = {{"Textured", {0}, 0}, {"Untextured", {1}, 1}};
    Ptr<Transform> root = Import(m);
    ASSERT_TRUE(root);

    PolygonGeometry* textured = Find<PolygonGeometry>(root, "Textured");
    ASSERT_TRUE(textured && textured->GetShader());
    Shader* shader = textured->GetShader();
    Material* material = shader->GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetAmbientColor(), Vector4T<float>(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(material->GetDiffuseColor(), Vector4T<float>(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(material->GetSpecularColor(), Vector4T<float>(1, 1, 1, 1));
    EXPECT_EQ(material->GetEmissionColor(), Vector4T<float>(0.0f, 0.1f, 0.0f, 1.0f));
    // A shininess of 200 is stored as 128, while 12.5 stays as it is.
    EXPECT_EQ(material->GetShininess(), Fixed(128));
    Texture2D* texture = shader->GetTexture(0) ? shader->GetTexture(0)->Cast<Texture2D>() : nullptr;
    ASSERT_TRUE(texture && texture->GetImage());
    EXPECT_EQ(texture->GetImage()->GetFormat(), Image::FormatRGBA);
    // The RGBA image gives the alpha-test blend mode. The untextured group stays opaque.
    EXPECT_EQ(shader->GetBlendMode(), Shader::BlendAlphaTest);

    PolygonGeometry* untextured = Find<PolygonGeometry>(root, "Untextured");
    ASSERT_TRUE(untextured && untextured->GetShader());
    EXPECT_EQ(untextured->GetShader()->GetTexture(0), nullptr);
    EXPECT_EQ(untextured->GetShader()->GetBlendMode(), Shader::BlendOpaque);
    EXPECT_EQ(untextured->GetShader()->GetMaterial()->GetShininess(), Fixed(12.5f));
    // Each MilkShape material becomes its own Material, even when the fields are copied from
    // another.
    EXPECT_NE(untextured->GetShader()->GetMaterial(), material);
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportPNG: failed to open file: " + m_Dir.File("gone.png")));
}

TEST_F(ImportMS3DTest, ModelPathWithoutDirectoryPrefixesTexturePathsWithIt)
{
    // With no directory in the model path, the texture path is the model path followed directly by
    // the texture name: "m.ms3d" + "wood.png" gives "m.ms3dwood.png".
    ASSERT_TRUE(TestFiles::WriteSimplePNG(m_Dir.File("m.ms3dwood.png"), 2, 2, false));
    MS3DModel m = Quad();
    m.materials = {{"Wood", {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, "wood.bmp"}};
    m.groups[0].material = 0;
    ASSERT_TRUE(TestSupport::WriteBytes(m_Dir.File("m.ms3d"), m.Bytes()));
    Ptr<Transform> root;
    {
        // The working directory is the temporary directory only inside this block, so the relative
        // path "m.ms3d" resolves there.
        TestSupport::WorkingDir cd(m_Dir.Path());
        root = Import::ImportMS3D("m.ms3d");
    }
    ASSERT_TRUE(root);
    PolygonGeometry* quad = Find<PolygonGeometry>(root, "Quad");
    ASSERT_TRUE(quad && quad->GetShader());
    EXPECT_TRUE(quad->GetShader()->GetTexture(0));
    EXPECT_EQ(quad->GetShader()->GetBlendMode(), Shader::BlendOpaque); // RGB: no alpha test
}
} // namespace
