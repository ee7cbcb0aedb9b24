/*
 * Exercises the file browser menu against real files, folders and symbolic links made in a
 * temporary folder, checking both its entry list and the text lines it lays out, as read back by
 * MenusTest::ReadLines. The fixture gives each test a browser with an 8-by-8 font shader and
 * ".ogg" as its accepted ending. Helpers turn the browser's state into entry names, the texts of
 * the shown lines and the text of the selected line. Tests drive it through SetPath, SelectNext,
 * SelectPrevious, EnterSelected, Reload and Update, and some capture the log to check its
 * messages. The list holds 21 lines, and names over 40 characters are either cut or scrolled.
 */
#include "Menus/FileBrowser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "MenusTestSupport.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;
using namespace TestSupport;
using MenusTest::Line;
using MenusTest::ReadLines;
using MenusTest::SameColor;

namespace
{
// Colour of every line that is not selected; SelectedText relies on the selected line being the
// only one that differs from it.
Vector4T<float> const White(1.0f, 1.0f, 1.0f, 1.0f);
// Colour the selected line has right after the selection changes, before any Update gives it the
// pulsing light blue.
Vector4T<float> const Red(1.0f, 0.25f, 0.25f, 1.0f);

class FileBrowserTest : public MenusTest::Test
{
protected:
    void SetUp() override
    {
        MenusTest::Test::SetUp();
        m_Browser = FileBrowser::Create();
        m_Browser->SetFontShader(MenusTest::MakeFontShader(8, 8));
        // The 8-pixel line height is why line k sits at y = -8 * k below; ".ogg" is the one ending
        // most tests build on.
        m_Browser->AddExtension(".ogg");
    }

    // The content "song" is read back later to prove a listed name opens the real file; an ASSERT
    // in this void helper ends only the helper, not the test.
    void Touch(std::string const& name) { ASSERT_TRUE(WriteText(m_Dir / name, "song")) << name; }
    // create_directories also makes missing parents, so nested names such as "a/b" work.
    void Folder(std::string const& name) { fs::create_directories(m_Dir / name); }

    // The entries' names in list order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (FileBrowser::Entry const& e : m_Browser->GetEntries())
            names.push_back(e.m_Name);
        return names;
    }

    // The texts of the shown lines, from the top; the lines below them must
    // all be hidden.
    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        std::vector<Line> const lines = ReadLines(*m_Browser);
        // The browser always lays out 21 lines, shown or hidden, however few entries there are.
        EXPECT_EQ(lines.size(), 21u);
        for (Line const& line : lines)
        {
            if (line.m_Shown)
            {
                EXPECT_EQ(texts.size(), static_cast<std::size_t>(&line - lines.data()))
                    << "a gap above a line";
                texts.push_back(line.m_Text);
            }
        }
        return texts;
    }

    std::string SelectedText() const
    {
        for (Line const& line : ReadLines(*m_Browser))
        {
            if (line.m_Shown && !SameColor(line.m_Color, White))
                return line.m_Text;
        }
        return "<none>";
    }

    TempDir m_Dir{"velmora-music"};
    Ptr<FileBrowser> m_Browser;
};

std::string Resolved(std::string const& path)
{
    // canonical resolves links and "." parts and throws for a path that does not exist, so this is
    // only used on existing folders; the trailing "/" matches the form GetPath keeps.
    return fs::canonical(path).string() + "/";
}

