// datagen: builds the game's data set (images, fonts, models and sounds) from code.
//   datagen <run folder>
// writes <run folder>/Data/Sonavex/ (images and models), <run folder>/Data/Sounds/,
// <run folder>/Data/Fonts/ and, beside the data set, the PC program's desktop
// icons <run folder>/Icons/sonavex-<N>.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "FontAtlas.h"
#include "Icon.h"
#include "Images.h"
#include "Models.h"
#include "Sounds.h"
#include "Velmora/System/Logger.h"

using namespace Datagen;

namespace
{
// Writes a font as two files sharing one base path, the atlas image as base.png and the glyph
// table as base.gly; if the PNG fails, the glyph file is not written and the result is false.
bool WriteFont(Font const& font, std::string const& base)
{
    return font.m_Image.WritePNG(base + ".png", true) && WriteGlyphFile(base + ".gly", font.m_Glyphs);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: datagen <run folder>\n");
        // Exit codes: 2 for wrong usage, 1 for a folder or file that could not be written, 0 when
        // everything was written.
        return 2;
    }
    std::filesystem::path root(argv[1]);
    // Each folder string ends in "/" so that file names can simply be appended, as in sonavex +
    // "gui01.png".
    std::string sonavex = (root / "Data" / "Sonavex").string() + "/";
    std::string fonts = (root / "Data" / "Fonts").string() + "/";
    std::string sounds = (root / "Data" / "Sounds").string() + "/";
    std::string icons = (root / "Icons").string() + "/";
    std::error_code error;
    // The error_code overload reports failure instead of throwing; once one folder fails, the rest
    // are skipped. A folder that already exists is not an error.
    for (std::string const& folder : {sonavex, fonts, sounds, icons})
        if (!error)
            std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "datagen: cannot create the data folders below %s\n", argv[1]);
        return 1;
    }

    // The engine's scene writer reports through the engine's log.
    Velmora::Logger::Init(">console");

    // Each write comes before "&& ok", so every file is still attempted after an earlier failure;
    // with ok first, the short-circuit would skip all later writes.
    bool ok = true;
    ok = MakeGui().WritePNG(sonavex + "gui01.png", true) && ok;
    ok = MakePixel().WritePNG(sonavex + "pixel.png", true) && ok;
    ok = MakeWhite().WritePNG(sonavex + "white.png", true) && ok;
    ok = MakePattern().WritePNG(sonavex + "pattern01.png", false) && ok;
    ok = MakeLoadingIcon().WritePNG(sonavex + "loading01.png", true) && ok;
    ok = MakeStar().WritePNG(sonavex + "stars01.png", true) && ok;
    ok = MakeTrack().WritePNG(sonavex + "track01.png", false) && ok;
    ok = MakeCapsule().WritePNG(sonavex + "capsule01.png", false) && ok;
    ok = MakeMine().WritePNG(sonavex + "mine01.png", false) && ok;
    ok = MakeGlider().WritePNG(sonavex + "glider01.png", false) && ok;
    ok = MakeGliderShadow().WritePNG(sonavex + "glider01shadow.png", true) && ok;
    ok = WriteFont(BuildBigFont(), fonts + "SpaceAge12") && ok;
    ok = WriteFont(BuildSmallFont(), fonts + "04b03") && ok;
    ok = WriteCapsule(sonavex + "capsule01.vsd") && ok;
    ok = WriteMine(sonavex + "mine01.vsd") && ok;
    ok = WriteGlider(sonavex + "glider01.vsd") && ok;
    for (Sound const& sound : BuildSounds())
        ok = WriteWav(sounds + sound.m_Name, sound.m_Samples, SoundRate) && ok;
    // One icon per size in IconSizes, named by its pixel size: size N gives sonavex-N.png.
    for (int size : IconSizes)
        ok = MakeIcon(size).WritePNG(icons + "sonavex-" + std::to_string(size) + ".png", true) && ok;
    Velmora::Logger::Exit();
    return ok ? 0 : 1;
}
