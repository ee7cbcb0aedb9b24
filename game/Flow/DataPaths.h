#pragma once
// The game's data files, relative to the folder the game runs in. The fonts
// are named without their endings: a font is "<name>.png" with "<name>.gly".
// Get gives the path a file is opened by: as written here where the data set
// is the working folder's "Data/" (the console, a build tree), else in the
// folder the platform names (an installed PC program's share/sonavex/).
#include <string>

#include "Velmora/System/Platform.h"

namespace DataPaths
{
constexpr char BigFont[] = "Data/Fonts/SpaceAge12";
constexpr char SmallFont[] = "Data/Fonts/04b03";

constexpr char Pattern[] = "./Data/Sonavex/pattern01.png";
constexpr char InterfaceImage[] = "./Data/Sonavex/gui01.png";
constexpr char LoadingIcon[] = "./Data/Sonavex/loading01.png";
// One white pixel: the help board and the race's fade.
constexpr char Pixel[] = "./Data/Sonavex/pixel.png";
// One white pixel: the analysis bar, coloured by its drawable.
constexpr char White[] = "./Data/Sonavex/white.png";
constexpr char Stars[] = "./Data/Sonavex/stars01.png";
constexpr char ShipModel[] = "./Data/Sonavex/glider01.vsd";
constexpr char ShipTexture[] = "./Data/Sonavex/glider01.png";
constexpr char ShipShadow[] = "./Data/Sonavex/glider01shadow.png";
constexpr char Highway[] = "./Data/Sonavex/track01.png";
constexpr char CapsuleModel[] = "./Data/Sonavex/capsule01.vsd";
constexpr char CapsuleTexture[] = "./Data/Sonavex/capsule01.png";
constexpr char MineModel[] = "./Data/Sonavex/mine01.vsd";
constexpr char MineTexture[] = "./Data/Sonavex/mine01.png";

inline std::string Get(char const* path)
{
    std::string const folder = Velmora::Platform::GetDataFolder();
    if (folder.empty())
        return path;
    std::string relative = path;
    if (relative.compare(0, 2, "./") == 0)
        relative.erase(0, 2);
    if (relative.compare(0, 5, "Data/") == 0)
        relative.erase(0, 5);
    return folder + relative;
}

// Every file above but the fonts, for telling the player which one is missing.
constexpr char const* Files[] = {Pattern,      InterfaceImage, LoadingIcon, Pixel,      White,
                                 Stars,        ShipModel,      ShipTexture, ShipShadow, Highway,
                                 CapsuleModel, CapsuleTexture, MineModel,   MineTexture};
} // namespace DataPaths
