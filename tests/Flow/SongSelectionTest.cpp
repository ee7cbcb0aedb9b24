// The song selection's moves and its folder: a press moves once whatever the
// frame cost, a held key repeats on the clock, and the folder is read again
// each time the selection is entered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameSession.h"
#include "host/engine/HostClock.h"

namespace FlowTest
{
namespace
{
namespace fs = std::filesystem;

// Names of the browser's entries in list order.
Names Listed(GameSession& game)
{
    Names names;
    for (FileBrowser::Entry const& e : game.Game().GetBrowser()->GetEntries())
        names.push_back(e.m_Name);
    return names;
}

void EnterSongSelection(GameSession& game)
{
    game.Press(Select);
    ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
}

void BackToTitle(GameSession& game)
{
    game.Press(Menu);
    ASSERT_TRUE(game.RunUntil(MainApp::StateMenu, 5));
}

// The frames (0: the press) in which the selection moved while `key` was
// held for 40 frames, the press frame lasting `stalledFrames` more of 1/60 s.
std::vector<int> MovesOfAHeldKey(U32 key, int stalledFrames)
{
    std::vector<int> moves;
    GameSession game;
    for (int i = 0; i < 29; ++i)
        TestSupport::WriteText(game.Music("song" + std::to_string(10 + i) + ".ogg"), "song");
    EXPECT_TRUE(game.Start());
    EXPECT_TRUE(game.ReachMenu());
    EnterSongSelection(game);
    FileBrowser* browser = game.Game().GetBrowser();
    EXPECT_EQ(browser->GetEntries().size(), 30u);
    int last = browser->GetSelection();
    for (int i = 0; i < stalledFrames; ++i)
        Velmora::HostClock::AdvanceFrame();
    for (int frame = 0; frame < 40; ++frame)
    {
        game.Frame(key);
        int const selection = browser->GetSelection();
        if (selection != last)
        {
            // One entry per move, down or up (wrapping).
            EXPECT_EQ((selection - last + 30) % 30, key == Down ? 1 : 29) << "frame " << frame;
            moves.push_back(frame);
        }
        last = selection;
    }
    return moves;
}

TEST(SongSelection, TheFolderLineSaysWhereTheBrowserIsFromTheMusicFolderOn)
{
    std::string const root = "/card/Music/";
    struct Case
    {
        char const* m_Path;
        int m_Width;
        char const* m_Line;
    } const cases[] = {
        {"/card/Music/", 48, "Music/"},
        {"/card/Music/Rock/", 48, "Music/Rock/"},
        {"/card/Music/Rock/Live/1999/Side B/", 48, "Music/Rock/Live/1999/Side B/"},
        // Deep and long: the end stays.
        {"/card/Music/Rock/Live/1999/Side B/", 20, "...Live/1999/Side B/"},
        {"/card/Music/A Folder Whose Name Alone Is Far Too Long To Show/", 30,
         "...ne Is Far Too Long To Show/"},
        // Above the music folder: the path itself.
        {"/card/", 48, "/card/"},
        // A folder beside it whose name only begins the same.
        {"/card/Music2/", 48, "/card/Music2/"},
        // What the fonts cannot draw shows as '?'.
        {"/card/Music/Caf\xc3\xa9/", 48, "Music/Caf?/"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SongSelectScreen::FolderLine(c.m_Path, root, c.m_Width), c.m_Line) << c.m_Path;

    // In the game: the line under the heading follows the browser into a sub-folder.
    GameSession game;
    fs::create_directories(game.Music("Rock/Live"));
    TestSupport::WriteText(game.Music("Rock/Live/a.ogg"), "song");
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    EnterSongSelection(game);
    Velmora::TextGeometry* line = game.Game().GetSongSelectScreen().m_FolderText;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), "Music/");
    EXPECT_EQ(line->m_Enabled, 1);
    game.Press(Down);
    game.Press(B);
    EXPECT_EQ(line->GetText(), "Music/Rock/");
    game.Press(Down);
    game.Press(B);
    EXPECT_EQ(line->GetText(), "Music/Rock/Live/");
    game.Press(B); // [..]
    EXPECT_EQ(line->GetText(), "Music/Rock/");
}

TEST(SongSelection, APressMovesOnceHoweverLongItsFrame)
{
    // Stalls of whole quarter seconds keep the 1/60 s frames after them on the
    // same ticks as without a stall.
    for (U32 key : {Down, Up})
    {
        std::vector<int> const reference = MovesOfAHeldKey(key, 0);
        ASSERT_GE(reference.size(), 3u);
        EXPECT_EQ(reference[0], 0);
        // The repeat starts 0.2 s (12 frames) after the press at the earliest.
        EXPECT_GE(reference[1], 12);
        EXPECT_LE(reference[1], 13);
        for (int stalled : {15, 30, 120})
            EXPECT_EQ(MovesOfAHeldKey(key, stalled), reference)
                << "a press frame of " << stalled + 1 << "/60 s";
    }
}

TEST(SongSelection, TheFolderIsReadAgainOnEveryVisitKeepingTheSelectedEntry)
{
    GameSession game;
    fs::remove(game.File("Music"));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    // No music folder: the way back is still there.
    EnterSongSelection(game);
    EXPECT_EQ(Listed(game), Names{".."});
    BackToTitle(game);

    fs::create_directory(game.File("Music"));
    for (char const* name : {"a.ogg", "b.ogg", "c.ogg"})
        TestSupport::WriteText(game.Music(name), "song");
    EnterSongSelection(game);
    EXPECT_EQ(Listed(game), (Names{"..", "a.ogg", "b.ogg", "c.ogg"}));
    EXPECT_EQ(game.Game().GetBrowser()->GetPath(), game.SongPath(""));
    game.Press(Down);
    game.Press(Down);
    ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "b.ogg");
    BackToTitle(game);

    // Entries come and go: the selection stays on its entry.
    fs::remove(game.Music("a.ogg"));
    TestSupport::WriteText(game.Music("0.ogg"), "song");
    TestSupport::WriteText(game.Music("d.ogg"), "song");
    EnterSongSelection(game);
    EXPECT_EQ(Listed(game), (Names{"..", "0.ogg", "b.ogg", "c.ogg", "d.ogg"}));
    ASSERT_NE(game.Game().GetBrowser()->GetSelected(), nullptr);
    EXPECT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "b.ogg");
    BackToTitle(game);

    // The selected entry is gone: the list starts at the top.
    fs::remove(game.Music("b.ogg"));
    EnterSongSelection(game);
    EXPECT_EQ(Listed(game), (Names{"..", "0.ogg", "c.ogg", "d.ogg"}));
    EXPECT_EQ(game.Game().GetBrowser()->GetSelection(), 0);
}
} // namespace
} // namespace FlowTest
