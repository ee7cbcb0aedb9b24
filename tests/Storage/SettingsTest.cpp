/*
 * Tests for Settings, a store of key = value lines. They check how Parse reads a line, how the
 * typed getters fall back on a default, and that Load and Save keep values and keys across a round
 * trip. They also check that unreadable files are refused and that a failed save leaves the disk
 * as it was.
 */
#include "Storage/Settings.h"

#include <sys/stat.h>

#include <string>

#include "tests/Support/TestSupport.h"

using namespace TestSupport;

namespace
{
TEST(Settings, ReadsKeyValueLines)
{
    struct Case
    {
        char const* m_Text;
        char const* m_Key;
        char const* m_Expected; // nullptr: not set
    } const cases[] = {
        {"volume = 35\n", "volume", "35"},
        {"volume=35", "volume", "35"},                         // no blanks, no last line break
        {"  name =  ANNA B  \r\n", "name", "ANNA B"},          // blanks around, CRLF
        {"# volume = 5\n", "volume", nullptr},                 // a comment
        {"folder = /music/a = b\n", "folder", "/music/a = b"}, // the first '=' splits
        {"volume = 5\nvolume = 7\n", "volume", "7"},           // the last one counts
        {"volume 5\n", "volume", nullptr},                     // no '='
        {"bad key = 5\n", "bad key", nullptr},                 // not a key
        {"= 5\n", "", nullptr},                                // no key
        {"ghost.shown = 1\n", "ghost.shown", "1"},             // any part's key
        {"empty =\n", "empty", ""},
    };
    // Each case parses into a fresh Settings. Blanks and CR around key and value are trimmed, the
    // first '=' splits, and a later line wins. Lines starting with # or lacking '=' are skipped,
    // and a key with a blank or an empty key is not stored. A dotted key is accepted, and an empty
    // value still counts as set.
    for (Case const& c : cases)
    {
        Settings settings;
        settings.Parse(c.m_Text, "test");
        SCOPED_TRACE(c.m_Text);
        EXPECT_EQ(settings.IsSet(c.m_Key), c.m_Expected != nullptr);
        if (c.m_Expected)
        {
            EXPECT_EQ(settings.GetString(c.m_Key, "-"), c.m_Expected);
        }
    }
}

TEST(Settings, TypedGettersFallBackOnValuesOfAnotherType)
{
    Settings settings;
    settings.Parse(
        "n = 42\nneg = -3\nbig = 99999999999\nword = abc\nhalf = 4x\nyes = on\nno = 0\nodd = maybe\n",
        "test");
    struct Case
    {
        char const* m_Key;
        int m_Expected;
    } const ints[] = {{"n", 42}, {"neg", -3}, {"big", 7}, {"word", 7}, {"half", 7}, {"missing", 7}};
    // GetInt returns the default 7 for a missing key, for text that is not a whole number such as
    // "abc" or "4x", and for a number too large to read; 42 outside the range 0 to 40 also gives
    // the default.
    for (auto const& c : ints)
        EXPECT_EQ(settings.GetInt(c.m_Key, 7, -10, 100), c.m_Expected) << c.m_Key;
    EXPECT_EQ(settings.GetInt("n", 7, 0, 40), 7) << "out of range";
    // GetBool reads "on" as true and "0" as false; an unrecognised value such as "maybe" returns
    // the default.
    EXPECT_TRUE(settings.GetBool("yes", false));
    EXPECT_FALSE(settings.GetBool("no", true));
    EXPECT_TRUE(settings.GetBool("odd", true));
    EXPECT_FALSE(settings.GetBool("missing", false));
}

TEST(Settings, KeepsValuesAcrossASaveAndKeysItDoesNotKnow)
{
    TempDir dir("velmora-settings");
    std::string const path = dir / "config/sonavex/settings";
    Settings first;
    // Load returns true for a missing file, and Save later writes to that same path, creating the
    // missing config/sonavex folders.
    EXPECT_TRUE(first.Load(path)) << "a missing file is the first run";
    EXPECT_FALSE(first.IsSet("volume"));
    first.SetInt("volume", 35);
    first.Set("name", "ANNA\nB");
    first.SetBool("ghost.shown", false);
    EXPECT_TRUE(first.IsChanged());
    ASSERT_TRUE(first.Save()) << "the folders are made";
    // Save clears the changed flag and Load leaves it clear; setting a value equal to the stored
    // one does not raise it again.
    EXPECT_FALSE(first.IsChanged());

    Settings second;
    ASSERT_TRUE(second.Load(path));
    EXPECT_EQ(second.GetInt("volume", 20, 0, 100), 35);
    EXPECT_EQ(second.GetString("name", ""), "ANNAB") << "a line break cannot be kept";
    EXPECT_FALSE(second.GetBool("ghost.shown", true));
    EXPECT_FALSE(second.IsChanged());
    second.SetInt("volume", 35);
    EXPECT_FALSE(second.IsChanged()) << "the same value is no change";
    second.SetInt("volume", 40);
    ASSERT_TRUE(second.Save());
    std::string const text = ReadText(path);
    EXPECT_TRUE(HasLine(text, "volume = 40"));
    // false is written as 0, and ghost.shown survives the second save, which changed only volume.
    EXPECT_TRUE(HasLine(text, "ghost.shown = 0")) << text;
}

TEST(Settings, AnUnreadableFileIsIgnored)
{
    TempDir dir("velmora-settings");
    std::string const binary = dir / "binary";
    ASSERT_TRUE(WriteBytes(binary, {'v', '=', '1', '\n', 0, 'x'}));
    std::string const large = dir / "large";
    // The file is MaxFileSize bytes of '#' plus the 11 bytes of "volume = 5\n", so it exceeds the
    // limit by 11. A NUL byte and a folder as the path are the other refusals, and none of the
    // three leaves any key set.
    ASSERT_TRUE(WriteText(large, "volume = 5\n" + std::string(Settings::MaxFileSize, '#')));
    std::string const folder = dir / "folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (std::string const& path : {binary, large, folder})
    {
        Settings settings;
        EXPECT_FALSE(settings.Load(path)) << path;
        EXPECT_FALSE(settings.IsSet("volume")) << path;
        EXPECT_FALSE(settings.IsSet("v")) << path;
    }
}

TEST(Settings, ASaveThatFailsKeepsTheOldFile)
{
    TempDir dir("velmora-settings");
    std::string const blocker = dir / "file";
    ASSERT_TRUE(WriteText(blocker, "x"));
    Settings settings;
    // Load fails because a regular file stands where a folder is needed, and Save then tries the
    // same place and fails without touching that file.
    EXPECT_FALSE(settings.Load(blocker + "/sonavex/settings")) << "cannot be read either";
    settings.SetInt("volume", 3);
    EXPECT_FALSE(settings.Save()) << "a file stands where the folder would go";
    EXPECT_EQ(ReadText(blocker), "x");
}
} // namespace
