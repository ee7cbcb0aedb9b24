/*
 * Builds the race read-outs once and then updates them in place. Build and BuildFade create the
 * scene nodes below the HUD group and return at once on a second call. The Show methods only
 * change texts, enabled flags and colours, and each checks its node first, so it does nothing
 * before its Build. The difference text keeps its last value, so an unchanged difference costs no
 * new text.
 */
#include "Race/RaceHud.h"

#include <cstdio>

#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/Scene/Transform.h"

using namespace Velmora;
using Layout::At;
using Layout::Part;

// Build reads EnergyBarParts at every level from 0 to 5, so the layout must hold exactly one image
// part per level.
static_assert(sizeof(Layout::EnergyBarParts) / sizeof(Layout::EnergyBarParts[0]) == RaceHud::EnergyLevels,
              "an energy bar per level");

void RaceHud::Build(Group* hudGroup, Shader* bigFontShader, Shader* guiShader)
{
    // A second call would hang another full set of read-outs below the HUD group.
    if (m_Group)
        return;
    m_Group = Group::Create();
    m_Group->SetParent(hudGroup);

    Ptr<Transform> scoreAt = Transform::Create();
    scoreAt->SetParent(m_Group);
    scoreAt->SetTranslation(At(-152, 111));
    m_ScoreText = TextGeometry::Create();
    m_ScoreText->SetParent(scoreAt);
    m_ScoreText->SetAlignX(TextGeometry::AlignStart);
    m_ScoreText->SetAlignY(TextGeometry::AlignCenter);
    m_ScoreText->SetShader(bigFontShader);

    Ptr<Transform> timeAt = Transform::Create();
    timeAt->SetParent(m_Group);
    timeAt->SetTranslation(At(152, 111));
    m_TimeText = TextGeometry::Create();
    m_TimeText->SetParent(timeAt);
    m_TimeText->SetAlignX(TextGeometry::AlignEnd);
    m_TimeText->SetAlignY(TextGeometry::AlignCenter);
    m_TimeText->SetShader(bigFontShader);

    // Below the energy bar, clear of the other read-outs.
    Ptr<Transform> differenceAt = Transform::Create();
    differenceAt->SetParent(m_Group);
    differenceAt->SetTranslation(At(-152, 80));
    m_DifferenceText = TextGeometry::Create();
    m_DifferenceText->SetParent(differenceAt);
    m_DifferenceText->SetAlignX(TextGeometry::AlignStart);
    m_DifferenceText->SetAlignY(TextGeometry::AlignCenter);
    m_DifferenceText->SetShader(bigFontShader);
    // It starts hidden, showing "0", which matches m_Difference's start value, so a first
    // difference of 0 needs no new text.
    m_DifferenceText->SetText("0");
    m_DifferenceText->m_Enabled = 0;

    // All bars share one place and size. ShowScoring enables only the one for the current energy,
    // so all of them start hidden.
    for (int i = 0; i < EnergyLevels; ++i)
    {
        Ptr<ImageGeometry> bar = ImageGeometry::Create();
        bar->SetParent(m_Group);
        bar->SetShader(guiShader);
        bar->SetPosition(At(-176, 92));
        bar->SetDimension(Vector2T<Fixed>(Fixed(238), Fixed(28)));
        bar->SetImagePart(Part(Layout::EnergyBarParts[i]));
        bar->m_Enabled = 0;
        m_EnergyBar[i] = bar;
    }

    // The frame behind the time read-out.
    Ptr<ImageGeometry> frame = ImageGeometry::Create();
    frame->SetParent(m_Group);
    frame->SetShader(guiShader);
    frame->SetPosition(At(48, 92));
    frame->SetDimension(Vector2T<Fixed>(Fixed(114), Fixed(20)));
    frame->SetImagePart(Part(Layout::TimeFramePart));
}

void RaceHud::BuildFade(Group* hudGroup)
{
    if (m_Fade)
        return;
    m_FadeShader = CreateTexturedShader(DataPaths::Get(DataPaths::Pixel), false, Shader::BlendAlpha);
    // The fade is created even when the shader fails to load; only the layer setting is skipped.
    if (m_FadeShader)
        m_FadeShader->SetLayer(Layout::FadeLayer);
    m_Fade = ImageGeometry::Create();
    m_Fade->SetShader(m_FadeShader);
    m_Fade->SetDimension(Layout::Size(Layout::PanelWidth, Layout::PanelHeight));
    m_Fade->SetPosition(Layout::PanelCorner());
    m_Fade->SetParent(hudGroup);
}

void RaceHud::ShowScoring(int score, int energy)
{
    if (m_ScoreText)
    {
        char text[16];
        // Zero-padded to at least five digits: 1234 shows as "01234", and 123456 keeps all six
        // digits.
        std::snprintf(text, sizeof(text), "%05d", score);
        m_ScoreText->SetText(text);
    }
    for (int i = 0; i < EnergyLevels; ++i)
    {
        if (m_EnergyBar[i])
            m_EnergyBar[i]->m_Enabled = i == energy ? 1 : 0;
    }
}

void RaceHud::ShowDifference(bool shown, int difference)
{
    if (!m_DifferenceText)
        return;
    m_DifferenceText->m_Enabled = shown ? 1 : 0;
    // The text is set only when it changes, so a race frame does not rebuild it.
    if (!shown || difference == m_Difference)
        return;
    m_Difference = difference;
    char text[16];
    // Only a positive value gets a sign added, because a negative one already prints its minus:
    // 300 gives "+300" and -250 gives "-250".
    std::snprintf(text, sizeof(text), difference > 0 ? "+%d" : "%d", difference);
    m_DifferenceText->SetText(text);
}

void RaceHud::ShowTime(unsigned long long milliSeconds)
{
    if (!m_TimeText)
        return;
    char text[32];
    // Minutes do not wrap at an hour: 125000 ms gives "02:05", and 3725000 ms gives "62:05".
    std::snprintf(text, sizeof(text), "%02llu:%02llu", milliSeconds / 60000u, (milliSeconds / 1000u) % 60u);
    m_TimeText->SetText(text);
}

void RaceHud::ClearFade()
{
    m_Fade->SetColorMul(Vector4T<float>(0.0f, 0.0f, 0.0f, 0.0f));
    m_Fade->m_Enabled = 0;
}

void RaceHud::ShowFade(float opacity)
{
    if (!m_Fade)
        return;
    m_Fade->m_Enabled = 1;
    m_Fade->SetColorMul(Vector4T<float>(0.0f, 0.0f, 0.0f, opacity));
}

ImageGeometry* RaceHud::GetEnergyBar(int energy) const
{
    return energy >= 0 && energy < EnergyLevels ? m_EnergyBar[energy].Get() : nullptr;
}
