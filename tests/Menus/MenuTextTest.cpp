// The menus' text forms: the marquee of a long name and a path shortened from
// the left.
#include <gtest/gtest.h>

#include <string>

#include "Menus/MenuText.h"

namespace
{
using Velmora::Fixed;

TEST(MenuText, AMarqueeScrollsFourCharactersASecondAndStartsOverSeamlessly)
{
    std::string const name = "ABCDEFGHIJ"; // 10 characters; the loop is "ABCDEFGHIJ +++ ", 15
    struct Case
    {
        float m_Time;
        int m_Width;
        char const* m_Shown;
    } const cases[] = {
        {0.0f, 20, "ABCDEFGHIJ"}, // fits: as it is
        {3.0f, 10, "ABCDEFGHIJ"}, // exactly fits
        {0.0f, 6, "ABCDEF"},      // the start
        {0.24f, 6, "ABCDEF"},     // not a whole character yet
        {0.25f, 6, "BCDEFG"},     // one character a quarter second
        {2.0f, 6, "IJ +++"},      // eight characters on
        {3.0f, 6, "++ ABC"},      // into the next round
        {3.75f, 6, "ABCDEF"},     // fifteen characters: the start again
        {-0.25f, 6, " ABCDE"},    // a clock that wrapped still shows the loop
    };
    for (Case const& c : cases)
        EXPECT_EQ(MenuText::Marquee(name, Fixed(c.m_Time), c.m_Width), c.m_Shown)
            << c.m_Time << " s, " << c.m_Width << " characters";
}

TEST(MenuText, APathTooLongLosesItsBeginning)
{
    struct Case
    {
        char const* m_Path;
        int m_Width;
        char const* m_Shown;
    } const cases[] = {
        {"Music/", 10, "Music/"},
        {"Music/Rock/", 11, "Music/Rock/"},
        {"Music/Rock/Live/", 11, "...ck/Live/"},
        {"Music/Rock/Live/", 3, "..."},
        {"Music/Rock/Live/", 2, ".."},
        {"", 5, ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MenuText::ShortenFromLeft(c.m_Path, c.m_Width), c.m_Shown) << c.m_Path << ", " << c.m_Width;
}
} // namespace
