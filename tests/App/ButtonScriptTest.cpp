/*
 * Tests the host-only button script line format. ParseLine turns a line of button names or hex
 * words, an optional *N repeat and a trailing # comment into one button word and a frame count.
 * FormatLine writes a word back as names followed by the leftover bits. The name table itself is
 * checked for round-tripping and for overlapping bits.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/ButtonScript.h"

#include <gtest/gtest.h>

#include "Velmora/App/Input.h"

using namespace Velmora;

namespace
{
struct LineCase
{
    char const* m_Line;
    U32 m_Word;
    U32 m_Frames;
};

TEST(ButtonScriptTest, ParsesFrameLines)
{
    // Names ignore case and join by plus or spaces into an OR of their bits. Hex words take 0x or
    // 0X. Blank and comment-only lines parse with 0 frames, so they add no frame.
    LineCase const cases[] = {
        {"Left", 0x10000u, 1},
        {"left+a", 0x110000u, 1},
        {"  Left   A  ", 0x110000u, 1},
        {"-", 0u, 1},
        {"- *60", 0u, 60},
        {"Select+Menu *3   # comment after the count", 0x300u, 3},
        {"VolUp VolDown", 0xC00u, 1},
        {"L+R+Y", 0x8000C0u, 1},
        {"0x1000", 0x1000u, 1},
        {"Up+0X00000001", 0x40001u, 1},
        {"0xFFFFFFFF", 0xFFFFFFFFu, 1},
        {"B*2", 0x200000u, 2},
        {"", 0u, 0},
        {"   ", 0u, 0},
        {"# just a comment", 0u, 0},
    };
    for (LineCase const& c : cases)
    {
        // Seeded with junk so that an output ParseLine leaves unset shows up as wrong.
        U32 word = 0xDEAD;
        U32 frames = 0xDEAD;
        std::string error;
        ASSERT_TRUE(ButtonScript::ParseLine(c.m_Line, word, frames, error)) << c.m_Line << ": " << error;
        EXPECT_EQ(word, c.m_Word) << c.m_Line;
        EXPECT_EQ(frames, c.m_Frames) << c.m_Line;
    }
}

TEST(ButtonScriptTest, RejectsBadLinesWithAReason)
{
    struct ErrorCase
    {
        char const* m_Line;
        char const* m_Reason;
    };
    // A repeat count must lie between 1 and 1000000, and a count too long to read is still named a
    // bad count. A hex word must fit 32 bits, and a bare "0x" is taken for a button name.
    ErrorCase const cases[] = {
        {"Jump", "unknown button 'Jump'"},
        {"A *0", "bad repeat count '*0'"},
        {"A *-1", "bad repeat count '*-1'"},
        {"A *1000001", "bad repeat count '*1000001'"},
        {"A *99999999999999999999999", "bad repeat count"},
        {"A *x", "bad repeat count '*x'"},
        {"A *2 B", "'B' after the repeat count"},
        {"*5", "repeat count without buttons"},
        {"0x", "unknown button '0x'"},
        {"0x1G", "bad button word '0x1G'"},
        {"0x100000000", "bad button word '0x100000000'"},
    };
    for (ErrorCase const& c : cases)
    {
        U32 word = 0;
        U32 frames = 0;
        std::string error;
        EXPECT_FALSE(ButtonScript::ParseLine(c.m_Line, word, frames, error)) << c.m_Line;
        EXPECT_NE(error.find(c.m_Reason), std::string::npos) << c.m_Line << ": " << error;
    }
}

TEST(ButtonScriptTest, FormatsNamesThenTheRemainingBits)
{
    EXPECT_EQ(ButtonScript::FormatLine(0), "-");
    EXPECT_EQ(ButtonScript::FormatLine(Input::ButtonLeft | Input::ButtonA), "Left+A");
    // Menu is the only named bit here; 0x1000 and 0x80000000 have no name, so they merge into one
    // hex word.
    EXPECT_EQ(ButtonScript::FormatLine(Input::ButtonMenu | 0x1000u | 0x80000000u), "Menu+0x80001000");
    // Neither bit of 0x3 has a name, so only the hex word is written.
    EXPECT_EQ(ButtonScript::FormatLine(0x3u), "0x3");
}

TEST(ButtonScriptTest, EveryWordSurvivesFormatAndParse)
{
    // 0xFFFFFFFF mixes every name with unnamed bits; 0x00FF0FC0 is exactly the named set.
    U32 const words[] = {0u, 0xFFFFFFFFu, 0x00FF0FC0u, 0x12345678u, Input::ButtonY, Input::ButtonVolumeDown};
    for (U32 w : words)
    {
        U32 word = 0;
        U32 frames = 0;
        std::string error;
        ASSERT_TRUE(ButtonScript::ParseLine(ButtonScript::FormatLine(w), word, frames, error)) << error;
        EXPECT_EQ(word, w);
        EXPECT_EQ(frames, 1u);
    }
    // Every name on its own, too, and no two names share a bit.
    int count = 0;
    ButtonScript::Name const* names = ButtonScript::GetNames(count);
    U32 seen = 0;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(ButtonScript::FindMask(names[i].m_Name), names[i].m_Mask);
        EXPECT_EQ(seen & names[i].m_Mask, 0u) << names[i].m_Name;
        seen |= names[i].m_Mask;
    }
    // The names together cover exactly 0x00FF0FC0, so any other bit must go out in hex.
    EXPECT_EQ(seen, 0x00FF0FC0u);
}
} // namespace
#endif
