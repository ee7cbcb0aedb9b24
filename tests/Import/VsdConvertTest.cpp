// The vsdconvert tool, run as a program from the run folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "Velmora/Import/ImportMS3D.h"
#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/SkinGeometry.h"
#include "tests/Import/ModelBytes.h"
#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;

namespace
{
// The tool lies beside the test program.
std::string ToolPath()
{
    // readlink writes no terminating null, so the path is built from the returned length n, with
    // one byte of the buffer kept spare. When the link cannot be read, the bare name is returned,
    // and the shell looks it up like any other command.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "vsdconvert";
    std::string path(self, static_cast<std::size_t>(n));
    // Keeps the folder part up to and including the last slash, so a test program at
    // /build/run/tests yields /build/run/vsdconvert.
    return path.substr(0, path.rfind('/') + 1) + "vsdconvert";
}

// Holds the exit code of one tool run, or -1 when popen fails or the tool did not end with a
// normal exit, together with everything the tool printed.
struct ToolRun
{
    int status;
    std::string output;
};

ToolRun Convert(std::string const& input, std::string const& output)
{
    // Both paths go inside single quotes for the shell, and 2>&1 joins the error stream to the
    // pipe, so messages such as the cannot-read error appear in output.
    std::string const command = ToolPath() + " '" + input + "' '" + output + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (!pipe)
        return run;
    char buffer[256];
    // fgets returns at most 255 characters per call, so a longer line arrives in several pieces
    // that are appended in order.
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    int const raw = pclose(pipe);
    // pclose yields a wait status, not the exit code. WEXITSTATUS is read only after WIFEXITED
    // confirms a normal exit; a tool killed by a signal gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Looks up name with SearchTree under root and casts the result, giving nullptr when nothing is
// found or the object is not a T.
template<class T>
T* Find(Node* root, std::string const& name)
{
    Object* o = SearchTree(root, name);
    return o ? o->Cast<T>() : nullptr;
}

class VsdConvertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        // Each test stops here, naming the expected path, when the tool is not executable, rather
        // than failing later on a shell error status.
        ASSERT_EQ(access(ToolPath().c_str(), X_OK), 0) << ToolPath() << " is not built";
    }
    TestSupport::TempDir m_Dir;
};

