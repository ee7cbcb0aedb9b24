// The model viewer run as the user runs it, from the run folder: an OBJ model
// written here is converted with vsdconvert and viewed headless with a replay
// script, and its frame is checked against a reference picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "Velmora/Image/Image.h"
#include "Velmora/Import/ImportPNG.h"
#include "tests/Import/ModelBytes.h"
#include "tests/Support/TestSupport.h"
#include "tests/Viewer/ViewerRun.h"

using namespace ViewerRun;

namespace
{
std::string References()
{
    return SourceDir() + "/tests/Viewer/references/";
}

struct P
{
    float x, y, z;
};

// A little house, each face counter-clockwise seen from outside: a box with a
// ridged roof, so that the picture shows which way up and round it stands.
std::vector<std::vector<P>> HouseFaces()
{
    return {
        {{-1, 0, 0.8f}, {1, 0, 0.8f}, {1, 1.2f, 0.8f}, {-1, 1.2f, 0.8f}},
        {{1, 0, -0.8f}, {-1, 0, -0.8f}, {-1, 1.2f, -0.8f}, {1, 1.2f, -0.8f}},
        {{1, 0, 0.8f}, {1, 0, -0.8f}, {1, 1.2f, -0.8f}, {1, 1.2f, 0.8f}},
        {{-1, 0, -0.8f}, {-1, 0, 0.8f}, {-1, 1.2f, 0.8f}, {-1, 1.2f, -0.8f}},
        {{-1, 0, -0.8f}, {1, 0, -0.8f}, {1, 0, 0.8f}, {-1, 0, 0.8f}},
        {{-1, 1.2f, 0.8f}, {1, 1.2f, 0.8f}, {1, 2, 0}, {-1, 2, 0}},
        {{1, 1.2f, -0.8f}, {-1, 1.2f, -0.8f}, {-1, 2, 0}, {1, 2, 0}},
        {{1, 1.2f, 0.8f}, {1, 1.2f, -0.8f}, {1, 2, 0}},
        {{-1, 1.2f, -0.8f}, {-1, 1.2f, 0.8f}, {-1, 2, 0}},
    };
}

// The house as an OBJ file: a flat normal and texture coordinates per corner.
bool WriteHouseOBJ(std::string const& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "# a house for the viewer test\n");
    int corner = 0;
    for (std::vector<P> const& face : HouseFaces())
    {
        P const a = face[0], b = face[1], c = face[2];
        P const u = {b.x - a.x, b.y - a.y, b.z - a.z};
        P const v = {c.x - a.x, c.y - a.y, c.z - a.z};
        P n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        float const length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x / length, n.y / length, n.z / length};
        float const quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        float const tri[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
        for (std::size_t i = 0; i < face.size(); ++i)
        {
            float const* t = face.size() == 4 ? quad[i] : tri[i];
            std::fprintf(f, "v %g %g %g\nvt %g %g\nvn %g %g %g\n", face[i].x, face[i].y, face[i].z, t[0],
                         t[1], n.x, n.y, n.z);
        }
        std::fprintf(f, "f");
        for (std::size_t i = 0; i < face.size(); ++i)
        {
            int const k = corner + static_cast<int>(i) + 1;
            std::fprintf(f, " %d/%d/%d", k, k, k);
        }
        std::fprintf(f, "\n");
        corner += static_cast<int>(face.size());
    }
    return std::fclose(f) == 0;
}

// A 32 x 32 brick-like texture with a light mark in its lower left corner.
bool WriteTexturePNG(std::string const& path)
{
    int const size = 32;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            int const shift = (y / 8) % 2 ? 8 : 0;
            bool const mortar = y % 8 == 0 || (x + shift) % 16 == 0;
            bool const mark = x < 8 && y >= size - 8;
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 3];
            p[0] = mark ? 250 : mortar ? 220 : 180;
            p[1] = mark ? 240 : mortar ? 210 : 70;
            p[2] = mark ? 120 : mortar ? 190 : 50;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// The viewer's closing line: "Viewer: N frames, camera at (x, y, z) (16.16)".
bool ReadCamera(std::string const& log, int& frames, int (&position)[3])
{
    std::size_t const line = log.find(" frames, camera at (");
    if (line == std::string::npos)
        return false;
    std::size_t const start = log.rfind("[I] Viewer: ", line);
    return start != std::string::npos &&
           std::sscanf(log.c_str() + start, "[I] Viewer: %d frames, camera at (%d, %d, %d)", &frames,
                       &position[0], &position[1], &position[2]) == 4;
}

