// The screens the states show: the title, the song selection, the analysis and
// the hiscores, each below the interface's background group (the units and the
// image parts: Flow/Layout.h).
#include "Flow/MainApp.h"

#include "Analysis/GenerateTrk.h"
#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Menus/MenuText.h"
#include "Race/RaceColors.h"

#include <cstdio>
#include <cstdlib>

#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/Scene/Texture.h"

using namespace Velmora;

using Layout::At;
using Layout::Part;
using Layout::Size;

// Cuts `part` out of the shared interface image. Each caller in this file calls it only once
// m_GuiShader is set. The image is returned already hung below `parent`, so a caller that needs no
// further setup can ignore the result.
ImageGeometry* MainApp::AddGuiImage(Group* parent, Vector4T<Fixed> const& part,
                                    Vector2T<Fixed> const& dimension, Vector3T<Fixed> const& position)
{
    ImageGeometry* image = ImageGeometry::Create();
    image->SetShader(m_GuiShader);
    image->SetImagePart(part);
    image->SetDimension(dimension);
    image->SetPosition(position);
    image->SetParent(parent);
    return image;
}

// Each piece is built only while its pointer is still null, so a later call builds only what an
// earlier one could not and leaves the rest as it is. The result is false when the pattern or the
// interface image could not be loaded. The group and its start text are built all the same, and
// the logo is left out when there is no interface image.
bool MainApp::BuildTitleScreen()
{
    bool complete = true;
    Group* background = m_Interface->m_BackgroundGroup;
    if (!m_Title.m_Background)
    {
        Ptr<Shader> pattern =
            CreateTexturedShader(DataPaths::Get(DataPaths::Pattern), false, Shader::BlendOpaque);
        if (pattern)
        {
            pattern->SetLayer(Layout::BackgroundLayer);
            m_Title.m_Background = ImageGeometry::Create();
            m_Title.m_Background->SetShader(pattern);
            m_Title.m_Background->SetDimension(Size(320, 240));
            m_Title.m_Background->SetPosition(At(-160, -120));
            m_Title.m_Background->SetRepeat(Vector2T<Fixed>(Fixed(16), Fixed(16)));
            m_Title.m_Background->SetStatic(0xFFFFFFFFu);
            m_Title.m_Background->SetParent(background);
        }
        else
            complete = false;
    }
    if (!m_GuiShader)
    {
        m_GuiShader =
            CreateTexturedShader(DataPaths::Get(DataPaths::InterfaceImage), false, Shader::BlendAlpha);
        if (m_GuiShader)
        {
            m_GuiShader->SetLayer(Layout::InterfaceImageLayer);
            // Nearest filtering at every level keeps scaled parts of the shared image from being
            // blurred with the texels around them.
            Texture* texture = m_GuiShader->GetTexture(0);
            texture->SetMipFilter(Texture::FilterNearest);
            texture->SetMinFilter(Texture::FilterNearest);
            texture->SetMagFilter(Texture::FilterNearest);
        }
        else
            complete = false;
    }
    if (!m_Title.m_Group)
    {
        m_Title.m_Group = Group::Create();
        m_Title.m_Group->SetParent(background);
        if (m_GuiShader)
            AddGuiImage(m_Title.m_Group, Part(Layout::TitleLogoPart), Size(320, 80), At(-160, -40));
        // The start line sits at At(0, -80) and is centred on both axes around that point.
        Transform* textTransform = Transform::Create();
        textTransform->SetTranslation(At(0, -80));
        textTransform->SetParent(m_Title.m_Group);
        m_Title.m_StartText = TextGeometry::Create();
        m_Title.m_StartText->SetShader(m_Interface->m_BigFontShader);
        m_Title.m_StartText->SetAlignX(TextGeometry::AlignCenter);
        m_Title.m_StartText->SetAlignY(TextGeometry::AlignCenter);
        m_Title.m_StartText->SetText("PRESS SELECT TO START");
        m_Title.m_StartText->SetParent(textTransform);
    }
    return complete;
}

