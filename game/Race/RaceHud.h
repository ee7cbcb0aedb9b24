#pragma once
// The race's read-outs over the picture: the score at the top left, the song
// time at the top right in its frame, the energy bar below (one image per
// level, the current one shown), the difference to the best run's score below
// the bar while a ghost rides along, and the fade to black over everything at
// the end of the race. Built on the first race and kept for the next ones.
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/ImageGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"

class RaceHud
{
public:
    static constexpr int EnergyLevels = 6; // energy 0 ... 5, one bar image each

    // The read-outs below `hudGroup`, in the big font and the interface image;
    // nothing when they are built already.
    void Build(Velmora::Group* hudGroup, Velmora::Shader* bigFontShader, Velmora::Shader* guiShader);
    // The fade over the screen, below `hudGroup`; nothing when built already.
    void BuildFade(Velmora::Group* hudGroup);

    // The score in five digits and the bar of the energy level.
    void ShowScoring(int score, int energy);
    // The difference to the best run's score ("+300", "-250", "0"), or nothing.
    void ShowDifference(bool shown, int difference);
    // The song time as minutes and seconds.
    void ShowTime(unsigned long long milliSeconds);
    // The fade hidden and transparent.
    void ClearFade();
    // The fade shown, black at this opacity.
    void ShowFade(float opacity);

    Velmora::Group* GetGroup() const { return m_Group; }
    Velmora::TextGeometry* GetScoreText() const { return m_ScoreText; }
    Velmora::TextGeometry* GetTimeText() const { return m_TimeText; }
    Velmora::TextGeometry* GetDifferenceText() const { return m_DifferenceText; }
    // The bar of an energy level; null outside 0 … 5.
    Velmora::ImageGeometry* GetEnergyBar(int energy) const;
    Velmora::ImageGeometry* GetFade() const { return m_Fade; }

private:
    Velmora::Ptr<Velmora::Group> m_Group;
    Velmora::Ptr<Velmora::TextGeometry> m_ScoreText;
    Velmora::Ptr<Velmora::TextGeometry> m_TimeText;
    Velmora::Ptr<Velmora::TextGeometry> m_DifferenceText;
    int m_Difference = 0;
    Velmora::Ptr<Velmora::ImageGeometry> m_EnergyBar[EnergyLevels];
    Velmora::Ptr<Velmora::Shader> m_FadeShader;
    Velmora::Ptr<Velmora::ImageGeometry> m_Fade;
};