TEST_F(FileBrowserTest, ListsFoldersThenSongsEachByNameIgnoringCase)
{
    for (char const* name : {"b.ogg", "A.ogg", "c.txt", "x.OGG", "x.ogg.trk", "b.ogg.ogg", ".ogg",
                             "A.ogg.scr", "A.ogg.scr.4242.tmp", "A.ogg.trk.77.tmp", "noext"})
        Touch(name);
    Folder("Zeta");
    Folder("alpha");
    Folder("songs.ogg");
    // A link to a folder is listed with the folders, a link to a file with the songs, and a link
    // to nothing is dropped with a logged error.
    fs::create_directory_symlink(m_Dir / "alpha", m_Dir / "linked");
    fs::create_symlink(m_Dir / "A.ogg", m_Dir / "alias.ogg");
    fs::create_symlink(m_Dir / "missing", m_Dir / "gone.ogg");

    LogCapture log;
    m_Browser->SetPath(m_Dir.Path());
    EXPECT_EQ(m_Browser->GetPath(), Resolved(m_Dir.Path()));
    EXPECT_TRUE(log.HasLine("[D] FileBrowser::RebuildFileList")) << log.Text();
    // The link to nothing cannot be examined: it is skipped with the system's reason.
    EXPECT_EQ(log.CountLines("[E] FileBrowser: stat failed \"No such file or directory\""), 1) << log.Text();

    // The folder itself is never listed; ".." sorts before letters; links count
    // as what they point to; track files, hiscore tables and their temporary
    // files are no songs; the ending counts in any case; a name that begins
    // with '.' is hidden.
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "alpha", "linked", "songs.ogg", "Zeta", "A.ogg",
                                                 "alias.ogg", "b.ogg", "x.OGG"}));
    // Each entry records the folder it was read from; the first five (".." and four folders) are
    // the folder entries.
    for (FileBrowser::Entry const& e : m_Browser->GetEntries())
    {
        EXPECT_EQ(e.m_Folder, m_Browser->GetPath());
        EXPECT_EQ(e.m_IsFolder, &e - m_Browser->GetEntries().data() < 5) << e.m_Name;
    }

    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"[..]", "[alpha]", "[linked]", "[songs.ogg]", "[Zeta]",
                                                      "A.ogg", "alias.ogg", "b.ogg", "x.OGG"}));
    std::vector<Line> const lines = ReadLines(*m_Browser);
    // All 21 lines, hidden ones too, sit in one column at x 0 and 8 units apart downward.
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        EXPECT_EQ(lines[k].m_Position.x, Fixed(0));
        EXPECT_EQ(lines[k].m_Position.y, Fixed(-8 * static_cast<int>(k))) << k;
        if (k < 9)
        {
            EXPECT_TRUE(SameColor(lines[k].m_Color, k == 0 ? Red : White)) << k;
        }
    }
    ASSERT_NE(m_Browser->GetSelected(), nullptr);
    EXPECT_EQ(m_Browser->GetSelected()->m_Name, "..");

    // Dropping the last pointer destroys the browser, which logs its destructor line.
    m_Browser = nullptr;
    EXPECT_TRUE(log.HasLine("[D] ~FileBrowser"));
}

TEST_F(FileBrowserTest, EndingsDecideWhichFilesAreListed)
{
    for (char const* name : {"a.ogg", "b.txt", "c.ogg.txt", "d.mod", "e"})
        Touch(name);
    // Reading the cases: a repeated ending changes nothing, "d.mod" matches the end of a whole
    // name, an ending longer than every name matches none, case is ignored, and with no ending
    // every file is listed.
    struct Case
    {
        std::vector<std::string> m_Endings;
        std::vector<std::string> m_Listed;
    } const cases[] = {
        {{}, {"..", "a.ogg", "b.txt", "c.ogg.txt", "d.mod", "e"}},
        {{".ogg"}, {"..", "a.ogg"}},
        {{".ogg", ".txt", ".ogg"}, {"..", "a.ogg", "b.txt", "c.ogg.txt"}},
        {{".txt", "d.mod"}, {"..", "b.txt", "c.ogg.txt", "d.mod"}},
        {{"a.ogg.longer"}, {".."}},
        {{".OGG", ".TxT"}, {"..", "a.ogg", "b.txt", "c.ogg.txt"}},
    };
    for (Case const& c : cases)
    {
        // A fresh browser per case keeps the fixture's ".ogg" and earlier cases' endings out of
        // the list.
        Ptr<FileBrowser> browser = FileBrowser::Create();
        browser->SetFontShader(MenusTest::MakeFontShader(8, 8));
        for (std::string const& ending : c.m_Endings)
            browser->AddExtension(ending);
        browser->SetPath(m_Dir.Path());
        std::vector<std::string> names;
        for (FileBrowser::Entry const& e : browser->GetEntries())
            names.push_back(e.m_Name);
        EXPECT_EQ(names, c.m_Listed) << ::testing::PrintToString(c.m_Endings);
    }
}

