// The screens the states show: the title, the song selection, the analysis and
// the hiscores, each below the interface's background group (the units and the
// image parts: Flow/Layout.h).
#include "Flow/MainApp.h"

#include "Analysis/GenerateTrk.h"
#include "Flow/DataPaths.h"
#include "Flow/Layout.h"

#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/Scene/Texture.h"

using namespace Velmora;

using Layout::At;
using Layout::Part;
using Layout::Size;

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

bool MainApp::BuildSongSelectScreen()
{
    if (!m_GuiShader)
        return false;
    Ptr<Group> group = Group::Create();
    m_SongSelect.m_Browser = FileBrowser::Create();
    m_SongSelect.m_Browser->SetTranslation(At(-140, 60));
    m_SongSelect.m_Browser->SetFontShader(m_Interface->m_SmallFontShader);
    for (int i = 0; i < GenerateTrk::SongEndingCount; ++i)
        m_SongSelect.m_Browser->AddExtension(GenerateTrk::GetSongEnding(i));
    m_SongSelect.m_Browser->SetPath(m_MusicDir);
    m_SongSelect.m_Browser->SetParent(group);
    AddGuiImage(group, Part(Layout::SongSelectHeadingPart), Size(320, 32), At(-160, 80));
    group->SetParent(m_Interface->m_BackgroundGroup);
    m_SongSelect.m_Group = group;
    return true;
}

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
    return true;
}

void MainApp::DropAnalysisScreen()
{
    if (m_Analysis.m_LoadingTransform)
        m_Analysis.m_LoadingTransform->SetParent(nullptr);
    if (m_Analysis.m_ProgressText)
        m_Analysis.m_ProgressText->SetParent(nullptr);
    m_Analysis.m_LoadingImage = nullptr;
    m_Analysis.m_LoadingTransform = nullptr;
    m_Analysis.m_ProgressText = nullptr;
}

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
        m_KeyRepeatTime = Fixed::FromRaw(NextRepeatRaw);
    }
    return true;
}
