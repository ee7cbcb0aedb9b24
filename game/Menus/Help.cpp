/*
 * Builds the help panel as its own children: a translucent board with the text centred on it, one
 * text node per line. Each setter calls Rebuild, which draws nothing until both shaders are set,
 * so the setters may come in any order.
 */
#include "Menus/Help.h"

#include "Flow/Layout.h"
#include "Menus/MenuText.h"
#include "Velmora/Scene/ImageGeometry.h"
#include "Velmora/Scene/TextGeometry.h"

using namespace Velmora;

Help::Help() {}

Help::~Help() {}

void Help::SetText(std::string text)
{
    // The same text keeps the panel as it is, with no rebuild.
    if (text == m_Text)
        return;
    m_Text = std::move(text);
    Rebuild();
}

void Help::SetTextShader(Shader* shader)
{
    m_TextShader = shader;
    Rebuild();
}

void Help::SetBackgroundShader(Shader* shader)
{
    m_BackgroundShader = shader;
    Rebuild();
}

void Help::Rebuild()
{
    if (!m_BackgroundShader || !m_TextShader)
        return;
    Fixed const height = MenuText::GetFontSize(m_TextShader).y;
    // Earlier boards and lines are removed first, so repeated rebuilds never pile up nodes.
    ClearChildren();

    ImageGeometry* board = ImageGeometry::Create();
    board->SetShader(m_BackgroundShader);
    board->SetColorMul(Vector4T<float>(1.0f, 1.0f, 1.0f, 0.75f));
    board->SetDimension(Layout::Size(Layout::PanelWidth, Layout::PanelHeight));
    board->SetPosition(Layout::PanelCorner());
    board->SetParent(this);

    if (m_Text.empty())
        return;
    Array<std::string> lines;
    std::string::size_type start = 0;
    for (;;)
    {
        std::string::size_type const end = m_Text.find('\n', start);
        // A trailing newline adds an empty last line: it counts toward the block's height but gets
        // no node.
        lines.push_back(m_Text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    // The block starts half its line count above the centre and runs down.
    int const count = static_cast<int>(lines.size());
    Fixed const half = Fixed::FromRaw(static_cast<I32>(static_cast<U32>(count) << 15));
    for (int i = 0; i < count; ++i)
    {
        std::string const& line = lines[static_cast<std::size_t>(i)];
        if (line.empty())
            continue;
        Transform* transform = Transform::Create();
        // Three lines give half 1.5, so they sit 1.5, 0.5 and -0.5 line heights from the centre.
        transform->SetTranslation(Vector3T<Fixed>(Fixed(0), (half - Fixed(i)) * height, Fixed(0)));
        transform->SetParent(this);
        TextGeometry* text = TextGeometry::Create();
        text->SetShader(m_TextShader);
        text->SetAlignX(TextGeometry::AlignCenter);
        text->SetText(line);
        // The first line is tinted as the panel's heading.
        if (i == 0)
            text->SetColorMul(Vector4T<float>(MenuText::HighlightRed, MenuText::HighlightGreen,
                                              MenuText::HighlightBlue, 1.0f));
        text->SetParent(transform);
    }
}