TEST_F(FileBrowserTest, EverySongFormatIsListedInAnyCase)
{
    // "h.fla" is refused because ".flac" is longer than its ending; "g.mp3.flac" is listed because
    // only the last ending counts; "d.flac.trk" and "e.mp3.scr" end in no accepted ending.
    for (char const* name :
         {"a.ogg", "B.MP3", "c.Flac", "d.flac.trk", "e.mp3.scr", "f.wav", "g.mp3.flac", "h.fla"})
        Touch(name);
    for (char const* ending : {".ogg", ".mp3", ".flac"})
        m_Browser->AddExtension(ending);
    m_Browser->SetPath(m_Dir.Path());
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "a.ogg", "B.MP3", "c.Flac", "g.mp3.flac"}));
}

TEST_F(FileBrowserTest, ThirtyEntriesScrollWithTheSelectionOnTheMiddleLine)
{
    // ".." and 29 songs: 30 entries.
    for (int i = 1; i <= 29; ++i)
        Touch("song" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ogg");
    m_Browser->SetPath(m_Dir.Path());
    ASSERT_EQ(m_Browser->GetEntries().size(), 30u);

    struct Case
    {
        int m_Selection;
        int m_FirstShown;
        int m_SelectedLine;
    } const cases[] = {{0, 0, 0},   {10, 0, 10}, {11, 1, 10}, {15, 5, 10},
                       {19, 9, 10}, {20, 9, 11}, {25, 9, 16}, {29, 9, 20}};
    int selection = 0;
    for (Case const& c : cases)
    {
        // The selection count carries over from case to case, so the cases must be listed in
        // rising order.
        while (selection < c.m_Selection)
        {
            m_Browser->SelectNext();
            ++selection;
        }
        ASSERT_EQ(m_Browser->GetSelection(), c.m_Selection);
        std::vector<Line> const lines = ReadLines(*m_Browser);
        for (int k = 0; k < 21; ++k)
        {
            FileBrowser::Entry const& e =
                m_Browser->GetEntries()[static_cast<std::size_t>(c.m_FirstShown + k)];
            Line const& line = lines[static_cast<std::size_t>(k)];
            EXPECT_TRUE(line.m_Shown) << "selection " << c.m_Selection << " line " << k;
            EXPECT_EQ(line.m_Text, e.m_IsFolder ? "[" + e.m_Name + "]" : e.m_Name)
                << "selection " << c.m_Selection << " line " << k;
            EXPECT_TRUE(SameColor(line.m_Color, k == c.m_SelectedLine ? Red : White))
                << "selection " << c.m_Selection << " line " << k;
        }
    }
}

TEST_F(FileBrowserTest, SelectionWrapsAtBothEnds)
{
    Touch("a.ogg");
    Touch("b.ogg");
    m_Browser->SetPath(m_Dir.Path());
    ASSERT_EQ(m_Browser->GetSelection(), 0);
    // Going back from entry 0 wraps to the last entry, b.ogg at index 2.
    m_Browser->SelectPrevious();
    EXPECT_EQ(m_Browser->GetSelected()->m_Name, "b.ogg");
    EXPECT_EQ(SelectedText(), "b.ogg");
    m_Browser->SelectNext();
    EXPECT_EQ(m_Browser->GetSelected()->m_Name, "..");
    EXPECT_EQ(SelectedText(), "[..]");
    // Three steps over three entries come back to "..".
    m_Browser->SelectNext();
    m_Browser->SelectNext();
    m_Browser->SelectNext();
    EXPECT_EQ(m_Browser->GetSelected()->m_Name, "..");
}

TEST_F(FileBrowserTest, FolderWithNothingButItsParentSelectsTheParent)
{
    m_Browser->SetPath(m_Dir.Path());
    // Even an empty folder lists "..", so a selection always exists.
    EXPECT_EQ(Names(), std::vector<std::string>{".."});
    ASSERT_NE(m_Browser->GetSelected(), nullptr);
    EXPECT_EQ(m_Browser->GetSelected()->m_Name, "..");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"[..]"});
}

