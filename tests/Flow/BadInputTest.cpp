// Bad input never ends the game and loses nothing: each case is refused with
// its log line and the game goes back to the title, where it still works.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameSession.h"
#include "tests/Support/FifoWatchdog.h"

namespace FlowTest
{
namespace
{
namespace fs = std::filesystem;

// Replaces the linked data set by a copy of its own without one file.
void RemoveDataFile(GameSession& game, std::string const& name)
{
    fs::remove(game.File("Data"));
    fs::copy(game.RunFolder() + "/Data", game.File("Data"), fs::copy_options::recursive);
    fs::remove(game.File("Data/" + name));
}

// Half of a good song: the stream ends in the middle of a page.
void WriteTruncatedSong(GameSession& game, std::string const& name)
{
    WriteSong(game.Music(name), 6.0);
    std::vector<unsigned char> bytes = TestSupport::ReadBytes(game.Music(name));
    bytes.resize(bytes.size() / 2);
    TestSupport::WriteBytes(game.Music(name), bytes);
}

// Every notice the game shows, as the scene holds it: its text, drawn below
// the interface's root.
class NoticeWatch
{
public:
    explicit NoticeWatch(GameSession& game) : m_Game(game) {}
    // A frame, then the notice it shows (if new).
    void Frame(U32 buttons = 0)
    {
        m_Game.Frame(buttons);
        Look();
    }
    void Press(U32 buttons)
    {
        Frame(buttons);
        Frame(0);
    }
    bool RunUntil(int state, int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (m_Game.Game().GetState() == state && m_Game.Game().GetNextState() == state)
                return true;
            Frame();
        }
        return m_Game.Game().GetState() == state;
    }
    Names const& Seen() const { return m_Seen; }

private:
    void Look()
    {
        Notice* notice = m_Game.Game().GetNotice();
        if (!notice || notice->GetText().empty())
            return;
        Velmora::TextGeometry* text = notice->GetTextGeometry();
        // In the scene: enabled, and hung below the interface.
        bool inScene = text->m_Enabled == 1;
        Velmora::Node* node = text;
        while (node && node != m_Game.Game().GetInterface()->m_UiTransform.Get())
            node = node->GetParent();
        inScene = inScene && node != nullptr;
        if (inScene && (m_Seen.empty() || m_Seen.back() != text->GetText()))
            m_Seen.push_back(text->GetText());
    }
    GameSession& m_Game;
    Names m_Seen;
};

// The title, the browser, the last entry chosen with B, then whatever follows
// until the game is back at the title (or `frames` have passed).
void PlayLastEntry(GameSession& game, NoticeWatch& watch, int frames = 300)
{
    ASSERT_TRUE(game.ReachMenu());
    watch.Press(Select);
    ASSERT_TRUE(watch.RunUntil(MainApp::StateSelSong, 5));
    FileBrowser* browser = game.Game().GetBrowser();
    for (std::size_t i = 1; i < browser->GetEntries().size(); ++i)
        watch.Press(Down);
    watch.Press(B);
    watch.RunUntil(MainApp::StateMenu, frames);
}

void PlayLastEntry(GameSession& game, int frames = 300)
{
    NoticeWatch watch(game);
    PlayLastEntry(game, watch, frames);
}

// A good track file under `name` in the music folder, analysed from a song
// that is not there.
void WriteTrackOfARealSong(GameSession& game, std::string const& name)
{
    std::string const song = game.File("real.ogg");
    WriteSong(song, 2.0);
    Velmora::Ptr<GenerateTrk> analysis = GenerateTrk::Create(song);
    ASSERT_NE(analysis, nullptr);
    while (analysis->Process() == 1)
    {
    }
    ASSERT_EQ(analysis->Close(), 1);
    fs::rename(song + ".trk", game.Music(name));
}

struct BadInputCase
{
    char const* m_Name;
    std::function<void(GameSession&)> m_Prepare;
    std::string m_LogLine;                 // a whole line of the log, '@' for the music folder; "" for none
    Names m_States;                        // entered after the first title, up to the title again
    std::vector<std::string> m_MusicAfter; // what the music folder holds in the end
    char const* m_Notice;                  // what the player is told
};

TEST(BadInput, EveryCaseIsRefusedWithItsLineAndTheGameGoesOn)
{
    std::vector<BadInputCase> const cases = {
        {"no music folder",
         [](GameSession& g) { fs::remove(g.File("Music")); },
         "[E] opendir failed on \"./Music/\"",
         {"SelSong", "Menu"},
         {},
         "No songs in Music/"},
        {"an empty music folder", [](GameSession&) {}, "", {"SelSong", "Menu"}, {}, "No songs in Music/"},
        {"a song that is not Ogg/Vorbis",
         [](GameSession& g) { TestSupport::WriteText(g.Music("text.ogg"), "just some words, not a song\n"); },
         "",
         {"SelSong", "Convert", "Menu"},
         {"text.ogg"},
         "Cannot read this song"},
        // A track file the race would refuse is analysed again and replaced:
        // the song is raced and its table saved.
        {"a broken track file",
         [](GameSession& g)
         {
             WriteSong(g.Music("song.ogg"), 2.0);
             TestSupport::WriteBytes(g.Music("song.ogg.trk"), {1, 0, 0, 0, 0x40, 0, 0, 0, 1, 2, 3});
         },
         "[W] @song.ogg.trk cannot be raced: the song is analysed again.",
         {"SelSong", "Convert", "PlayPrepare", "Play", "Hiscore", "Menu"},
         {"song.ogg", "song.ogg.scr", "song.ogg.trk"},
         "Track file damaged: analysing again"},
        {"an empty track file",
         [](GameSession& g)
         {
             WriteSong(g.Music("song.ogg"), 2.0);
             TestSupport::WriteText(g.Music("song.ogg.trk"), "");
         },
         "[W] @song.ogg.trk cannot be raced: the song is analysed again.",
         {"SelSong", "Convert", "PlayPrepare", "Play", "Hiscore", "Menu"},
         {"song.ogg", "song.ogg.scr", "song.ogg.trk"},
         "Track file damaged: analysing again"},
        {"a song that cannot be played beside a good track file",
         [](GameSession& g)
         {
             WriteTrackOfARealSong(g, "song.ogg.trk");
             TestSupport::WriteText(g.Music("song.ogg"), "not a song");
         },
         "[E] Failed to load @song.ogg",
         {"SelSong", "Convert", "PlayPrepare", "Menu"},
         {"song.ogg", "song.ogg.trk"},
         "Cannot read this song"},
        {"a missing obstacle model",
         [](GameSession& g)
         {
             WriteSong(g.Music("song.ogg"), 2.0);
             RemoveDataFile(g, "Sonavex/mine01.vsd");
         },
         "[E] AudioTrack::InitLanes: Obstacle loading failed.",
         {"SelSong", "Convert", "PlayPrepare", "Play", "Menu"},
         {"song.ogg", "song.ogg.trk"},
         "Data file missing: Sonavex/mine01.vsd"},
        {"a missing ship model",
         [](GameSession& g)
         {
             WriteSong(g.Music("song.ogg"), 2.0);
             RemoveDataFile(g, "Sonavex/glider01.vsd");
         },
         "[E] Player::Init: the ship could not be loaded.",
         {"SelSong", "Convert", "PlayPrepare", "Play", "Menu"},
         {"song.ogg", "song.ogg.trk"},
         "Data file missing: Sonavex/glider01.vsd"},
        {"a missing analysis icon",
         [](GameSession& g)
         {
             WriteSong(g.Music("song.ogg"), 2.0);
             RemoveDataFile(g, "Sonavex/loading01.png");
         },
         "[E] MainApp/InitState: the analysis screen could not be built.",
         {"SelSong", "Convert", "Menu"},
         {"song.ogg"},
         "Data file missing: Sonavex/loading01.png"},
    };
    for (BadInputCase const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        GameSession game;
        c.m_Prepare(game);
        ASSERT_TRUE(game.Start());
        NoticeWatch watch(game);
        PlayLastEntry(game, watch);
        // A case that leaves the game in the browser goes back with Menu.
        if (game.Game().GetState() != MainApp::StateMenu)
        {
            watch.Press(Menu);
            watch.RunUntil(MainApp::StateMenu, 5);
        }
        // The player was told, once.
        EXPECT_EQ(watch.Seen(), Names{c.m_Notice});
        Names expected = {"Init", "Splash", "Menu"};
        expected.insert(expected.end(), c.m_States.begin(), c.m_States.end());
        EXPECT_EQ(game.EnteredStates(), expected);
        if (!c.m_LogLine.empty())
        {
            std::string line = c.m_LogLine;
            if (line.find('@') != std::string::npos)
                line.replace(line.find('@'), 1, game.SongPath(""));
            EXPECT_TRUE(game.Log().HasLine(line)) << game.Log().Text();
        }
        std::vector<std::string> music;
        if (fs::exists(game.File("Music")))
            for (auto const& entry : fs::directory_iterator(game.File("Music")))
                music.push_back(entry.path().filename().string());
        std::sort(music.begin(), music.end());
        EXPECT_EQ(music, c.m_MusicAfter);
        // Every track file left is one the race takes.
        if (fs::exists(game.Music("song.ogg.trk")))
        {
            EXPECT_TRUE(TrackFile::IsAccepted(game.Music("song.ogg.trk")));
        }
        // For a few seconds only.
        game.Frames(Notice::ShowSeconds * 60 + 1);
        EXPECT_EQ(game.Game().GetNotice()->GetText(), "");
        // Still a working game: the title leads to the browser again.
        game.Press(Select);
        EXPECT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
    }
}

TEST(BadInput, ATruncatedSongRacesWhatCouldBeDecoded)
{
    GameSession game;
    WriteTruncatedSong(game, "half.ogg");
    ASSERT_TRUE(game.Start());
    PlayLastEntry(game, 2000);
    Names const states = game.EnteredStates();
    ASSERT_GE(states.size(), 6u);
    EXPECT_EQ((Names(states.begin(), states.begin() + 6)),
              (Names{"Init", "Splash", "Menu", "SelSong", "Convert", "PlayPrepare"}));
    EXPECT_TRUE(fs::exists(game.Music("half.ogg.trk")));
}

TEST(BadInput, AFifoUnderASongsNameNeverStopsTheGame)
{
    struct Case
    {
        char const* m_Name;
        char const* m_Fifo;   // in the music folder, beside a good "x.ogg" unless it is that
        U32 m_Button;         // pressed on "x.ogg"
        int m_State;          // the state the game reaches
        char const* m_Notice; // shown there
    } const cases[] = {
        {"the song", "x.ogg", B, MainApp::StateMenu, "Cannot read this song"},
        // An empty table is shown.
        {"its hiscore table", "x.ogg.scr", X, MainApp::StateHiscore, ""},
        {"its track file", "x.ogg.trk", B, MainApp::StatePlay, "Track file damaged: analysing again"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        GameSession game;
        std::string const fifo = game.Music(c.m_Fifo);
        if (std::string(c.m_Fifo) != "x.ogg")
        {
            ASSERT_TRUE(WriteSong(game.Music("x.ogg"), 2.0));
        }
        ASSERT_TRUE(TestSupport::MakeFifo(fifo));
        TestSupport::FifoWatchdog watchdog({fifo});
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.ReachMenu());
        game.Press(Select);
        ASSERT_TRUE(game.RunUntil(MainApp::StateSelSong, 5));
        game.Press(Down);
        ASSERT_EQ(game.Game().GetBrowser()->GetSelected()->m_Name, "x.ogg");
        game.Press(c.m_Button);
        EXPECT_TRUE(game.RunUntil(c.m_State, 500));
        EXPECT_EQ(game.Game().GetNotice()->GetText(), c.m_Notice);
        EXPECT_FALSE(watchdog.Stop()) << "the game waited on the FIFO";
        EXPECT_TRUE(game.Log().HasLine("[E] \"" + fifo + "\" is not a regular file.")) << game.Log().Text();
        // A track file in its place is analysed again and written as a file.
        if (c.m_State == MainApp::StatePlay)
        {
            EXPECT_TRUE(fs::is_regular_file(fifo));
        }
    }
}

// Runs `body` in a child process and returns its exit status.
int RunInChild(std::function<int()> const& body)
{
    pid_t const pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(BadInput, AMusicFolderThatTakesNoFilesLeavesThemToTheDataFolder)
{
    // The folder is a read-only memory file system (root may write into any
    // folder otherwise), or for other users a folder without write permission.
    // The game runs in a child process with a mount table of its own. The
    // song's track file goes to the user's data folder, under the music
    // folder's path, and the song is raced; where that folder cannot be made
    // either, the analysis ends without a file.
    struct Case
    {
        char const* m_Name;
        bool m_DataFolderWritable;
    } const cases[] = {{"the data folder takes the track file", true}, {"no folder takes it", false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        int const code = RunInChild(
            [&c]
            {
                GameSession game;
                std::string const music = game.File("Music");
                bool const mounted = ::unshare(CLONE_NEWNS) == 0 &&
                                     ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                     ::mount("tmpfs", music.c_str(), "tmpfs", 0, "size=4m") == 0;
                if (!WriteSong(game.Music("song.ogg"), 3.0))
                    return 10;
                if (mounted && ::mount(nullptr, music.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                    return 11;
                if (!mounted && (::geteuid() == 0 || ::chmod(music.c_str(), 0555) != 0))
                    return 77;
                // A data folder inside the read-only one cannot be made.
                std::string const data = c.m_DataFolderWritable ? game.File("data") : music + "/data";
                ::setenv("XDG_DATA_HOME", data.c_str(), 1);
                if (!game.Start())
                    return 12;
                game.ReachMenu();
                game.Press(Select);
                game.RunUntil(MainApp::StateSelSong, 5);
                game.Press(Down);
                game.Press(B);
                std::string const mirrored =
                    data + "/sonavex" + fs::canonical(music).string() + "/song.ogg.trk";
                if (c.m_DataFolderWritable)
                {
                    if (!game.RunUntil(MainApp::StatePlay, 500))
                        return 13;
                    if (!TrackFile::IsAccepted(mirrored))
                        return 17;
                }
                else
                {
                    if (!game.RunUntil(MainApp::StateMenu, 500))
                        return 13;
                    if (game.EnteredStates() != Names{"Init", "Splash", "Menu", "SelSong", "Convert", "Menu"})
                        return 14;
                    if (!game.Log().HasLine("[E] Cannot open .trk file for " + game.SongPath("song.ogg")))
                        return 15;
                    if (game.Game().GetNotice()->GetText() != "Card is read-only")
                        return 18;
                }
                std::vector<std::string> names;
                for (auto const& entry : fs::directory_iterator(music))
                    names.push_back(entry.path().filename().string());
                if (names != std::vector<std::string>{"song.ogg"})
                    return 16;
                ::chmod(music.c_str(), 0755);
                return 0;
            });
        if (code == 77)
            GTEST_SKIP() << "as root without the right to mount, no folder can be made unwritable here";
        EXPECT_EQ(code, 0)
            << "10/11: set-up failed, 12: the game did not start, 13: it did not reach the race "
               "or return to the title, 14: other states, 15: no error line, 16: a file was left "
               "in the folder, 17: no track file in the data folder, 18: no notice";
    }
}

// Makes the folder a small memory file system of this process's own mount
// table (call it in a child); false where mounting is not allowed.
bool MountSmallCard(std::string const& folder)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=2m") == 0;
}

// Fills the file system that holds `path` with a file of that name.
bool FillCard(std::string const& path)
{
    std::vector<unsigned char> const block(4096, 0x55);
    FILE* filler = std::fopen(path.c_str(), "wb");
    if (!filler)
        return false;
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0)
    {
    }
    std::fclose(filler);
    return true;
}

TEST(BadInput, AScoreAFullCardCannotTakeIsToldAndStillShown)
{
    // The music folder is a small memory file system, filled up while the
    // hiscores are shown after the race.
    int const code = RunInChild(
        []
        {
            GameSession game;
            if (!MountSmallCard(game.File("Music")))
                return 77;
            if (!WriteSong(game.Music("song.ogg"), 6.0))
                return 10;
            if (!game.Start())
                return 12;
            game.ReachMenu();
            game.Press(Select);
            game.RunUntil(MainApp::StateSelSong, 5);
            game.Press(Down);
            game.Press(B);
            if (!game.RunUntil(MainApp::StatePlay, 2000) || !game.RaceToTheEnd() ||
                !game.RunUntil(MainApp::StateHiscore, 5))
                return 13;
            int const score = game.Game().GetScore();
            if (score <= 0)
                return 18;
            if (!FillCard(game.Music("filler")))
                return 11;
            game.Press(Menu);
            if (!game.RunUntil(MainApp::StateMenu, 5))
                return 14;
            if (game.Game().GetNotice()->GetText() != "Card is full: score not saved")
                return 15;
            // The song's table in the browser still holds the score (the
            // browser is still on the song).
            game.Press(Select);
            game.RunUntil(MainApp::StateSelSong, 5);
            game.Press(X);
            if (!game.RunUntil(MainApp::StateHiscore, 5))
                return 16;
            bool shown = false;
            for (HiscoreEntry const& entry : game.Game().GetHiscores()->GetEntries())
                shown = shown || entry.m_Score == score;
            return shown ? 0 : 17;
        });
    if (code == 77)
        GTEST_SKIP() << "no right to mount a memory file system here";
    EXPECT_EQ(code, 0) << "10/11: set-up failed, 12: the game did not start, 13: no race to the hiscores, "
                          "14: not back at the title, 15: no notice, 16: no hiscores from the browser, "
                          "17: the score is not in the table, 18: the race scored nothing";
}

TEST(BadInput, ATrackAFullCardCannotTakeIsToldAndNothingIsLeft)
{
    int const code = RunInChild(
        []
        {
            GameSession game;
            if (!MountSmallCard(game.File("Music")))
                return 77;
            if (!WriteSong(game.Music("song.ogg"), 6.0))
                return 10;
            if (!FillCard(game.Music("filler")) || !game.Start())
                return 11;
            game.ReachMenu();
            game.Press(Select);
            game.RunUntil(MainApp::StateSelSong, 5);
            game.Press(Down);
            game.Press(B);
            if (!game.RunUntil(MainApp::StateMenu, 2000) ||
                game.EnteredStates() != Names{"Init", "Splash", "Menu", "SelSong", "Convert", "Menu"})
                return 12;
            if (game.Game().GetNotice()->GetText() != "Card is full: track not saved")
                return 13;
            for (auto const& entry : fs::directory_iterator(game.File("Music")))
                if (entry.path().filename() != "song.ogg" && entry.path().filename() != "filler")
                    return 14;
            return 0;
        });
    if (code == 77)
        GTEST_SKIP() << "no right to mount a memory file system here";
    EXPECT_EQ(code, 0) << "10/11: set-up failed, 12: not back at the title after the analysis, 13: no "
                          "notice, 14: a file was left on the card";
}
} // namespace
} // namespace FlowTest