// Builds a fresh group and browser on every call, so whatever the song selection showed before is
// not kept. Without the interface image it builds nothing and returns false. The group is hung
// below the background only at the end, once the browser, heading and folder line are set up.
bool MainApp::BuildSongSelectScreen()
{
    if (!m_GuiShader)
        return false;
    Ptr<Group> group = Group::Create();
    m_SongSelect.m_Browser = FileBrowser::Create();
    m_SongSelect.m_Browser->SetTranslation(At(-140, 60));
    m_SongSelect.m_Browser->SetFontShader(m_Interface->m_SmallFontShader);
    // The browser lists only files whose endings GenerateTrk offers as song endings.
    for (int i = 0; i < GenerateTrk::SongEndingCount; ++i)
        m_SongSelect.m_Browser->AddExtension(GenerateTrk::GetSongEnding(i));
    m_SongSelect.m_Browser->SetPath(m_MusicDir);
    m_SongSelect.m_Browser->SetParent(group);
    AddGuiImage(group, Part(Layout::SongSelectHeadingPart), Size(320, 32), At(-160, 80));
    // The music folder as the browser writes paths (absolute, ending in '/');
    // a folder that is not there stays as it is named.
    char* root = ::realpath(m_MusicRoot.c_str(), nullptr);
    // With a null buffer, realpath allocates the result, which std::free then releases; std::free
    // ignores the null pointer of a failed call. For example, "music" resolving to
    // "/media/card/music" becomes "/media/card/music/".
    m_SongSelect.m_MusicRoot = root ? std::string(root) + "/" : m_MusicRoot;
    std::free(root);
    Transform* folderLine = Transform::Create();
    folderLine->SetTranslation(At(0, 70));
    folderLine->SetParent(group);
    m_SongSelect.m_FolderText = TextGeometry::Create();
    m_SongSelect.m_FolderText->SetShader(m_Interface->m_SmallFontShader);
    m_SongSelect.m_FolderText->SetAlignX(TextGeometry::AlignCenter);
    m_SongSelect.m_FolderText->SetAlignY(TextGeometry::AlignCenter);
    m_SongSelect.m_FolderText->SetColorMul(
        Vector4T<float>(MenuText::HighlightRed, MenuText::HighlightGreen, MenuText::HighlightBlue, 1.0f));
    m_SongSelect.m_FolderText->SetParent(folderLine);
    // Needs both the browser and the folder text, so it comes after both exist.
    ShowFolderLine();
    group->SetParent(m_Interface->m_BackgroundGroup);
    m_SongSelect.m_Group = group;
    return true;
}

// A path below `root` is shown with the root replaced by the root's own name. For example, root
// "/card/Music/" and path "/card/Music/Rock/" give "Music/Rock/". Any other path is kept whole.
// The line is then made showable and shortened from the left to `width` characters.
std::string SongSelectScreen::FolderLine(std::string const& path, std::string const& root, int width)
{
    std::string line = path;
    if (!root.empty() && path.compare(0, root.size(), root) == 0)
    {
        // The root's own name: its last component.
        std::string::size_type const end = root.size() - 1;
        // The search starts one character before the root's trailing slash, so it finds the slash
        // before the last component. For the root "/", it finds index 0 and the name is empty.
        std::string::size_type const slash = root.find_last_of('/', end > 0 ? end - 1 : 0);
        std::string const name = root.substr(slash == std::string::npos ? 0 : slash + 1);
        line = name + path.substr(root.size());
    }
    return MenuText::ShortenFromLeft(MenuText::MakeShowable(line), width);
}