TEST_F(FileBrowserTest, NamesThatBeginWithADotAreHidden)
{
    for (char const* name : {"._song.ogg", ".ogg", ".hidden.ogg", "...ogg", "song.ogg"})
        Touch(name);
    for (char const* name : {".Trashes", ".Spotlight-V100", "...", "Songs"})
        Folder(name);
    // A song inside a hidden folder never appears, as the browser lists only the folder it shows.
    Touch(".Trashes/inside.ogg");
    m_Browser->SetPath(m_Dir.Path());
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Songs", "song.ogg"}));
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"[..]", "[Songs]", "song.ogg"}));
}

TEST_F(FileBrowserTest, FolderThatCannotBeOpenedLeavesTheWayBack)
{
    Touch("a.ogg");
    Touch("b.ogg");
    Touch("plain");
    Folder("locked");
    Folder("inner");
    struct Case
    {
        std::string m_Path;
        std::string m_Shown;  // the path as the browser keeps it
        std::string m_Parent; // where "[..]" leads
    };
    // The way back from a missing folder directly inside m_Dir leads to the resolved top folder,
    // ending in "/".
    std::string const top = Resolved(m_Dir.Path());
    std::vector<Case> cases = {
        {m_Dir / "missing", m_Dir / "missing/", top},
        {m_Dir / "missing/deeper/", m_Dir / "missing/deeper/", m_Dir / "missing/"},
        // A path below a regular file cannot be resolved either.
        {m_Dir / "plain/below", m_Dir / "plain/below/", Resolved(m_Dir / "plain")},
    };
    // Root passes permission checks, so a mode of 0 would not keep the folder from being read;
    // that case is added only for a normal user.
    if (::geteuid() != 0)
    {
        ::chmod((m_Dir / "locked").c_str(), 0);
        // The locked folder exists, so its path is resolved; the missing paths are kept as given
        // with a "/" added.
        cases.push_back({m_Dir / "locked", Resolved(m_Dir / "locked"), top});
    }
    else
    {
        std::cout
            << "[ note     ] running as root, which reads any folder: the unreadable folder case needs a "
               "normal user\n";
    }
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Path);
        m_Browser->SetPath(m_Dir.Path());
        // Starting each case with entry 1 selected shows that the failed read resets the selection
        // to "..".
        m_Browser->SelectNext();
        LogCapture log;
        m_Browser->SetPath(c.m_Path);
        EXPECT_EQ(m_Browser->GetPath(), c.m_Shown);
        EXPECT_TRUE(log.HasLine("[E] opendir failed on \"" + c.m_Shown + "\"")) << log.Text();
        EXPECT_EQ(Names(), std::vector<std::string>{".."});
        ASSERT_NE(m_Browser->GetSelected(), nullptr);
        EXPECT_EQ(m_Browser->GetSelected()->m_Name, "..");
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{"[..]"});
        // With one entry, both moves wrap straight back to index 0.
        m_Browser->SelectNext();
        m_Browser->SelectPrevious();
        EXPECT_EQ(m_Browser->GetSelection(), 0);
        m_Browser->Update(Fixed(1));
        m_Browser->EnterSelected();
        // ".." leads to the parent of the path as kept: "missing/deeper/" goes to "missing/", not
        // to a resolved path.
        EXPECT_EQ(m_Browser->GetPath(), c.m_Parent);
    }
    // Back up to the top from the deepest missing folder, one step at a time.
    m_Browser->SetPath(m_Dir / "missing/deeper");
    m_Browser->EnterSelected();
    m_Browser->EnterSelected();
    // Two steps: from "missing/deeper/" to "missing/", then to the existing top folder, which is
    // resolved again.
    EXPECT_EQ(m_Browser->GetPath(), top);
    // The unreadable "locked" is still listed as a folder; "plain" has no ".ogg" ending, so it is
    // not listed.
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "inner", "locked", "a.ogg", "b.ogg"}));
    ::chmod((m_Dir / "locked").c_str(), 0755);
}

