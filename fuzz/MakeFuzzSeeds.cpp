// Writes a small seed corpus for every fuzz target: valid files of each format
// that reach the readers' main paths, so fuzzing starts from deep inside them.
//   make_fuzz_seeds <corpus folder>   (creates <folder>/<target>/...)
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Import/ModelBytes.h"

using namespace TestFiles;

namespace
{
std::string g_Root;

bool Write(std::string const& target, std::string const& name, std::vector<unsigned char> const& bytes)
{
    std::filesystem::create_directories(g_Root + "/" + target);
    std::ofstream out(g_Root + "/" + target + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteText(std::string const& target, std::string const& name, std::string const& text)
{
    return Write(target, name, std::vector<unsigned char>(text.begin(), text.end()));
}

void VSDSeeds()
{
    ByteWriter empty;
    empty.Tag("VSD0");
    Write("vsd", "empty.vsd", empty.Bytes());

    ByteWriter w;
    w.Tag("VSD0");
    PutVSDMaterial(w, 0, "Paint");
    PutVSDTransform(w, -1, 1, "Body", {1, 2, 3}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, 2);
    PutVSDTransform(w, 1, 2, "Arm", {0, 1, 0});
    PutVSDGeometry(w, "POLY", 1, 3, "Hull", 0, VSDTriangle(), {0, 1, 2});
    PutVSDGeometry(w, "SKIN", 1, 4, "Skin", 0, VSDTriangle(), {0, 1, 2});
    std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PutVSDJoints(w, {{1, identity, {0, 1}, {1.0f, 0.5f}}, {2, identity, {1, 2}, {0.5f, 1.0f}}});
    w.Tag("ANIM").I32(1).Tag("TAKE").String("Wave").I32(2);
    w.I32(1);
    PutVSDCurves(w, "TRNS", {{0, 0, 0, 0}, {1, 0, 0, 1}}, {{0, 0, 0, 0}}, {{2, 1, 1, 0.5f}});
    PutVSDCurves(w, "ROTN", {{0, 0, 0, 0}}, {{90, 0, 0, 2}}, {{0, 0, 0, 0}});
    PutVSDCurves(w, "SCAL", {{1, 0, 0, 0}}, {{1, 0, 0, 0}}, {});
    w.I32(2);
    PutVSDCurves(w, "SCAL", {{1, 0, 0, 0}}, {{1, 0, 0, 0}}, {{1, 0, 0, 3}});
    PutVSDCurves(w, "TRNS", {}, {}, {});
    PutVSDCurves(w, "ROTN", {{5, 0, 0, 1}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}});
    w.Tag("END!");
    Write("vsd", "scene.vsd", w.Bytes());
}

MS3DModel SkinnedModel()
{
    MS3DModel m = MS3DSingleTriangle();
    m.vertices[0].joint = 0;
    m.vertices[1].joint = 1;
    m.groups[0].material = 0;
    MS3DMaterial mat = {
        "Steel", {0.1f, 0.1f, 0.1f, 1}, {0.8f, 0.8f, 0.8f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 32, "steel.bmp"};
    m.materials = {mat};
    m.joints = {{"Root", "", {0, 0, 0}, {0, 0, 0}, {{0, {0, 0.5f, 0}}}, {{0, {1, 2, 3}}}},
                {"Arm", "Root", {0.1f, 0, 0}, {0, 1, 0}, {}, {}}};
    m.extraVersion = 2;
    m.extras = {{{1, -1, -1}, {50, 30, 0}}, {}, {{0, -1, -1}, {60, 0, 0}}};
    return m;
}

void MS3DSeeds()
{
    Write("ms3d", "triangle.ms3d", MS3DSingleTriangle().Bytes());
    Write("ms3d", "skinned.ms3d", SkinnedModel().Bytes());
    MS3DModel v3 = SkinnedModel();
    v3.extraVersion = 3;
    Write("ms3d", "extra3.ms3d", v3.Bytes());
}

void OBJSeeds()
{
    WriteText("obj", "quad.obj",
              "# a quad\n"
              "o Quad\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
              "f 1/1/1 2/2/2 3/3/3 4/4/4\n"
              "f 1/1/1 3/3/3 4/4/4\n"
              "f 1//1 2//2 3//3\n");
}

void GlyphSeeds()
{
    for (char version : {'0', '1'})
    {
        ByteWriter w;
        w.Raw("GLY", 3).U8(static_cast<unsigned>(version));
        if (version == '1')
            w.I32(16);
        for (int code : {65, 32, 66})
            w.I32(code).I32(code).I32(2).I32(8).I32(12).I32(9).I32(0).I32(0).I32(10);
        Write("glyph", std::string("font") + version + ".gly", w.Bytes());
    }
}

void HiscoreSeeds()
{
    // Version 1, then score, name length and name per entry, best first.
    ByteWriter empty;
    empty.I32(1);
    Write("hiscore", "empty.scr", empty.Bytes());

    ByteWriter three;
    three.I32(1).I32(9120).String("COMET               ").I32(870).String("NEBULA").I32(5).String("x");
    Write("hiscore", "three.scr", three.Bytes());

    ByteWriter full;
    full.I32(1);
    for (int i = 10; i >= 1; --i)
        full.I32(i * 1000).String("PLAYER " + std::to_string(i) + std::string(i < 10 ? 12 : 11, ' '));
    Write("hiscore", "full.scr", full.Bytes());
}

bool WritePNGSeed(std::string const& name, int width, int height, int depth, int colorType, bool transparency)
{
    std::string const path = g_Root + "/png/" + name;
    std::filesystem::create_directories(g_Root + "/png");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    png_byte alpha[2] = {0, 128};
    png_color_16 key = {};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 4);
    if (transparency)
        png_set_tRNS(png, info, colorType == PNG_COLOR_TYPE_PALETTE ? alpha : nullptr, 2,
                     colorType == PNG_COLOR_TYPE_PALETTE ? nullptr : &key);
    png_write_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int y = 0; y < height; ++y)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<png_byte>((i * 37 + static_cast<std::size_t>(y) * 11) &
                                           (depth < 8 ? 0x55 : 0xFF));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

void PNGSeeds()
{
    WritePNGSeed("rgb.png", 4, 2, 8, PNG_COLOR_TYPE_RGB, false);
    WritePNGSeed("rgba.png", 3, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, false);
    WritePNGSeed("grey1.png", 9, 2, 1, PNG_COLOR_TYPE_GRAY, false);
    WritePNGSeed("grey16.png", 2, 2, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false);
    WritePNGSeed("palette.png", 5, 2, 2, PNG_COLOR_TYPE_PALETTE, true);
    WritePNGSeed("rgbkey.png", 2, 2, 8, PNG_COLOR_TYPE_RGB, true);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    g_Root = argv[1];
    VSDSeeds();
    MS3DSeeds();
    OBJSeeds();
    GlyphSeeds();
    PNGSeeds();
    HiscoreSeeds();
    return 0;
}