TEST(ViewerTest, AConvertedObjModelGivesTheReferenceFrame)
{
    TempDir dir;
    ASSERT_TRUE(WriteHouseOBJ(dir.File("house.obj")));
    ASSERT_TRUE(WriteTexturePNG(dir.File("house.png")));
    std::string const convertLog = dir.File("convert.txt");
    ASSERT_EQ(RunProgram("vsdconvert", {dir.File("house.obj"), dir.File("house.vsd")}, {}, convertLog), 0)
        << ReadText(convertLog);

    std::string const log = dir.File("log.txt");
    Env env = CaptureEnv(dir.Path(), "29");
    env.push_back({"VELMORA_REPLAY", References() + "viewer.replay"});
    ASSERT_EQ(RunProgram("velmora-viewer", {dir.File("house.vsd"), "--frames", "30"}, env, log), 0)
        << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] Viewer"), std::string::npos) << text;
    EXPECT_NE(text.find("[I] Viewer: texture " + dir.File("house.png") + "\n"), std::string::npos) << text;
    // 7 quads and 2 triangles: 34 corners in one geometry; the box reaches from y 0 to 2.
    EXPECT_NE(text.find(": 1 geometries, 34 vertices, centre (0.000000, 1.000000, 0.000000)"),
              std::string::npos)
        << text;
    // VELMORA_UPDATE_REFERENCES=1 makes this run's frame the new reference.
    if (std::getenv("VELMORA_UPDATE_REFERENCES"))
    {
        ASSERT_TRUE(WriteBytes(References() + "house_frame29.png", ReadBytes(dir.File("frame_000029.png"))));
        std::printf("updated %shouse_frame29.png\n", References().c_str());
    }
    ExpectLike(dir.File("frame_000029.png"), References() + "house_frame29.png");

    // The script backs the camera off for 6 frames (10 units a second).
    int frames = 0;
    int position[3] = {0, 0, 0};
    ASSERT_TRUE(ReadCamera(text, frames, position)) << text;
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(position[2] / 65536.0, 5.0, 0.01);
}

// The OBJ file itself, shown without conversion: the same house, its image
// read top down as OBJ texture coordinates expect.
TEST(ViewerTest, AnObjModelIsShownDirectly)
{
    TempDir dir;
    ASSERT_TRUE(WriteHouseOBJ(dir.File("house.obj")));
    ASSERT_TRUE(WriteTexturePNG(dir.File("house.png")));
    std::string const log = dir.File("log.txt");
    ASSERT_EQ(RunProgram("velmora-viewer", {dir.File("house.obj"), "--frames", "3"},
                         CaptureEnv(dir.Path(), "2"), log),
              0)
        << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] "), std::string::npos) << text;
    EXPECT_NE(text.find(": 1 geometries, 34 vertices, centre (0.000000, 1.000000, 0.000000)"),
              std::string::npos)
        << text;
    EXPECT_FALSE(ReadText(dir.File("frame_000002.png")).empty());
}

// Pixels of a captured frame that differ from its top left corner (the clear
// colour) by more than a little; -1 when the frame cannot be read.
int CountModelPixels(std::string const& path)
{
    Velmora::Ptr<Velmora::Image> image = Velmora::Import::ImportPNG(path, false);
    if (!image || image->GetFormat() != Velmora::Image::FormatRGB)
        return -1;
    unsigned char const* p = image->GetDataPtr();
    int count = 0;
    for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i)
    {
        int diff = 0;
        for (int c = 0; c < 3; ++c)
            diff += std::abs(static_cast<int>(p[i * 3 + c]) - static_cast<int>(p[c]));
        count += diff > 30 ? 1 : 0;
    }
    return count;
}

// A MilkShape model names its texture itself; the viewer shows it with its
// material and that texture, framed whatever its size.
TEST(ViewerTest, AnMs3dModelIsShownWithItsOwnTexture)
{
    TempDir dir;
    TestFiles::MS3DModel m;
    m.vertices = {{{0, 0, 0}}, {{40, 0, 0}}, {{0, 40, 0}}};
    m.triangles = {{{0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 0}, {0, 0, 1}}};
    m.groups = {{"Sail", {0}, 0}};
    m.materials = {
        {"Canvas", {0.5f, 0.5f, 0.5f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, "sail.png"}};
    ASSERT_TRUE(WriteBytes(dir.File("sail.ms3d"), m.Bytes()));
    ASSERT_TRUE(WriteTexturePNG(dir.File("sail.png")));
    std::string const log = dir.File("log.txt");
    ASSERT_EQ(RunProgram("velmora-viewer", {dir.File("sail.ms3d"), "--frames", "2"},
                         CaptureEnv(dir.Path(), "1"), log),
              0)
        << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] "), std::string::npos) << text;
    EXPECT_NE(text.find(": 1 geometries, 3 vertices, centre (20.000000, 20.000000, 0.000000)"),
              std::string::npos)
        << text;
    // Scaled down from 40 units, the sail still fills a good part of the
    // 320 x 240 frame, in the light colours of its bricks.
    EXPECT_GT(CountModelPixels(dir.File("frame_000001.png")), 320 * 240 / 20);
}