TEST_F(FileBrowserTest, ReloadReadsTheFolderAgainAndKeepsTheSelectedEntry)
{
    for (char const* name : {"a.ogg", "b.ogg", "m.ogg", "c.ogg", "z.ogg", "k.ogg"})
        Touch(name);
    Folder("b.ogg.d");
    m_Browser->SetPath(m_Dir.Path());
    m_Browser->SelectNext();
    m_Browser->SelectNext();
    m_Browser->SelectNext();
    // The entries are "..", the folder "b.ogg.d", then a, b, c, k, m, z: three steps land on b.ogg
    // at index 3.
    ASSERT_EQ(m_Browser->GetSelected()->m_Name, "b.ogg");
    struct Case
    {
        char const* m_Change;
        std::function<void()> m_Do;
        std::string m_Selected;
    } const cases[] = {
        {"nothing changed", [] {}, "b.ogg"},
        {"entries before it",
         [this]
         {
             Touch("0.ogg");
             Touch("1.ogg");
             Touch("2.ogg");
         },
         "b.ogg"},
        {"an entry before it gone", [this] { fs::remove(m_Dir / "a.ogg"); }, "b.ogg"},
        {"the entry itself gone", [this] { fs::remove(m_Dir / "b.ogg"); }, ".."},
    };
    for (Case const& c : cases)
    {
        // The changes pile up from case to case; Reload must follow b.ogg by name as it moves to
        // index 6 after the three new files, and fall back to ".." once it is deleted.
        c.m_Do();
        m_Browser->Reload();
        ASSERT_NE(m_Browser->GetSelected(), nullptr) << c.m_Change;
        EXPECT_EQ(m_Browser->GetSelected()->m_Name, c.m_Selected) << c.m_Change;
        EXPECT_EQ(SelectedText(), c.m_Selected == ".." ? "[..]" : c.m_Selected) << c.m_Change;
    }
    // A folder that was missing is read once it is there.
    m_Browser->SetPath(m_Dir / "later");
    EXPECT_EQ(Names(), std::vector<std::string>{".."});
    Folder("later");
    Touch("later/song.ogg");
    m_Browser->Reload();
    EXPECT_EQ(m_Browser->GetPath(), Resolved(m_Dir / "later"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "song.ogg"}));
}

