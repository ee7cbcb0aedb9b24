#pragma once
// The nodes of each screen the states show, built in Flow/Screens.cpp below the
// interface's background group. A screen's nodes are kept while the game runs
// unless its state lets them go (the analysis screen, a hiscore table saved).
#include "Menus/FileBrowser.h"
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

// The song selection: the heading and the browser.
struct SongSelectScreen
{
    Velmora::Ptr<Velmora::Group> m_Group;
    Velmora::Ptr<FileBrowser> m_Browser;
};

// The hiscores: the heading and the song's table.
struct HiscoreScreen
{
    Velmora::Ptr<Velmora::Group> m_Group;
    Velmora::Ptr<HiscoreTable> m_Table;
};

// The analysis: the turning loading icon and the analysed time.
struct AnalysisScreen
{
    Velmora::Ptr<Velmora::Transform> m_LoadingTransform;
    Velmora::Ptr<Velmora::TextGeometry> m_ProgressText;
    Velmora::Ptr<Velmora::ImageGeometry> m_LoadingImage;
};
