/*
 * Tests for the OBJ importer. The fixture writes the given text to a temporary file, imports it
 * while capturing the log, and keeps that log in m_Log so each test can check both the geometry
 * and the messages. The tests cover how faces become a triangle fan, how corners with equal values
 * are merged, which face forms are parsed, how faces with out-of-range references are skipped, and
 * how unsupported lines, empty and missing files, short number lines and the 16-bit index limit
 * are handled. ImportFaces is also called directly.
 */
#include "Velmora/Import/ImportOBJ.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/Import/TestFiles.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using TestSupport::HasLine;

namespace
{
class ImportOBJTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Dir.IsValid()); }

    // The write is only EXPECTed, so a failed write still runs the import and shows up as a failed
    // check. The LogCapture lives only for the import call, so m_Log holds exactly that import's
    // messages and each call replaces them.
    Ptr<PolygonGeometry> Import(std::string const& text)
    {
        std::string const path = m_Dir.File("mesh.obj");
        EXPECT_TRUE(TestSupport::WriteText(path, text));
        TestSupport::LogCapture log;
        Ptr<PolygonGeometry> geometry = Import::ImportOBJ(path);
        m_Log = log.Text();
        return geometry;
    }

    static Array<unsigned short> Indices(PolygonGeometry* g)
    {
        Array<unsigned short> out;
        g->GetIndexArray(out);
        return out;
    }

    TestSupport::TempDir m_Dir;
    std::string m_Log;
};

// Four positions, texture coordinates and normals, listed in corner order. The fourth texture
// coordinate is not on a corner of the unit square, so the v flip shows in the result.
char const* const Quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.25 0.25\n"
                         "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";