TEST_F(FileBrowserTest, EnteringFoldersGoesAnywhereIncludingAboveTheMusicFolder)
{
    fs::create_directories(m_Dir / "Music/Sub");
    WriteText(m_Dir / "Music/Sub/song.ogg", "song");
    WriteText(m_Dir / "Music/top.ogg", "song");
    // Relative paths given below are taken from m_Dir for the rest of this test.
    WorkingDir cwd(m_Dir.Path());

    m_Browser->SetPath("./Music/");
    std::string const music = Resolved(m_Dir / "Music");
    EXPECT_EQ(m_Browser->GetPath(), music);
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Sub", "top.ogg"}));

    // A file is the caller's business.
    m_Browser->SelectPrevious();
    m_Browser->EnterSelected();
    EXPECT_EQ(m_Browser->GetPath(), music);
    EXPECT_EQ(m_Browser->GetPath() + m_Browser->GetSelected()->m_Name, music + "top.ogg");

    // From top.ogg, one step back is the folder Sub.
    m_Browser->SelectPrevious();
    m_Browser->EnterSelected();
    EXPECT_EQ(m_Browser->GetPath(), music + "Sub/");
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "song.ogg"}));
    // Entering a folder selects its ".." again.
    EXPECT_EQ(m_Browser->GetSelection(), 0);

    m_Browser->EnterSelected();
    EXPECT_EQ(m_Browser->GetPath(), music);
    m_Browser->EnterSelected();
    // Nothing keeps the browser inside the first folder: ".." climbs to m_Dir, which holds only
    // Music.
    EXPECT_EQ(m_Browser->GetPath(), Resolved(m_Dir.Path()));
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Music"}));

    // The same string as last time is only laid out again; "./Music/" was
    // given before, but the browser now shows another folder, so it is read.
    m_Browser->SetPath("./Music/");
    EXPECT_EQ(m_Browser->GetPath(), music);
    m_Browser->SelectNext();
    WriteText(m_Dir / "Music/new.ogg", "song");
    // The string equals the one given last, but it differs from the resolved path now shown, so
    // the folder is read again: new.ogg appears and the selection returns to 0.
    m_Browser->SetPath("./Music/");
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "Sub", "new.ogg", "top.ogg"}));
    EXPECT_EQ(m_Browser->GetSelection(), 0);
    m_Browser->SelectNext();
    m_Browser->SetPath(music);
    EXPECT_EQ(m_Browser->GetSelection(), 1) << "the path as shown is not read again";
    // An empty path also leaves the list and the selection as they were.
    m_Browser->SetPath("");
    EXPECT_EQ(m_Browser->GetSelection(), 1);
}

// 4 characters a second and a 0.25 s step: the marquee moves one character per step.
TEST_F(FileBrowserTest, LongNamesAreCutAndTheSelectedOneScrolls)
{
    std::string const forty = std::string(36, 'f') + ".ogg";
    std::string const fortyOne = std::string(37, 'g') + ".ogg";
    std::string const folder = std::string(41, 'h');
    // Forty is the longest name shown whole; the other two are one character over.
    ASSERT_EQ(forty.size(), 40u);
    Touch(forty);
    Touch(fortyOne);
    Folder(folder);
    m_Browser->SetPath(m_Dir.Path());
    ASSERT_EQ(Names(), (std::vector<std::string>{"..", folder, forty, fortyOne}));
    // A longer name keeps its first 40 characters followed by "...", inside the brackets for a
    // folder.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"[..]", "[" + folder.substr(0, 40) + "...]", forty,
                                                      fortyOne.substr(0, 40) + "..."}));

    // Forty characters are shown whole, selected or not.
    m_Browser->SelectNext();
    m_Browser->SelectNext();
    m_Browser->Update(Fixed(0.25f));
    EXPECT_EQ(SelectedText(), forty);
    m_Browser->Update(Fixed(10));
    EXPECT_EQ(SelectedText(), forty);

    // Selects the 41-character song at index 3 first, then wraps round to the folder at index 1.
    for (int which : {3, 1})
    {
        while (m_Browser->GetSelection() != which)
            m_Browser->SelectNext();
        std::string const name = m_Browser->GetSelected()->m_Name;
        bool const isFolder = m_Browser->GetSelected()->m_IsFolder;
        std::string const loop = name + " +++ ";
        // The marquee loops over the name followed by " +++ ": 41 + 5 = 46 characters.
        ASSERT_EQ(loop.size(), 46u);
        // The selection just moved: the marquee starts at the name's beginning.
        m_Browser->Update(Fixed(0));
        for (int step = 0; step <= 2 * 46; ++step)
        {
            // Step s shows 40 characters from offset s % 46 of the loop twice over: step 41 begins
            // with " +++ " and then the name's first 35 characters; the 93 steps cover two full
            // turns.
            std::string const expected = (loop + loop).substr(static_cast<std::size_t>(step % 46), 40);
            EXPECT_EQ(SelectedText(), isFolder ? "[" + expected + "]" : expected) << name << " step " << step;
            m_Browser->Update(Fixed(0.25f));
        }
    }
    // The line of an entry no longer selected is cut again.
    m_Browser->SelectNext();
    EXPECT_EQ(ShownTexts()[1], "[" + folder.substr(0, 40) + "...]");
}