// Wrong arguments give the usage and exit code 2; a model that cannot be
// shown gives a clear line and exit code 1, never a crash.
TEST(ViewerTest, BadArgumentsAndModelsAreRefused)
{
    TempDir dir;
    ASSERT_TRUE(WriteText(dir.File("empty.obj"), "# no vertices at all\n"));
    ASSERT_TRUE(WriteText(dir.File("junk.vsd"), "not a scene file"));
    struct Case
    {
        std::vector<std::string> m_Args;
        int m_Code;
        std::string m_Line;
    };
    std::string const usage = "[E] usage: velmora-viewer MODEL";
    Case const cases[] = {
        {{}, 2, usage},
        {{"a.vsd", "b.vsd"}, 2, usage},
        {{"a.vsd", "--font", "Data/Fonts/04b03"}, 2, usage},
        {{"a.vsd", "--frames", "0"}, 2, usage},
        {{"a.vsd", "--frames", "12x"}, 2, usage},
        {{"a.vsd", "--frames"}, 2, usage},
        {{"--font", "Data/Fonts/04b03", "--size", "999"}, 2, usage},
        {{"a.vsd", "--bogus"}, 2, usage},
        {{dir.File("missing.vsd")}, 1, "[E] Viewer: cannot show " + dir.File("missing.vsd")},
        {{dir.File("junk.vsd")}, 1, "[E] Viewer: cannot show " + dir.File("junk.vsd")},
        {{dir.File("empty.obj")}, 1, "[E] Viewer: "},
        {{dir.File("model.txt")},
         1,
         "[E] Viewer: " + dir.File("model.txt") + " is no .vsd, .ms3d or .obj file."},
        {{"--font", dir.File("nofont")}, 1, "[E] Viewer: cannot read the font " + dir.File("nofont")},
    };
    for (Case const& c : cases)
    {
        std::string what;
        for (std::string const& a : c.m_Args)
            what += a + " ";
        std::string const log = dir.File("log.txt");
        EXPECT_EQ(RunProgram("velmora-viewer", c.m_Args,
                             {{"VELMORA_WINDOW", "0"}, {"SDL_AUDIODRIVER", "dummy"}}, log),
                  c.m_Code)
            << what << ReadText(log);
        EXPECT_NE(ReadText(log).find(c.m_Line), std::string::npos) << what << ReadText(log);
    }
}

// Under a display (scripts/xvfb-tests): the same replay in a window shows the
// same picture.
class ViewerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "needs a display (scripts/xvfb-tests)";
    }
};

TEST_F(ViewerWindowTest, AConvertedObjModelInTheWindowGivesTheReferenceFrame)
{
    TempDir dir;
    ASSERT_TRUE(WriteHouseOBJ(dir.File("house.obj")));
    ASSERT_TRUE(WriteTexturePNG(dir.File("house.png")));
    ASSERT_EQ(
        RunProgram("vsdconvert", {dir.File("house.obj"), dir.File("house.vsd")}, {}, dir.File("convert.txt")),
        0);
    std::string const log = dir.File("log.txt");
    Env env = CaptureEnv(dir.Path(), "29");
    env.push_back({"VELMORA_REPLAY", References() + "viewer.replay"});
    for (auto& e : env)
    {
        if (e.first == "VELMORA_WINDOW")
            e.second = "1";
    }
    ASSERT_EQ(RunProgram("velmora-viewer", {dir.File("house.vsd"), "--frames", "30"}, env, log), 0)
        << ReadText(log);
    std::string const text = ReadText(log);
    EXPECT_EQ(text.find("[E] Viewer"), std::string::npos) << text;
    EXPECT_EQ(text.find("No window"), std::string::npos) << text;
    ExpectLike(dir.File("frame_000029.png"), References() + "house_frame29.png");
}
} // namespace
