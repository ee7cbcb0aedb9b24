#pragma once
// The nodes of each screen the states show, built in Flow/Screens.cpp below the
// interface's background group. A screen's nodes are kept while the game runs
// unless its state lets them go (the analysis screen, a hiscore table saved).
#include "Menus/FileBrowser.h"
#include <string>
#include <vector>

#include "Menus/HiscoreTable.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/ImageGeometry.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Transform.h"

// The title: the patterned background behind every screen, the logo and the
// pulsing start line.
struct TitleScreen
{
    Velmora::Ptr<Velmora::ImageGeometry> m_Background;
    Velmora::Ptr<Velmora::Group> m_Group;
    Velmora::Ptr<Velmora::TextGeometry> m_StartText;
};

// The song selection: the heading, the folder shown (relative to the music
// folder, one line under the heading) and the browser.
struct SongSelectScreen
{
    // Characters of the folder line; a longer path loses its beginning.
    static constexpr int FolderLineLength = 48;

    Velmora::Ptr<Velmora::Group> m_Group;
    Velmora::Ptr<FileBrowser> m_Browser;
    Velmora::Ptr<Velmora::TextGeometry> m_FolderText;
    // The music folder as an absolute path ending in '/' (as the browser
    // gives its paths), found when the screen is built.
    std::string m_MusicRoot;

    // The folder line for the browser's `path`: below the music folder
    // `root`, the path from the music folder's own name on ("Music/Rock/");
    // elsewhere the path itself; shortened from the left to `width`.
    static std::string FolderLine(std::string const& path, std::string const& root, int width);
};

// The hiscores: the heading and the song's table.
struct HiscoreScreen
{
    Velmora::Ptr<Velmora::Group> m_Group;
    Velmora::Ptr<HiscoreTable> m_Table;
};

// The analysis: the turning loading icon and the analysed time; above them the
// song's name (a marquee when long, as in the browser), below them a bar and
// the share of the song analysed, when its headers give its length.
struct AnalysisScreen
{
    // The bar's full width, in interface units.
    static constexpr int BarWidth = 160;

    Velmora::Ptr<Velmora::Transform> m_LoadingTransform;
    Velmora::Ptr<Velmora::TextGeometry> m_ProgressText;
    Velmora::Ptr<Velmora::ImageGeometry> m_LoadingImage;
    Velmora::Ptr<Velmora::TextGeometry> m_NameText;
    Velmora::Ptr<Velmora::TextGeometry> m_PercentText;
    Velmora::Ptr<Velmora::ImageGeometry> m_BarBack;
    Velmora::Ptr<Velmora::ImageGeometry> m_Bar;
    std::string m_SongName;
    Velmora::Fixed m_NameTime;
    // The nodes above hung into the screen, let go with it.
    std::vector<Velmora::Ptr<Velmora::Node>> m_Parts;
};
