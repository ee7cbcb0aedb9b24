#pragma once
// Shared by the menu tests: the trigonometry tables, a font shader whose font
// has a cell size but no image (enough for layout), and the text lines a menu
// hangs below itself, read back as plain values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Transform.h"
#include "tests/Support/TestSupport.h"

namespace MenusTest
{
// The pulses read the sine table; a test that ran the whole engine has freed
// it again, so every test builds it.
class Test : public ::testing::Test
{
protected:
    void SetUp() override { Velmora::Fixed::InitLookupTables(); }
    void TearDown() override { Velmora::Fixed::ExitLookupTables(); }
};

inline Velmora::Shader* MakeFontShader(int width, int height)
{
    Velmora::FontTexture2D* font = Velmora::FontTexture2D::Create();
    font->SetFontSize(Velmora::Vector2T<Velmora::Fixed>(Velmora::Fixed(width), Velmora::Fixed(height)));
    Velmora::Shader* shader = Velmora::Shader::Create();
    shader->SetTexture(0, font);
    return shader;
}

// One child transform of a menu with its text.
struct Line
{
    bool m_Shown;
    Velmora::Vector3T<Velmora::Fixed> m_Position;
    std::string m_Text;
    Velmora::Vector4T<float> m_Color;
    Velmora::TextGeometry* m_Geometry;
};

// Every child of `menu` that is a transform holding a text, in child order.
inline std::vector<Line> ReadLines(Velmora::Group const& menu)
{
    std::vector<Line> lines;
    for (int i = 0; i < menu.GetNumChildren(); ++i)
    {
        Velmora::Transform* transform = menu.GetChild(i)->Cast<Velmora::Transform>();
        if (!transform || transform->GetNumChildren() != 1)
            continue;
        Velmora::TextGeometry* text = transform->GetChild(0)->Cast<Velmora::TextGeometry>();
        if (!text)
            continue;
        lines.push_back(Line{transform->m_Enabled != 0, transform->GetTranslation(), text->GetText(),
                             text->GetColorMul(), text});
    }
    return lines;
}

inline bool SameColor(Velmora::Vector4T<float> const& a, Velmora::Vector4T<float> const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace MenusTest