// Returns false only when the loading icon cannot be loaded. The bar and its track are optional
// and are left out when the white pixel shaders fail. Every node is hung directly below the
// background except the icon, which hangs below the turning transform. The nodes without their own
// field are collected in m_Parts, so that DropAnalysisScreen can unhang them.
bool MainApp::BuildAnalysisScreen()
{
    Ptr<Shader> icon =
        CreateTexturedShader(DataPaths::Get(DataPaths::LoadingIcon), false, Shader::BlendAlpha);
    if (!icon)
        return false;
    Group* background = m_Interface->m_BackgroundGroup;
    m_Analysis.m_LoadingTransform = Transform::Create();
    m_Analysis.m_LoadingTransform->SetParent(background);
    // Not below the turning icon: the read-out stays level at the centre.
    m_Analysis.m_ProgressText = TextGeometry::Create();
    m_Analysis.m_ProgressText->SetParent(background);
    m_Analysis.m_ProgressText->SetShader(m_Interface->m_SmallFontShader);
    m_Analysis.m_ProgressText->SetAlignX(TextGeometry::AlignCenter);
    m_Analysis.m_ProgressText->SetAlignY(TextGeometry::AlignCenter);
    m_Analysis.m_LoadingImage = ImageGeometry::Create();
    m_Analysis.m_LoadingImage->SetShader(icon);
    m_Analysis.m_LoadingImage->SetDimension(Size(64, 64));
    m_Analysis.m_LoadingImage->SetPosition(At(-32, -32));
    m_Analysis.m_LoadingImage->SetParent(m_Analysis.m_LoadingTransform);

    // The song's name above the icon, as the browser shows a selected one.
    std::string::size_type const slash = m_SongPath.find_last_of('/');
    m_Analysis.m_SongName =
        MenuText::MakeShowable(slash == std::string::npos ? m_SongPath : m_SongPath.substr(slash + 1));
    m_Analysis.m_NameTime = Fixed::Zero;
    Transform* nameLine = Transform::Create();
    nameLine->SetTranslation(At(0, 48));
    // The loading transform's parent is the background, so the name line and the parts hung below
    // its parent land there too.
    nameLine->SetParent(m_Analysis.m_LoadingTransform->GetParent());
    m_Analysis.m_NameText = TextGeometry::Create();
    m_Analysis.m_NameText->SetShader(m_Interface->m_SmallFontShader);
    m_Analysis.m_NameText->SetAlignX(TextGeometry::AlignCenter);
    m_Analysis.m_NameText->SetAlignY(TextGeometry::AlignCenter);
    m_Analysis.m_NameText->SetParent(nameLine);

    // The bar on its track and the share below it.
    Ptr<Shader> pixel = CreateTexturedShader(DataPaths::White, false, Shader::BlendAlpha);
    // There are two shaders over the same white image because the layer belongs to the shader. The
    // bar can then be drawn on its own layer above the track.
    Ptr<Shader> barPixel = CreateTexturedShader(DataPaths::White, false, Shader::BlendAlpha);
    if (pixel && barPixel)
    {
        pixel->SetLayer(Layout::InterfaceImageLayer);
        barPixel->SetLayer(Layout::ProgressBarLayer);
        m_Analysis.m_BarBack = ImageGeometry::Create();
        m_Analysis.m_BarBack->SetShader(pixel);
        // The track is two units wider and taller than the bar and sits one unit left of and below
        // it, which leaves a one-unit border: the bar is at y -50 with height 4, the track at y
        // -51 with height 6.
        m_Analysis.m_BarBack->SetDimension(Size(AnalysisScreen::BarWidth + 2, 6));
        m_Analysis.m_BarBack->SetPosition(At(-AnalysisScreen::BarWidth / 2 - 1, -51));
        m_Analysis.m_BarBack->SetColorMul(Vector4T<float>(0.25f, 0.3f, 0.4f, 1.0f));
        m_Analysis.m_BarBack->SetParent(nameLine->GetParent());
        m_Analysis.m_Bar = ImageGeometry::Create();
        m_Analysis.m_Bar->SetShader(barPixel);
        // The bar starts with no width; ShowAnalysisProgress widens it as the analysis goes on.
        m_Analysis.m_Bar->SetDimension(Size(0, 4));
        m_Analysis.m_Bar->SetPosition(At(-AnalysisScreen::BarWidth / 2, -50));
        m_Analysis.m_Bar->SetColorMul(RaceColors::Orange);
        m_Analysis.m_Bar->SetParent(nameLine->GetParent());
    }
    Transform* percentLine = Transform::Create();
    percentLine->SetTranslation(At(0, -62));
    percentLine->SetParent(nameLine->GetParent());
    m_Analysis.m_PercentText = TextGeometry::Create();
    m_Analysis.m_PercentText->SetShader(m_Interface->m_SmallFontShader);
    m_Analysis.m_PercentText->SetAlignX(TextGeometry::AlignCenter);
    m_Analysis.m_PercentText->SetAlignY(TextGeometry::AlignCenter);
    m_Analysis.m_PercentText->SetParent(percentLine);
    m_Analysis.m_Parts = {nameLine, percentLine};
    if (m_Analysis.m_BarBack)
        m_Analysis.m_Parts.push_back(m_Analysis.m_BarBack.Get());
    if (m_Analysis.m_Bar)
        m_Analysis.m_Parts.push_back(m_Analysis.m_Bar.Get());
    // Fills the read-outs now, so the screen does not show empty text before the first update.
    ShowAnalysisProgress();
    return true;
}

