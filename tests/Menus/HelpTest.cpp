#include "Menus/Help.h"

#include <string>
#include <vector>

#include "MenusTestSupport.h"
#include "Velmora/Scene/ImageGeometry.h"

using namespace Velmora;
using MenusTest::Line;
using MenusTest::ReadLines;
using MenusTest::SameColor;

namespace
{
Vector4T<float> const Highlight(89.0f / 255.0f, 192.0f / 255.0f, 223.0f / 255.0f, 1.0f);

class HelpTest : public MenusTest::Test
{
protected:
    void SetUp() override
    {
        MenusTest::Test::SetUp();
        m_Help = Help::Create();
        m_Font = MenusTest::MakeFontShader(8, 9);
        m_Board = Shader::Create();
    }

    // The children as built: the board and the lines. Holding them keeps a
    // rebuild from making new nodes at the old addresses.
    std::vector<Ptr<Node>> Children() const
    {
        std::vector<Ptr<Node>> nodes;
        for (int i = 0; i < m_Help->GetNumChildren(); ++i)
            nodes.push_back(m_Help->GetChild(i));
        return nodes;
    }

    Ptr<Help> m_Help;
    Ptr<Shader> m_Font;
    Ptr<Shader> m_Board;
};

TEST_F(HelpTest, LinesAreCentredAroundTheMiddleOfTheScreen)
{
    m_Help->SetTextShader(m_Font);
    m_Help->SetBackgroundShader(m_Board);
    // Line i of n sits at (n/2 - i) line heights (9 here); empty lines keep
    // their place but get no node.
    struct Expected
    {
        float m_Y;
        char const* m_Text;
    };
    struct Case
    {
        char const* m_Text;
        std::vector<Expected> m_Lines;
    } const cases[] = {
        {"- Title -\n1\n2\n3\n4\n5\n6",
         {{31.5f, "- Title -"},
          {22.5f, "1"},
          {13.5f, "2"},
          {4.5f, "3"},
          {-4.5f, "4"},
          {-13.5f, "5"},
          {-22.5f, "6"}}},
        {"- Title -\n\nUp/Down: choose\nB: play",
         {{18.0f, "- Title -"}, {0.0f, "Up/Down: choose"}, {-9.0f, "B: play"}}},
        {"A\n\nB", {{13.5f, "A"}, {-4.5f, "B"}}},
        {"A\nB", {{9.0f, "A"}, {0.0f, "B"}}},
        // A final line feed adds an empty last line: the block moves up half a line.
        {"A\nB\n", {{13.5f, "A"}, {4.5f, "B"}}},
        {"Only", {{4.5f, "Only"}}},
        {"\nNo title", {{0.0f, "No title"}}},
        {"\n\n", {}},
    };
    for (Case const& c : cases)
    {
        m_Help->SetText(c.m_Text);
        EXPECT_EQ(m_Help->GetText(), c.m_Text);
        std::vector<Line> const lines = ReadLines(*m_Help);
        ASSERT_EQ(lines.size(), c.m_Lines.size()) << c.m_Text;
        // The board and one node per line that is not empty.
        EXPECT_EQ(m_Help->GetNumChildren(), static_cast<int>(c.m_Lines.size()) + 1) << c.m_Text;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].m_Text, c.m_Lines[i].m_Text) << c.m_Text;
            EXPECT_EQ(lines[i].m_Position, Vector3T<Fixed>(Fixed(0), Fixed(c.m_Lines[i].m_Y), Fixed(0)))
                << c.m_Text << " line " << i;
            EXPECT_EQ(lines[i].m_Geometry->GetAlignX(), TextGeometry::AlignCenter);
            EXPECT_EQ(lines[i].m_Geometry->GetShader(), m_Font.Get());
            bool const isTitle = c.m_Text[0] != '\n' && i == 0;
            EXPECT_TRUE(
                SameColor(lines[i].m_Color, isTitle ? Highlight : Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f)))
                << c.m_Text << " line " << i;
        }
    }
}

TEST_F(HelpTest, BoardCoversTheScreenWithAMarginAndIsTranslucent)
{
    m_Help->SetTextShader(m_Font);
    m_Help->SetBackgroundShader(m_Board);
    ASSERT_EQ(m_Help->GetNumChildren(), 1) << "no text: the board alone";
    ImageGeometry* board = m_Help->GetChild(0)->Cast<ImageGeometry>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetShader(), m_Board.Get());
    EXPECT_TRUE(SameColor(board->GetColorMul(), Vector4T<float>(1.0f, 1.0f, 1.0f, 0.75f)));
    EXPECT_EQ(board->GetDimension(), Vector2T<Fixed>(Fixed(330), Fixed(250)));
    EXPECT_EQ(board->GetPosition(), Vector3T<Fixed>(Fixed(-165), Fixed(-125), Fixed(0)));
}

TEST_F(HelpTest, ChangesRebuildOnlyWhenBothShadersAreThere)
{
    EXPECT_EQ(m_Help->GetNumChildren(), 0);
    EXPECT_EQ(m_Help->GetText(), "");
    EXPECT_EQ(m_Help->GetTextShader(), nullptr);
    EXPECT_EQ(m_Help->GetBackgroundShader(), nullptr);

    // One shader alone builds nothing, whatever the text.
    m_Help->SetText("- Help -\n\nA: go");
    m_Help->SetTextShader(m_Font);
    EXPECT_EQ(m_Help->GetNumChildren(), 0);
    m_Help->SetTextShader(nullptr);
    m_Help->SetBackgroundShader(m_Board);
    EXPECT_EQ(m_Help->GetNumChildren(), 0);
    EXPECT_EQ(m_Help->GetBackgroundShader(), m_Board.Get());

    m_Help->SetTextShader(m_Font);
    EXPECT_EQ(m_Help->GetTextShader(), m_Font.Get());
    std::vector<Ptr<Node>> const first = Children();
    ASSERT_EQ(first.size(), 3u);

    // The same text again changes nothing; the nodes are the very same.
    m_Help->SetText(std::string("- Help -\n\nA: go"));
    std::vector<Ptr<Node>> const same = Children();
    ASSERT_EQ(same.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(same[i].Get(), first[i].Get()) << i;

    // A shader, even the same one, builds everything anew.
    m_Help->SetTextShader(m_Font);
    std::vector<Ptr<Node>> const second = Children();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[0].Get(), first[0].Get());
    EXPECT_NE(second[1].Get(), first[1].Get());
    m_Help->SetBackgroundShader(m_Board);
    std::vector<Ptr<Node>> const third = Children();
    EXPECT_NE(third[0].Get(), second[0].Get());

    // A text of another length or other bytes does too.
    m_Help->SetText("- Help -\n\nA: Go");
    EXPECT_NE(Children()[1].Get(), third[1].Get());
    EXPECT_EQ(ReadLines(*m_Help)[1].m_Text, "A: Go");

    // A font with taller lines moves the lines apart.
    m_Help->SetTextShader(MenusTest::MakeFontShader(8, 12));
    EXPECT_EQ(ReadLines(*m_Help)[0].m_Position.y, Fixed(18));
    EXPECT_EQ(ReadLines(*m_Help)[1].m_Position.y, Fixed(-6));

    // An empty text leaves the board.
    m_Help->SetText("");
    EXPECT_EQ(m_Help->GetNumChildren(), 1);
    EXPECT_NE(m_Help->GetChild(0)->Cast<ImageGeometry>(), nullptr);
}
} // namespace