TEST_F(VsdConvertTest, ObjMeshBecomesAGeometryWithADefaultMaterial)
{
    std::string const obj = m_Dir.File("quad.obj");
    // One four-corner face whose corners all use texture coordinate 1 and normal 1.
    std::string const text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.25 0.125\nvn 0 0 1\n"
                             "f 1/1/1 2/1/1 3/1/1 4/1/1\n";
    ASSERT_TRUE(TestSupport::WriteText(obj, text));
    ToolRun run = Convert(obj, m_Dir.File("quad.vsd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("1 transforms, 1 geometries (0 skinned)"), std::string::npos) << run.output;

    Ptr<Transform> root = Import::ImportVSD(m_Dir.File("quad.vsd"));
    ASSERT_TRUE(root);
    Transform* top = root->GetChild(0)->Cast<Transform>();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetName(), "quad");
    ASSERT_EQ(top->GetNumChildren(), 1);
    PolygonGeometry* mesh = top->GetChild(0)->Cast<PolygonGeometry>();
    ASSERT_TRUE(mesh && mesh->GetShader() && mesh->GetShader()->GetMaterial());
    EXPECT_EQ(mesh->GetNumVertices(), 4);
    Array<unsigned short> indices;
    mesh->GetIndexArray(indices);
    // The quad is split into a fan from its first corner: triangles (0, 1, 2) and (0, 2, 3).
    EXPECT_EQ(indices, (Array<unsigned short>{0, 1, 2, 0, 2, 3}));
    Array<Vector2T<float>> uv;
    mesh->GetTexCoordArray(0, uv);
    // The game reads a scene's images bottom-up, so the scene keeps the OBJ's
    // own v (the OBJ importer counts it from the top for top-down images).
    EXPECT_EQ(uv, (Array<Vector2T<float>>(4, {0.25f, 0.125f})));
    // Both the top transform and the default material take the file's base name.
    EXPECT_EQ(mesh->GetShader()->GetMaterial()->GetName(), "quad");
}

TEST_F(VsdConvertTest, Ms3dModelKeepsJointsSkinAndMaterials)
{
    TestFiles::MS3DModel m;
    m.vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{0, 1, 0}, 1}};
    m.triangles = {{{0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 0}, {0, 0, 1}}};
    m.groups = {{"Arm", {0}, 0}};
    m.materials = {
        {"Skin", {0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 20, "arm.bmp"}};
    m.joints = {{"Shoulder", "", {0, 0, 0}, {0, 1, 0}, {}, {}},
                {"Elbow", "Shoulder", {0, 0, 0}, {1, 0, 0}, {}, {}}};
    m.extraVersion = 1;
    m.extras = {{}, {{0, -1, -1}, {75, 0, 0}}, {}};
    ASSERT_TRUE(TestSupport::WriteBytes(m_Dir.File("arm.ms3d"), m.Bytes()));
    // A PNG is written beside the model although the material names arm.bmp. The run is expected
    // to print a note that the texture of group Arm is not stored in the scene file.
    ASSERT_TRUE(TestFiles::WriteSimplePNG(m_Dir.File("arm.png"), 2, 2, false));
    ToolRun run = Convert(m_Dir.File("arm.ms3d"), m_Dir.File("arm.vsd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 transforms, 1 geometries (1 skinned)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("note: texture of \"Arm\" is not stored in the scene file"), std::string::npos);

    // The model imported straight from the MS3D file is the reference that the converted scene's
    // skin data must match.
    Ptr<Transform> direct = Import::ImportMS3D(m_Dir.File("arm.ms3d"));
    Ptr<Transform> root = Import::ImportVSD(m_Dir.File("arm.vsd"));
    ASSERT_TRUE(direct && root);
    EXPECT_EQ(root->GetChild(0)->GetName(), "arm");
    Transform* elbow = Find<Transform>(root, "Elbow");
    ASSERT_TRUE(elbow);
    // The joint hierarchy survives conversion: Elbow's parent is the Shoulder node found in the
    // same converted tree.
    EXPECT_EQ(elbow->GetParent(), Find<Transform>(root, "Shoulder"));
    EXPECT_EQ(elbow->GetTranslation(), Vector3T<Fixed>(Fixed(1), Fixed(0), Fixed(0)));

    SkinGeometry* a = Find<SkinGeometry>(direct, "Arm");
    SkinGeometry* b = Find<SkinGeometry>(root, "Arm");
    ASSERT_TRUE(a && b);
    Array<JointWeight> wa, wb;
    a->GetWeigtArray(wa);
    b->GetWeigtArray(wb);
    ASSERT_EQ(wa.size(), wb.size());
    // Vertex indices and weights must match exactly, entry by entry, not within a tolerance.
    for (std::size_t j = 0; j < wa.size(); ++j)
    {
        EXPECT_EQ(wa[j].m_VertexIndices, wb[j].m_VertexIndices);
        EXPECT_EQ(wa[j].m_Weights, wb[j].m_Weights);
    }
    Array<Matrix4T<Fixed>> bind;
    b->GetBindMatrixArray(bind);
    // Both joints carry identity bind matrices in the converted skin.
    EXPECT_EQ(bind, (Array<Matrix4T<Fixed>>(2, Matrix4T<Fixed>::Identity)));
    Array<Ptr<Transform>> joints;
    b->GetJointArray(joints);
    ASSERT_EQ(joints.size(), 2u);
    // Compared by pointer: the skin's second joint must be the very Elbow node in the tree.
    EXPECT_EQ(joints[1].Get(), elbow);
    EXPECT_EQ(b->GetShader()->GetMaterial()->GetDiffuseColor(), Vector4T<float>(0.9f, 0.5f, 0.5f, 1));
}

TEST_F(VsdConvertTest, UnreadableInputsFail)
{
    // A missing input exits with 1. A .3ds input exits with 2 without the file ever being created.
    EXPECT_EQ(Convert(m_Dir.File("missing.obj"), m_Dir.File("out.vsd")).status, 1);
    EXPECT_EQ(Convert(m_Dir.File("model.3ds"), m_Dir.File("out.vsd")).status, 2);
    // The four bytes M, S, 3, D alone are too short to be a model, so the tool must say it cannot
    // read the file and exit with 1.
    std::vector<unsigned char> junk = {'M', 'S', '3', 'D'};
    ASSERT_TRUE(TestSupport::WriteBytes(m_Dir.File("junk.ms3d"), junk));
    ToolRun run = Convert(m_Dir.File("junk.ms3d"), m_Dir.File("out.vsd"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("vsdconvert: cannot read"), std::string::npos);
}
} // namespace