// The name and percent texts are created together with the progress text and dropped with it, so
// checking the progress text covers them. The time read-out truncates to whole seconds, so 125.7 s
// shows as "02:05". The bar width uses integer arithmetic: with a BarWidth of 200, 37 % gives 74.
void MainApp::ShowAnalysisProgress()
{
    if (!m_Generator || !m_Analysis.m_ProgressText)
        return;
    int const s = static_cast<int>(m_Generator->GetTime());
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", s / 60, s % 60);
    m_Analysis.m_ProgressText->SetText(text);
    m_Analysis.m_NameText->SetText(
        MenuText::Marquee(m_Analysis.m_SongName, m_Analysis.m_NameTime, FileBrowser::MaxShownLength));
    int const percent = GetAnalysisPercent();
    // When the length is unknown, the percentage is emptied and the bar and its track are hidden.
    if (percent < 0)
    {
        m_Analysis.m_PercentText->SetText("");
        if (m_Analysis.m_BarBack)
            m_Analysis.m_BarBack->m_Enabled = 0;
        if (m_Analysis.m_Bar)
            m_Analysis.m_Bar->m_Enabled = 0;
        return;
    }
    std::snprintf(text, sizeof(text), "%d%%", percent);
    m_Analysis.m_PercentText->SetText(text);
    if (m_Analysis.m_Bar)
        m_Analysis.m_Bar->SetDimension(Size(AnalysisScreen::BarWidth * percent / 100, 4));
}

// Writing the test as !(duration > 0) also rejects a NaN duration. For example, 45 s into a song
// of 180 s gives 25. A time past the duration is capped at 100, and a negative one is raised to 0.
int MainApp::GetAnalysisPercent() const
{
    float const duration = m_Generator ? m_Generator->GetDuration() : 0.0f;
    if (!(duration > 0.0f))
        return -1;
    int const percent = static_cast<int>(100.0f * m_Generator->GetTime() / duration);
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

// Does nothing until the song selection screen has built its browser and folder text.
void MainApp::ShowFolderLine()
{
    if (m_SongSelect.m_FolderText && m_SongSelect.m_Browser)
        m_SongSelect.m_FolderText->SetText(SongSelectScreen::FolderLine(
            m_SongSelect.m_Browser->GetPath(), m_SongSelect.m_MusicRoot, SongSelectScreen::FolderLineLength));
}

// Unhangs every node of the screen from the scene first, and then releases the pointers. The icon
// goes with its transform. m_Generator is not touched here.
void MainApp::DropAnalysisScreen()
{
    if (m_Analysis.m_LoadingTransform)
        m_Analysis.m_LoadingTransform->SetParent(nullptr);
    if (m_Analysis.m_ProgressText)
        m_Analysis.m_ProgressText->SetParent(nullptr);
    for (Node* part : m_Analysis.m_Parts)
        part->SetParent(nullptr);
    m_Analysis.m_Parts.clear();
    m_Analysis.m_NameText = nullptr;
    m_Analysis.m_PercentText = nullptr;
    m_Analysis.m_BarBack = nullptr;
    m_Analysis.m_Bar = nullptr;
    m_Analysis.m_LoadingImage = nullptr;
    m_Analysis.m_LoadingTransform = nullptr;
    m_Analysis.m_ProgressText = nullptr;
}

// The group and its heading are built once and kept. The table is created whenever it is null, so
// the caller can drop it and get a new one on the next call. The result is false only when the
// group still has to be built and there is no interface image.
bool MainApp::BuildHiscoreScreen()
{
    if (!m_HiscoreScreen.m_Group)
    {
        if (!m_GuiShader)
            return false;
        m_HiscoreScreen.m_Group = Group::Create();
        m_HiscoreScreen.m_Group->SetParent(m_Interface->m_BackgroundGroup);
        AddGuiImage(m_HiscoreScreen.m_Group, Part(Layout::HiscoreHeadingPart), Size(320, 32), At(-160, 80));
    }
    if (!m_HiscoreScreen.m_Table)
    {
        m_HiscoreScreen.m_Table = HiscoreTable::Create();
        m_HiscoreScreen.m_Table->SetTranslation(At(-60, 40));
        m_HiscoreScreen.m_Table->SetParent(m_HiscoreScreen.m_Group);
        m_HiscoreScreen.m_Table->SetFontShader(m_Interface->m_SmallFontShader);
        // Each new table starts the held-key repeat time at NextRepeatRaw, the 0.1 s repeat span.
        m_KeyRepeatTime = Fixed::FromRaw(NextRepeatRaw);
    }
    return true;
}
