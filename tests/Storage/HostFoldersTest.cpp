/*
 * Tests for HostFolders, built only for the host platform, which works out the folders the program
 * reads and writes. They cover the XDG base folders and their fallback to HOME, the music entry of
 * user-dirs.dirs, the search for the song folder, the installed data folder, and where a song's
 * side files go. Each case sets environment variables through EnvSetting and the working folder
 * through WorkingDir.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostFolders.h"

#include <sys/stat.h>

#include <string>

#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
bool MakeFolder(std::string const& path)
{
    return HostFolders::MakeFolders(path);
}

// A variable counts only when it is set, non-empty and absolute; otherwise the folder is derived
// from HOME. With no absolute HOME the derived result is empty, while an absolute XDG_DATA_HOME
// still holds, as the last case shows.
TEST(HostFolders, BaseFoldersFollowTheXdgVariablesElseHome)
{
    struct Case
    {
        char const* m_Home;
        char const* m_Config;
        char const* m_Data;
        char const* m_ExpectedConfig;
        char const* m_ExpectedData;
    } const cases[] = {
        {"/home/u", nullptr, nullptr, "/home/u/.config", "/home/u/.local/share"},
        {"/home/u", "/etc/xdg-u", "/srv/data", "/etc/xdg-u", "/srv/data"},
        {"/home/u", "", "", "/home/u/.config", "/home/u/.local/share"},               // empty: unset
        {"/home/u", "relative/c", "data", "/home/u/.config", "/home/u/.local/share"}, // relative: ignored
        {nullptr, nullptr, nullptr, "", ""},
        {"not/absolute", nullptr, "/d", "", "/d"},
    };
    for (Case const& c : cases)
    {
        EnvSetting home("HOME", c.m_Home);
        EnvSetting config("XDG_CONFIG_HOME", c.m_Config);
        EnvSetting data("XDG_DATA_HOME", c.m_Data);
        SCOPED_TRACE(std::string(c.m_Home ? c.m_Home : "(no home)") + " " + (c.m_Config ? c.m_Config : "-"));
        EXPECT_EQ(HostFolders::GetConfigHome(), c.m_ExpectedConfig);
        EXPECT_EQ(HostFolders::GetDataHome(), c.m_ExpectedData);
    }
}

// ParseMusicDir needs a double-quoted value and replaces $HOME only as a whole word at the start:
// "$HOME/Musik" gives /home/u/Musik, but "$HOMEWORK/x" gives nothing. It refuses a relative
// result, skips blanks, comments and a trailing carriage return, and lets a later line override an
// earlier one.
TEST(HostFolders, ReadsTheMusicFolderOfUserDirs)
{
    struct Case
    {
        char const* m_Text;
        char const* m_Expected;
    } const cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/home/u/Musik"},
        {"# comment\n  XDG_MUSIC_DIR=\"/srv/music\"  \n", "/srv/music"},
        {"XDG_MUSIC_DIR=\"$HOME\"\n", "/home/u"},
        {"XDG_MUSIC_DIR=\"$HOMEWORK/x\"\n", ""}, // not $HOME
        {"XDG_MUSIC_DIR=$HOME/Music\n", ""},     // unquoted
        {"XDG_MUSIC_DIR=\"relative\"\n", ""},
        {"#XDG_MUSIC_DIR=\"/srv/music\"\n", ""},
        {"XDG_MUSIC_DIR=\"/a\"\nXDG_MUSIC_DIR=\"/b\"\n", "/b"},
        {"XDG_MUSIC_DIR=\"/a\"\r\n", "/a"},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(HostFolders::ParseMusicDir(c.m_Text, "/home/u"), c.m_Expected) << c.m_Text;
}

TEST(HostFolders, FindsTheSongsInTheFirstFolderThereIs)
{
    TempDir dir("velmora-folders");
    std::string const home = dir / "home";
    ASSERT_TRUE(MakeFolder(home + "/.config"));
    ASSERT_TRUE(MakeFolder(home + "/Music"));
    ASSERT_TRUE(MakeFolder(home + "/Tunes"));
    ASSERT_TRUE(MakeFolder(dir / "named"));
    ASSERT_TRUE(MakeFolder(dir / "here"));
    ASSERT_TRUE(MakeFolder(dir / "withmusic/Music"));
    EnvSetting homeVar("HOME", home.c_str());
    // With XDG_CONFIG_HOME cleared, the config folder is HOME/.config, where each case writes its
    // user-dirs.dirs.
    EnvSetting config("XDG_CONFIG_HOME", nullptr);

    struct Case
    {
        char const* m_Named;
        char const* m_WorkingFolder;
        char const* m_UserDirs; // nullptr: no user-dirs.dirs
        std::string m_Expected;
    } const cases[] = {
        {"named", "here", nullptr, dir / "named/"}, // the command line's folder first
        {"", "withmusic", nullptr, "./Music/"},     // then ./Music
        {"", "here", nullptr, home + "/Music/"},    // then ~/Music
        {"", "here", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", home + "/Tunes/"},
        {"", "withmusic", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n", "./Music/"},
        {"missing", "here", nullptr, home + "/Music/"},             // a named folder that is not there
        {"", "here", "XDG_MUSIC_DIR=\"$HOME/Gone\"\n", "./Music/"}, // none there: ./Music as ever
    };
    // The cases fix the search order: a named folder that exists, then ./Music in the working
    // folder, then the folder user-dirs.dirs names, else ~/Music. When the named music folder is
    // missing, ~/Music is not tried and the result falls back to ./Music/. Every result ends in a
    // slash.
    for (Case const& c : cases)
    {
        // The file is removed each round, so a case without user-dirs.dirs does not see the
        // previous case's file.
        std::string const userDirs = home + "/.config/user-dirs.dirs";
        ::unlink(userDirs.c_str());
        if (c.m_UserDirs)
        {
            ASSERT_TRUE(WriteText(userDirs, c.m_UserDirs));
        }
        // An empty m_Named means no folder was given on the command line and is passed as an empty
        // string.
        std::string const named = *c.m_Named ? dir / c.m_Named : std::string();
        WorkingDir work(dir / c.m_WorkingFolder);
        EXPECT_EQ(HostFolders::FindMusicFolder(named), c.m_Expected)
            << c.m_Named << " in " << c.m_WorkingFolder;
    }
}

TEST(HostFolders, FindsTheInstalledDataBesideTheProgram)
{
    TempDir dir("velmora-folders");
    ASSERT_TRUE(MakeFolder(dir / "prefix/bin"));
    ASSERT_TRUE(MakeFolder(dir / "prefix/share/sonavex/Fonts"));
    ASSERT_TRUE(MakeFolder(dir / "build/run"));
    // FindDataFolder returns the program folder's ../share/sonavex/ without normalising the path
    // when that folder exists. It returns an empty string when there is no such folder or the
    // argument is empty.
    EXPECT_EQ(HostFolders::FindDataFolder(dir / "prefix/bin"), dir / "prefix/bin/../share/sonavex/");
    EXPECT_EQ(HostFolders::FindDataFolder(dir / "build/run"), "")
        << "the build tree: the working folder's Data/";
    EXPECT_EQ(HostFolders::FindDataFolder(""), "");
    EXPECT_FALSE(HostFolders::GetProgramFolder().empty());
}

TEST(HostFolders, SongFilesGoToTheDataFolderWhenTheSongsCannotTakeThem)
{
    TempDir dir("velmora-folders");
    std::string const data = dir / "data";
    std::string const songs = dir / "songs";
    ASSERT_TRUE(MakeFolder(songs));
    ASSERT_TRUE(WriteText(songs + "/a.ogg", "x"));
    ASSERT_TRUE(WriteText(songs + "/b.ogg", "x"));
    ASSERT_TRUE(WriteText(songs + "/b.ogg.trk", "beside"));
    EnvSetting dataVar("XDG_DATA_HOME", data.c_str());
    // The mirror appends the song folder's absolute path under XDG_DATA_HOME/sonavex; e.g. for a
    // TempDir at /tmp/x it is data/sonavex/tmp/x/songs.
    std::string const mirror = data + "/sonavex" + dir.Path() + "/songs";

    struct Case
    {
        char const* m_Song;
        bool m_Writable;
        bool m_ForWriting;
        std::string m_Expected;
    } const cases[] = {
        {"a.ogg", true, true, songs + "/a.ogg.trk"},    // a writable folder takes them
        {"a.ogg", false, false, mirror + "/a.ogg.trk"}, // a read-only one does not
        {"b.ogg", false, true, songs + "/b.ogg.trk"},   // a file beside the song wins
    };
    // The last two arguments say whether the file is for writing and whether the song folder is
    // writable. A writable folder, or a file already beside the song, keeps the path there;
    // otherwise the mirror is used, even for reading.
    for (Case const& c : cases)
    {
        EXPECT_EQ(HostFolders::GetSongFilePath(songs + "/" + c.m_Song, ".trk", c.m_ForWriting, c.m_Writable),
                  c.m_Expected)
            << c.m_Song;
    }
    // Reading only computes the mirror path, while asking for writing creates its folders.
    EXPECT_FALSE(HostFolders::IsFolder(mirror)) << "reading makes no folder";
    EXPECT_EQ(HostFolders::GetSongFilePath(songs + "/a.ogg", ".scr", true, false), mirror + "/a.ogg.scr");
    EXPECT_TRUE(HostFolders::IsFolder(mirror)) << "writing makes the folders";

    // A data folder that cannot be made leaves the file beside the song.
    std::string const blocker = dir / "blocker";
    ASSERT_TRUE(WriteText(blocker, "x"));
    EnvSetting blocked("XDG_DATA_HOME", blocker.c_str());
    // With XDG_DATA_HOME naming a regular file the mirror cannot be made, so the path beside the
    // song is returned even though the song folder counts as not writable.
    EXPECT_EQ(HostFolders::GetSongFilePath(songs + "/a.ogg", ".trk", true, false), songs + "/a.ogg.trk");
}
} // namespace
#endif