TEST_F(FileBrowserTest, SelectedLinePulsesOncePerSecondAndRestartsOnEveryMove)
{
    Touch("a.ogg");
    Touch("b.ogg");
    m_Browser->SetPath(m_Dir.Path());
    m_Browser->SelectNext();
    float const light[3] = {89.0f / 255.0f, 192.0f / 255.0f, 223.0f / 255.0f};
    // Time (s) and the brightness the light blue is multiplied by.
    struct Case
    {
        float m_Time;
        // The brightness goes 0.8, up to 1.0 at a quarter second, down to 0.6 at three quarters,
        // and repeats each second.
        float m_Pulse;
    } const cases[] = {{0.0f, 0.8f}, {0.25f, 1.0f}, {0.5f, 0.8f}, {0.75f, 0.6f}, {1.0f, 0.8f}, {1.25f, 1.0f}};
    std::vector<Vector4T<float>> colors;
    for (int round = 0; round < 2; ++round)
    {
        Fixed time(0);
        for (Case const& c : cases)
        {
            // Each Update takes the time since the previous case, so the browser's clock reaches
            // exactly c.m_Time.
            m_Browser->Update(Fixed(c.m_Time) - time);
            time = Fixed(c.m_Time);
            Vector4T<float> const color = ReadLines(*m_Browser)[1].m_Color;
            EXPECT_NEAR(color.x, light[0] * c.m_Pulse, 2e-4f) << c.m_Time;
            EXPECT_NEAR(color.y, light[1] * c.m_Pulse, 2e-4f) << c.m_Time;
            EXPECT_NEAR(color.z, light[2] * c.m_Pulse, 2e-4f) << c.m_Time;
            EXPECT_EQ(color.w, 1.0f);
            // The first round records the colours; the second, after the pulse was restarted, must
            // reproduce them bit for bit.
            if (round == 0)
                colors.push_back(color);
            else
                EXPECT_TRUE(SameColor(color, colors[static_cast<std::size_t>(&c - cases)])) << c.m_Time;
            // The other lines stay white.
            EXPECT_TRUE(SameColor(ReadLines(*m_Browser)[0].m_Color, White));
        }
        // One second later the pulse is where it was a second before, bit for bit.
        EXPECT_TRUE(SameColor(colors[1], colors[5]));
        // Moving away and back restarts the pulse: red until the next frame.
        m_Browser->SelectNext();
        // Moving away and back with no Update in between leaves the line red; the next round
        // counts its time from 0 again.
        m_Browser->SelectPrevious();
        EXPECT_TRUE(SameColor(ReadLines(*m_Browser)[1].m_Color, Red));
        EXPECT_TRUE(SameColor(ReadLines(*m_Browser)[2].m_Color, White));
    }
}