TEST_F(ImportOBJTest, FourCornerFaceBecomesATriangleFan)
{
    Ptr<PolygonGeometry> g = Import(std::string(Quad) + "f 1/1/1 2/2/2 3/3/3 4/4/4\n");
    ASSERT_TRUE(g);
    // Corners 1..4 fan out from the first one: (0,1,2) and (0,2,3), which gives six indices and
    // two triangles.
    EXPECT_EQ(Indices(g), (Array<unsigned short>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(g->GetPrimitiveCount(), 2);
    EXPECT_EQ(g->GetPrimitiveType(), PolygonGeometryData::Triangles);
    Array<Vector3T<float>> positions, normals;
    Array<Vector2T<float>> uv;
    g->GetVertexArray(positions);
    g->GetNormalArray(normals);
    g->GetTexCoordArray(0, uv);
    EXPECT_EQ(positions, (Array<Vector3T<float>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(normals, (Array<Vector3T<float>>(4, {0, 0, 1})));
    // v is flipped: (0.25, 0.25) is stored as (0.25, 0.75).
    EXPECT_EQ(uv, (Array<Vector2T<float>>{{0, 1}, {1, 1}, {1, 0}, {0.25f, 0.75f}}));
    EXPECT_TRUE(HasLine(m_Log, "[D] Import::ImportOBJ: " + m_Dir.File("mesh.obj")));
    EXPECT_TRUE(HasLine(m_Log, "[D] Import::ImportOBJ: converting..."));
    EXPECT_TRUE(HasLine(m_Log, "[D] Import::ImportOBJ: done."));
    // Four distinct vertices and six indices, matching the fan above.
    EXPECT_TRUE(HasLine(m_Log, "[D] Import::ImportOBJ: v=4 i=6"));
}

// The second face's first corner 5/5/2 has the same values as 1/1/1, so it reuses vertex 0. Its
// other two corners reuse vertices 2 and 3 or add vertex 3, which gives indices 0,2,3 and four
// vertices in all.
TEST_F(ImportOBJTest, EqualValuedCornersShareOneVertex)
{
    // Position 5 repeats position 1, texture coordinate 5 repeats 1, normal 2 repeats 1.
    Ptr<PolygonGeometry> g =
        Import(std::string(Quad) + "v 0 0 0\nvt 0 0\nf 1/1/1 2/2/2 3/3/3\nf 5/5/2 3/3/3 4/4/4\n");
    ASSERT_TRUE(g);
    EXPECT_EQ(Indices(g), (Array<unsigned short>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(g->GetNumVertices(), 4);
    EXPECT_EQ(g->GetNumNormals(), 4);
    EXPECT_EQ(g->GetNumTexCoords(0), 4);
    EXPECT_TRUE(HasLine(m_Log, "[D] Import::ImportOBJ: Normal-count 4 does not match Vertex-count."));
}

// Corners without a texture index (1//1) or without a normal (1/1), and faces of only two corners,
// give no triangles. A short fourth corner ends the face after three full corners. Tabs and
// doubled spaces are accepted as separators.
TEST_F(ImportOBJTest, OnlyFullCornersAreUnderstood)
{
    struct Case
    {
        char const* face;
        Array<unsigned short> indices;
    };
    for (Case const& c :
         {Case{"f 1//1 2//2 3//3\n", {}}, Case{"f 1/1 2/2 3/3\n", {}}, Case{"f 1/1/1 2/2/2\n", {}},
          Case{"f 1/1/1 2/2/2 3/3/3 4//4\n", {0, 1, 2}}, Case{"f\t1/1/1  2/2/2 3/3/3\n", {0, 1, 2}}})
    {
        SCOPED_TRACE(c.face);
        Ptr<PolygonGeometry> g = Import(std::string(Quad) + c.face);
        ASSERT_TRUE(g);
        EXPECT_EQ(Indices(g), c.indices);
    }
}

// Each first face is bad in one way: position 5 or normal 5 when only four exist, texture
// coordinate 9, index 0, a negative index, or a number too large for an int. Lines are counted
// from 0, so the face after Quad's twelve lines is line #12.
TEST_F(ImportOBJTest, FacesNamingMissingEntriesAreSkipped)
{
    for (char const* face :
         {"f 1/1/1 2/2/2 5/3/3\n", "f 1/1/1 2/2/2 3/9/3\n", "f 1/1/1 2/2/2 3/3/5\n", "f 0/1/1 2/2/2 3/3/3\n",
          "f -1/1/1 2/2/2 3/3/3\n", "f 99999999999999999999/1/1 2/2/2 3/3/3\n"})
    {
        SCOPED_TRACE(face);
        Ptr<PolygonGeometry> g = Import(std::string(Quad) + face + "f 1/1/1 2/2/2 3/3/3\n");
        ASSERT_TRUE(g);
        EXPECT_EQ(Indices(g), (Array<unsigned short>{0, 1, 2})); // the next face still counts
        EXPECT_TRUE(HasLine(m_Log,
                            "[E] Import::ImportOBJ: face at line #12 names a position, texture coordinate or "
                            "normal that does not exist; skipped."));
    }
}

// The reported data type is the character code of the line's first byte: 111 is 'o', 10 is the
// newline of the empty line, and 103 is 'g'. Lines count from 0, and the comment line and the vp
// line produce no message.
TEST_F(ImportOBJTest, UnsupportedLinesAreLoggedAndSkipped)
{
    Ptr<PolygonGeometry> g = Import("# comment\nvp 1 2 3\no Object\n\ng group\nv 1 2 3\n");
    ASSERT_TRUE(g);
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportObj: found unsupported data type 111 at line #2"));
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportObj: found unsupported data type 10 at line #3"));
    EXPECT_TRUE(HasLine(m_Log, "[E] Import::ImportObj: found unsupported data type 103 at line #4"));
    EXPECT_EQ(m_Log.find("line #0"), std::string::npos);
    EXPECT_EQ(m_Log.find("line #1\n"), std::string::npos);
}

// An empty file still gives a geometry, with no vertices, indices, normals or texture coordinates.
// Only a missing file gives null.
TEST_F(ImportOBJTest, EmptyAndMissingFiles)
{
    Ptr<PolygonGeometry> g = Import("");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetNumVertices(), 0);
    EXPECT_EQ(g->GetNumIndices(), 0);
    EXPECT_EQ(g->GetNumNormals(), 0);
    EXPECT_EQ(g->GetNumTexCoords(0), 0);

    TestSupport::LogCapture log;
    EXPECT_EQ(Import::ImportOBJ(m_Dir.File("none.obj")), nullptr);
    EXPECT_NE(log.Text().find("[E] Import::ImportOBJ: file not found.\n"), std::string::npos);
}

TEST_F(ImportOBJTest, ShortNumberLinesLeaveZeros)
{
    // Numbers that are missing are read as 0. The empty vt (0,0) is then stored as (0,1) after the
    // v flip.
    Ptr<PolygonGeometry> g = Import("v 1\nvt\nvn 0 1\nf 1/1/1 1/1/1 1/1/1\n");
    ASSERT_TRUE(g);
    Array<Vector3T<float>> positions, normals;
    Array<Vector2T<float>> uv;
    g->GetVertexArray(positions);
    g->GetNormalArray(normals);
    g->GetTexCoordArray(0, uv);
    EXPECT_EQ(positions, (Array<Vector3T<float>>{{1, 0, 0}}));
    EXPECT_EQ(normals, (Array<Vector3T<float>>{{0, 1, 0}}));
    EXPECT_EQ(uv, (Array<Vector2T<float>>{{0, 1}}));
}

// The inner scope closes the stream so the file is complete before the import. Each position has a
// distinct x value, so every corner is a new vertex: 65538 of them, two more than 16-bit indices
// can address.
TEST_F(ImportOBJTest, MoreVerticesThanSixteenBitIndicesCanAddressIsRefused)
{
    std::string const path = m_Dir.File("big.obj");
    {
        std::ofstream out(path);
        out << "vt 0 0\nvn 0 0 1\n";
        int const n = 65538; // 21846 faces of three distinct corners
        for (int i = 0; i < n; ++i)
            out << "v " << i << " 0 0\n";
        for (int i = 1; i <= n; i += 3)
            out << "f " << i << "/1/1 " << i + 1 << "/1/1 " << i + 2 << "/1/1\n";
    }
    TestSupport::LogCapture log;
    EXPECT_EQ(Import::ImportOBJ(path), nullptr);
    EXPECT_NE(log.Text().find("[E] Import::ImportOBJ: more than 65536 distinct vertices"), std::string::npos);
}

// ImportFaces takes the text after "f". It appends to the index lists, so the existing 7 stays
// first, and it turns 1-based indices into 0-based ones in fan order. For example, texture indices
// 10,11,12,9 become 9,10,11 and 9,11,8. The arrays are sized so that every reference is in range.
TEST(ImportFacesTest, AppendsTheFanToTheThreeIndexLists)
{
    Array<Vector3T<float>> positions(5), normals(5);
    Array<Vector2T<float>> uv(12);
    Array<int> p{7}, t{7}, n{7};
    EXPECT_TRUE(Import::ImportFaces(" 1/10/5 2/11/4 3/12/3 4/9/2\n", positions, normals, uv, p, t, n));
    EXPECT_EQ(p, (Array<int>{7, 0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(t, (Array<int>{7, 9, 10, 11, 9, 11, 8}));
    EXPECT_EQ(n, (Array<int>{7, 4, 3, 2, 4, 2, 1}));
}
} // namespace