TEST_F(FileBrowserTest, NamesTheFontCannotShowKeepTheirLineAndStayPlayable)
{
    // Each character the font lacks becomes one "?": a multibyte sequence gives one mark, each
    // stray invalid byte gives one, and so do control bytes such as tab, line feed and bell.
    std::map<std::string, std::string> const shown = {
        {"Caf\xC3\xA9 \xE2\x80\x94 \xC3\x96l\xC3\xA9.ogg", "Caf? ? ?l?.ogg"},
        {"tab\there.ogg", "tab?here.ogg"},
        {"new\nline.ogg", "new?line.ogg"},
        {"bell\x07.ogg", "bell?.ogg"},
        {"bad\xFF\xFE\xC3.ogg", "bad???.ogg"},
        {"emoji\xF0\x9F\x8E\xB5.ogg", "emoji?.ogg"},
        {"plain.ogg", "plain.ogg"},
    };
    // 45 two-byte characters: 90 bytes, but 49 characters on screen.
    std::string wide;
    for (int i = 0; i < 45; ++i)
        wide += "\xC3\x84";
    // 45 two-byte characters and ".ogg" make 49 characters in 94 bytes; cutting counts characters,
    // so the line is 40 marks and "...".
    wide += ".ogg";
    for (auto const& s : shown)
        Touch(s.first);
    Touch(wide);
    m_Browser->SetPath(m_Dir.Path());
    // ".." and the wide name come on top of the seven names in the map.
    ASSERT_EQ(m_Browser->GetEntries().size(), shown.size() + 2);

    std::vector<Line> const lines = ReadLines(*m_Browser);
    for (std::size_t k = 1; k < m_Browser->GetEntries().size(); ++k)
    {
        std::string const& name = m_Browser->GetEntries()[k].m_Name;
        std::string const expected = name == wide ? std::string(40, '?') + "..." : shown.at(name);
        EXPECT_EQ(lines[k].m_Text, expected);
        EXPECT_TRUE(lines[k].m_Shown);
        EXPECT_EQ(lines[k].m_Position.y, Fixed(-8 * static_cast<int>(k)));
    }

    // Each song is selected, scrolled and opened by its real name.
    for (std::size_t k = 1; k < m_Browser->GetEntries().size(); ++k)
    {
        m_Browser->SelectNext();
        FileBrowser::Entry const* e = m_Browser->GetSelected();
        ASSERT_NE(e, nullptr);
        for (int step = 0; step < 60; ++step)
        {
            m_Browser->Update(Fixed(0.25f));
            std::string const text = SelectedText();
            // Whatever the marquee offset, the shown text stays within 40 printable ASCII bytes.
            EXPECT_LE(text.size(), 40u);
            for (char c : text)
                EXPECT_TRUE(c >= 32 && c <= 126)
                    << "byte " << static_cast<int>(static_cast<unsigned char>(c));
        }
        // The entry's name is the real one on disk, so joining it to the path reads back the
        // file's content.
        EXPECT_EQ(ReadText(m_Browser->GetPath() + e->m_Name), "song") << e->m_Name;
    }
    // The wide name scrolls by characters: 49 characters and " +++ ".
    while (m_Browser->GetSelected()->m_Name != wide)
        m_Browser->SelectNext();
    m_Browser->RefreshList(); // starts the marquee over
    m_Browser->Update(Fixed(2.5f));
    // 2.5 s at 4 characters a second is offset 10 into the 54-character loop (49 + 5): marks 10 to
    // 44, then ".ogg", then the loop's first space.
    EXPECT_EQ(SelectedText(), std::string(35, '?') + ".ogg ");
}

TEST_F(FileBrowserTest, MarqueeStaysInRangeAfterTheClockWraps)
{
    Touch(std::string(50, 'x') + ".ogg");
    m_Browser->SetPath(m_Dir.Path());
    m_Browser->SelectNext();
    // Hours on one name: four times the time no longer fits in 16.16 and turns
    // negative; the marquee keeps showing 40 characters of the name.
    for (int hour = 0; hour < 12; ++hour)
    {
        // Each step adds 3600 s; from the third step on, four times the elapsed 10800 s is past
        // 32767, so most checks run on wrapped values.
        m_Browser->Update(Fixed(3600));
        EXPECT_EQ(SelectedText().size(), 40u) << hour;
    }
}
} // namespace
