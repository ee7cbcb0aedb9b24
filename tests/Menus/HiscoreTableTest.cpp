#include "Menus/HiscoreTable.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "MenusTestSupport.h"
#include "tests/Import/ByteWriter.h"
#include "tests/Support/FifoWatchdog.h"

using namespace Velmora;
using namespace TestSupport;
using MenusTest::Line;
using MenusTest::ReadLines;
using MenusTest::SameColor;

namespace
{
// A hiscore entry is an int32 score and a string (int32 length, then the
// bytes), as the scene files store their strings.
using Bytes = TestFiles::ByteWriter;

std::vector<int> Scores(HiscoreTable const& table)
{
    std::vector<int> scores;
    for (HiscoreTable::Entry const& e : table.GetEntries())
        scores.push_back(e.m_Score);
    return scores;
}

std::vector<std::string> Names(HiscoreTable const& table)
{
    std::vector<std::string> names;
    for (HiscoreTable::Entry const& e : table.GetEntries())
        names.push_back(e.m_Name);
    return names;
}

std::string const Underscores(20, '_');
std::string const Spaces(20, ' ');

class HiscoreTableTest : public MenusTest::Test
{
protected:
    void SetUp() override
    {
        MenusTest::Test::SetUp();
        m_Table = HiscoreTable::Create();
        m_Table->SetFontShader(MenusTest::MakeFontShader(8, 10));
    }

    // A table file holding `scores` (names "N<score>") beside a song.
    std::string Stored(std::vector<int> const& scores, std::string const& name = "song.ogg.scr")
    {
        Bytes bytes;
        bytes.I32(1);
        for (int score : scores)
            bytes.I32(score).String("N" + std::to_string(score));
        std::string const path = m_Dir / name;
        EXPECT_TRUE(WriteBytes(path, bytes.Bytes()));
        return path;
    }

    // The name text of a row as shown.
    std::string ShownName(int row) const
    {
        return ReadLines(*m_Table)[static_cast<std::size_t>(3 * row + 1)].m_Text;
    }

    TempDir m_Dir{"velmora-hiscore"};
    Ptr<HiscoreTable> m_Table;
};

TEST_F(HiscoreTableTest, NewScoreGoesBelowEveryScoreThatIsNotLower)
{
    std::vector<int> const full = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
    struct Case
    {
        std::vector<int> m_Stored;
        int m_Score;
        int m_Row; // -1: refused
        std::vector<int> m_After;
    } const cases[] = {
        {{500, 300, 300}, 300, 3, {500, 300, 300, 300, 0, 0, 0, 0, 0, 0}},
        {{500, 300, 300}, 301, 1, {500, 301, 300, 300, 0, 0, 0, 0, 0, 0}},
        {{}, 0, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{}, -7, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{}, 1, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {full, 100, -1, full},
        {full, 101, 9, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 101}},
        {full, 1000, 1, {1000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}},
        // A damaged file may hold scores of 0 or less; they never let 0 in.
        {{-5}, 0, -1, {-5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (Case const& c : cases)
    {
        std::string const info = ::testing::PrintToString(c.m_Stored) + " + " + std::to_string(c.m_Score);
        Ptr<HiscoreTable> table = HiscoreTable::Create();
        ASSERT_TRUE(table->Load(Stored(c.m_Stored)));
        EXPECT_EQ(table->AddScore(c.m_Score), c.m_Row >= 0) << info;
        EXPECT_EQ(table->GetEditRow(), c.m_Row) << info;
        EXPECT_EQ(Scores(*table), c.m_After) << info;
        if (c.m_Row < 0)
            continue;
        // The new entry waits for its name; the rest moved down one row.
        std::vector<std::string> const names = Names(*table);
        EXPECT_EQ(names[static_cast<std::size_t>(c.m_Row)], Spaces) << info;
        for (std::size_t k = 0; k < names.size(); ++k)
        {
            if (static_cast<int>(k) != c.m_Row && c.m_After[k] > 0)
            {
                EXPECT_EQ(names[k], "N" + std::to_string(c.m_After[k])) << info << " row " << k;
            }
        }
        EXPECT_EQ(table->GetEditPos(), 0);
    }
}

TEST_F(HiscoreTableTest, NameIsTypedFromTheAlphabetWithACursor)
{
    m_Table->Refresh();
    // Not editing: nothing moves.
    m_Table->NextCharacter();
    m_Table->PreviousCharacter();
    m_Table->NextPosition();
    m_Table->PreviousPosition(true);
    EXPECT_EQ(Names(*m_Table), std::vector<std::string>(10, Underscores));
    EXPECT_EQ(m_Table->GetEditPos(), 0);

    ASSERT_TRUE(m_Table->AddScore(50));
    auto name = [this] { return m_Table->GetEntries()[0].m_Name; };
    struct Step
    {
        char const* m_What;
        void (*m_Do)(HiscoreTable&);
        std::string m_Name;
        int m_Pos;
    } const steps[] = {
        {"after the space comes A", [](HiscoreTable& t) { t.NextCharacter(); }, "A" + Spaces.substr(1), 0},
        {"before A comes the space", [](HiscoreTable& t) { t.PreviousCharacter(); }, Spaces, 0},
        {"before the space comes 9", [](HiscoreTable& t) { t.PreviousCharacter(); }, "9" + Spaces.substr(1),
         0},
        {"after 9 comes the space", [](HiscoreTable& t) { t.NextCharacter(); }, Spaces, 0},
        {"B",
         [](HiscoreTable& t)
         {
             t.NextCharacter();
             t.NextCharacter();
         },
         "B" + Spaces.substr(1), 0},
        {"next position", [](HiscoreTable& t) { t.NextPosition(); }, "B" + Spaces.substr(1), 1},
        {"9", [](HiscoreTable& t) { t.PreviousCharacter(); }, "B9" + Spaces.substr(2), 1},
        {"back without blanking", [](HiscoreTable& t) { t.PreviousPosition(false); }, "B9" + Spaces.substr(2),
         0},
        // The cursor takes up the character it lands on: one on from B is C.
        {"C over B", [](HiscoreTable& t) { t.NextCharacter(); }, "C9" + Spaces.substr(2), 0},
        {"one before 9",
         [](HiscoreTable& t)
         {
             t.NextPosition();
             t.PreviousCharacter();
         },
         "C8" + Spaces.substr(2), 1},
        {"back with blanking", [](HiscoreTable& t) { t.PreviousPosition(true); }, "C" + Spaces.substr(1), 0},
        {"blanking at position 0 stays there", [](HiscoreTable& t) { t.PreviousPosition(true); }, Spaces, 0},
        {"the last position is 19",
         [](HiscoreTable& t)
         {
             for (int i = 0; i < 25; ++i)
                 t.NextPosition();
             t.PreviousCharacter();
         },
         Spaces.substr(1) + "9", 19},
    };
    for (Step const& s : steps)
    {
        s.m_Do(*m_Table);
        EXPECT_EQ(name(), s.m_Name) << s.m_What;
        EXPECT_EQ(m_Table->GetEditPos(), s.m_Pos) << s.m_What;
        // Every step shows the name at once.
        EXPECT_EQ(ShownName(0), s.m_Name) << s.m_What;
    }
}

TEST_F(HiscoreTableTest, ANewNameStartsFromTheLastOneEntered)
{
    struct Case
    {
        char const* m_Start;
        std::string m_Name;  // as the new row holds it
        std::string m_Typed; // after one NextCharacter on its first letter
    } const cases[] = {
        {"", Spaces, "A"},
        {"ANNA", "ANNA" + Spaces.substr(4), "BNNA"},
        {"anna b", "ANNA B" + Spaces.substr(6), "BNNA B"}, // lower case is taken up
        {"X-Y\n", "X Y " + Spaces.substr(4), "Y Y"},       // what the alphabet lacks is blank
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST", "BBCDEFGHIJKLMNOPQRST"}, // cut
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Start);
        Ptr<HiscoreTable> table = HiscoreTable::Create();
        EXPECT_EQ(table->GetTypedName(), "") << "no row is being typed";
        table->SetStartName(c.m_Start);
        ASSERT_TRUE(table->AddScore(10));
        EXPECT_EQ(table->GetEntries()[0].m_Name, c.m_Name);
        table->NextCharacter();
        EXPECT_EQ(table->GetTypedName(), c.m_Typed);
    }
}

TEST_F(HiscoreTableTest, CursorTurnsCharactersOutsideTheAlphabetIntoA)
{
    // A table loaded while a name is typed keeps the edited row; its stored
    // name may be short and hold any byte.
    std::string const path = m_Dir / "song.ogg.scr";
    WriteBytes(path, Bytes().I32(1).I32(70).String("ab#").Bytes());
    ASSERT_TRUE(m_Table->AddScore(10));
    ASSERT_TRUE(m_Table->Load(path));
    EXPECT_EQ(m_Table->GetEditRow(), 0);
    m_Table->Refresh();
    EXPECT_EQ(ShownName(0), "ab#") << "shown as stored, not filled up";
    m_Table->NextPosition();
    EXPECT_EQ(m_Table->GetEntries()[0].m_Name, "aA#" + Spaces.substr(3));
    m_Table->NextPosition();
    m_Table->NextCharacter();
    EXPECT_EQ(m_Table->GetEntries()[0].m_Name, "aAB" + Spaces.substr(3));
    for (int i = 0; i < 30; ++i)
        m_Table->NextPosition();
    m_Table->NextCharacter();
    EXPECT_EQ(m_Table->GetEntries()[0].m_Name, "aAB" + Spaces.substr(3, 16) + "A");

    // Clearing keeps the edited row too, and editing goes on in the default name.
    m_Table->Clear();
    EXPECT_EQ(m_Table->GetEditRow(), 0);
    m_Table->PreviousPosition(false);
    EXPECT_EQ(m_Table->GetEntries()[0].m_Name, Underscores.substr(0, 18) + "A_");
}

TEST_F(HiscoreTableTest, SavedFileHoldsTheScoredEntriesByteForByte)
{
    std::string const path = m_Dir / "song.ogg.scr";
    // Nothing loaded: nowhere to save.
    EXPECT_FALSE(m_Table->Save());

    // A missing file gives the default table, which is saved as the version alone.
    EXPECT_FALSE(m_Table->Load(path));
    EXPECT_TRUE(m_Table->Save());
    EXPECT_EQ(ReadBytes(path), Bytes().I32(1).Bytes());

    // 1 enters the empty table at the top and is stored with its 20 spaces.
    ASSERT_TRUE(m_Table->AddScore(1));
    EXPECT_TRUE(m_Table->Save());
    EXPECT_EQ(ReadBytes(path), Bytes().I32(1).I32(1).String(Spaces).Bytes());

    // Stored names keep their length; the typed one its trailing spaces.
    WriteBytes(path, Bytes()
                         .I32(1)
                         .I32(0x12345678)
                         .String("Zed")
                         .I32(700)
                         .String("MAXIMUM LENGTH NAME!")
                         .I32(5)
                         .String("x")
                         .Bytes());
    ASSERT_TRUE(m_Table->Load(path));
    ASSERT_TRUE(m_Table->AddScore(600));
    EXPECT_EQ(m_Table->GetEditRow(), 2);
    m_Table->NextCharacter();
    m_Table->NextPosition();
    for (int i = 0; i < 3; ++i)
        m_Table->NextCharacter();
    m_Table->NextPosition();
    for (int i = 0; i < 5; ++i)
        m_Table->NextCharacter();
    EXPECT_TRUE(m_Table->Save());
    // clang-format off
    std::vector<unsigned char> const expected = {
        1, 0, 0, 0,                                        // version 1
        0x78, 0x56, 0x34, 0x12, 3, 0, 0, 0, 'Z', 'e', 'd', // 0x12345678, "Zed"
        0xBC, 0x02, 0, 0, 20, 0, 0, 0,                     // 700, 20 bytes
        'M', 'A', 'X', 'I', 'M', 'U', 'M', ' ', 'L', 'E', 'N', 'G', 'T', 'H', ' ', 'N', 'A', 'M', 'E', '!',
        0x58, 0x02, 0, 0, 20, 0, 0, 0,                     // 600, 20 bytes: the typed name
        'A', 'C', 'E', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        5, 0, 0, 0, 1, 0, 0, 0, 'x'};                      // 5, "x"
    // clang-format on
    EXPECT_EQ(ReadBytes(path), expected);
    // Written aside and renamed: nothing else is left in the folder.
    EXPECT_EQ(m_Dir.List(), std::vector<std::string>{"song.ogg.scr"});

    // Read back, it is the same table.
    std::vector<std::string> const names = Names(*m_Table);
    Ptr<HiscoreTable> again = HiscoreTable::Create();
    ASSERT_TRUE(again->Load(path));
    EXPECT_EQ(Names(*again), names);
    EXPECT_EQ(Scores(*again), Scores(*m_Table));
    EXPECT_EQ(again->GetEditRow(), -1);
}

TEST_F(HiscoreTableTest, ShortDamagedOrForeignFilesGiveWhatCameBeforeTheDamage)
{
    std::string const path = m_Dir / "song.ogg.scr";
    std::string const q = "\"" + path + "\"";
    std::string const twenty = "ABCDEFGHIJKLMNOPQRST";
    std::string const longest(64, 'L');
    struct Case
    {
        char const* m_What;
        std::vector<unsigned char> m_Bytes;
        bool m_Result;             // false: a foreign file, the default table
        bool m_Damaged;            // the reading stopped inside an entry
        std::vector<int> m_Scores; // the scores read, in stored order
    };
    Bytes two;
    two.I32(1).I32(900).String(twenty).I32(800).String(twenty);
    auto plus = [&two](Bytes const& tail)
    {
        std::vector<unsigned char> bytes = two.Bytes();
        bytes.insert(bytes.end(), tail.Bytes().begin(), tail.Bytes().end());
        return bytes;
    };
    Bytes eleven;
    eleven.I32(1);
    for (int i = 11; i >= 1; --i)
        eleven.I32(i * 10).String("E");
    Bytes const twentyBytes = Bytes().Raw(twenty.data(), twenty.size());
    std::vector<Case> const cases = {
        {"empty", {}, false, false, {}},
        {"short version", {1, 0, 0}, false, false, {}},
        {"version 2", Bytes().I32(2).I32(900).String(twenty).Bytes(), false, false, {}},
        {"version 2^31-1", Bytes().I32(0x7FFFFFFF).Bytes(), false, false, {}},
        {"version 1 alone", Bytes().I32(1).Bytes(), true, false, {}},
        {"version 0", Bytes().I32(0).I32(5).String("old").Bytes(), true, false, {5}},
        {"version -1", Bytes().I32(-1).I32(5).String("x").Bytes(), true, false, {5}},
        {"two entries", two.Bytes(), true, false, {900, 800}},
        {"cut in a score", plus(Bytes().Raw("\x01\x02", 2)), true, true, {900, 800}},
        {"cut in a length", plus(Bytes().I32(700).Raw("\x14", 1)), true, true, {900, 800}},
        {"cut in a name", plus(Bytes().I32(700).I32(20).Raw("ABCDEFGHIJ", 10)), true, true, {900, 800}},
        {"length 0", plus(Bytes().I32(700).I32(0).I32(600).String("Y")), true, true, {900, 800}},
        {"negative length", plus(Bytes().I32(700).I32(-20).Append(twentyBytes)), true, true, {900, 800}},
        {"huge length", plus(Bytes().I32(700).I32(0x7FFFFFFF).Append(twentyBytes)), true, true, {900, 800}},
        {"length beyond the file",
         plus(Bytes().I32(700).I32(30).Append(twentyBytes)),
         true,
         true,
         {900, 800}},
        {"longest name", plus(Bytes().I32(700).String(longest)), true, false, {900, 800, 700}},
        {"name above the bound",
         plus(Bytes().I32(700).String(longest + "L").I32(600).String("Y")),
         true,
         true,
         {900, 800}},
        {"eleven entries", eleven.Bytes(), true, false, {110, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
        {"unsorted and odd scores",
         Bytes().I32(1).I32(5).String("a").I32(-3).String("b").I32(0).String("c").I32(9).String("d").Bytes(),
         true,
         false,
         {5, -3, 0, 9}},
    };
    for (Case const& c : cases)
    {
        ASSERT_TRUE(WriteBytes(path, c.m_Bytes));
        // Something else in the table before: a load starts from the default.
        m_Table->AddScore(12345);
        LogCapture log;
        EXPECT_EQ(m_Table->Load(path), c.m_Result) << c.m_What;
        std::string const count = std::to_string(c.m_Scores.size());
        std::string const line = c.m_Result ? "[D] " + q + " " + count + " hiscore entries."
                                            : "[W] " + q + " failed to read version.";
        EXPECT_TRUE(log.HasLine(line)) << c.m_What << "\n" << log.Text();
        EXPECT_EQ(log.HasLine("[W] " + q + " is damaged after " + count + " hiscore entries."), c.m_Damaged)
            << c.m_What << "\n"
            << log.Text();
        EXPECT_EQ(m_Table->GetFilePath(), path);
        std::vector<int> scores = c.m_Scores;
        scores.resize(10, 0);
        EXPECT_EQ(Scores(*m_Table), scores) << c.m_What;
        // The entries not read are the default ones.
        for (std::size_t k = c.m_Scores.size(); k < 10; ++k)
            EXPECT_EQ(m_Table->GetEntries()[k].m_Name, Underscores) << c.m_What << " row " << k;
    }
    // The names come through as stored.
    ASSERT_TRUE(WriteBytes(path, plus(Bytes().I32(700).String(longest))));
    ASSERT_TRUE(m_Table->Load(path));
    EXPECT_EQ(Names(*m_Table)[0], twenty);
    EXPECT_EQ(Names(*m_Table)[2], longest);

    // Neither a missing file nor a folder is a table; a folder is not even
    // opened.
    for (std::string const& other : {m_Dir / "missing.scr", m_Dir.Path()})
    {
        LogCapture log;
        EXPECT_FALSE(m_Table->Load(other));
        EXPECT_TRUE(log.HasLine("[W] \"" + other + "\" failed to open for reading.")) << log.Text();
        EXPECT_EQ(log.HasLine("[E] \"" + other + "\" is not a regular file."), other == m_Dir.Path())
            << log.Text();
        EXPECT_EQ(Names(*m_Table), std::vector<std::string>(10, Underscores));
        EXPECT_EQ(Scores(*m_Table), std::vector<int>(10, 0));
    }
}

TEST_F(HiscoreTableTest, AFifoOrAFolderIsRefusedWithoutWaiting)
{
    for (bool folder : {false, true})
    {
        std::string const path = m_Dir / (folder ? "folder.ogg.scr" : "fifo.ogg.scr");
        ASSERT_TRUE(folder ? fs::create_directory(path) : MakeFifo(path));
        FifoWatchdog watchdog({path});
        LogCapture log;
        EXPECT_FALSE(m_Table->Load(path)) << path;
        EXPECT_FALSE(watchdog.Stop()) << "waited on the FIFO";
        EXPECT_TRUE(log.HasLine("[E] \"" + path + "\" is not a regular file.")) << log.Text();
        // An empty table, as for a missing file.
        EXPECT_EQ(m_Table->GetEntries().size(), 10u);
        EXPECT_EQ(m_Table->GetEntries()[0].m_Score, 0);
    }
}

TEST_F(HiscoreTableTest, RowsShowRankNameAndScore)
{
    std::string const path = m_Dir / "song.ogg.scr";
    WriteBytes(path, Bytes().I32(1).I32(123456).String("Zed").I32(123).String("ACE").Bytes());
    ASSERT_TRUE(m_Table->Load(path));
    m_Table->Refresh();
    std::vector<Line> lines = ReadLines(*m_Table);
    ASSERT_EQ(lines.size(), 30u);
    for (int k = 0; k < 10; ++k)
    {
        std::size_t const row = static_cast<std::size_t>(3 * k);
        char rank[8];
        std::snprintf(rank, sizeof(rank), "%02d.", k + 1);
        // Score at 15 cells, name at 0, rank 4 cells to the left; one line per row.
        EXPECT_EQ(lines[row + 0].m_Position, Vector3T<Fixed>(Fixed(120), Fixed(-10 * k), Fixed(0)));
        EXPECT_EQ(lines[row + 1].m_Position, Vector3T<Fixed>(Fixed(0), Fixed(-10 * k), Fixed(0)));
        EXPECT_EQ(lines[row + 2].m_Position, Vector3T<Fixed>(Fixed(-32), Fixed(-10 * k), Fixed(0)));
        EXPECT_EQ(lines[row + 2].m_Text, rank);
        EXPECT_EQ(lines[row + 0].m_Text, k == 0 ? "123456" : k == 1 ? "00123" : "00000");
        EXPECT_EQ(lines[row + 1].m_Text, k == 0 ? "Zed" : k == 1 ? "ACE" : Underscores);
        EXPECT_TRUE(lines[row].m_Shown);
    }
    // The rows are built once and then only refilled.
    m_Table->Clear();
    m_Table->Refresh();
    std::vector<Line> const again = ReadLines(*m_Table);
    ASSERT_EQ(again.size(), 30u);
    EXPECT_EQ(again[0].m_Geometry, lines[0].m_Geometry);
    EXPECT_EQ(again[0].m_Text, "00000");
}

// Another program's table may hold names of up to 64 bytes: the rows show the
// first 20 characters, as many as the game writes, so that no name runs over
// the score column; the table keeps and saves the names whole.
TEST_F(HiscoreTableTest, LongerForeignNamesShowTheirFirstTwentyCharacters)
{
    std::string const longest = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz<>";
    ASSERT_EQ(longest.size(), 64u);
    struct Case
    {
        std::string m_Stored;
        std::string m_Shown;
    };
    std::vector<Case> const cases = {
        {longest, longest.substr(0, 20)},
        {longest.substr(0, 21), longest.substr(0, 20)},
        {longest.substr(0, 20), longest.substr(0, 20)},
        {longest.substr(0, 19), longest.substr(0, 19)},
        {"Q", "Q"},
    };
    Bytes bytes;
    bytes.I32(1);
    int score = 900;
    for (Case const& c : cases)
        bytes.I32(score--).String(c.m_Stored);
    std::string const path = m_Dir / "song.ogg.scr";
    ASSERT_TRUE(WriteBytes(path, bytes.Bytes()));
    ASSERT_TRUE(m_Table->Load(path));
    m_Table->Refresh();
    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        EXPECT_EQ(ShownName(static_cast<int>(k)), cases[k].m_Shown) << "row " << k;
        EXPECT_EQ(m_Table->GetEntries()[k].m_Name, cases[k].m_Stored) << "row " << k;
    }

    // Also while a name is typed: the rows below the new one still show 20.
    ASSERT_TRUE(m_Table->AddScore(1000));
    m_Table->Refresh();
    m_Table->Update(Fixed(0.5f));
    for (std::size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(ShownName(static_cast<int>(k) + 1), cases[k].m_Shown) << "row " << k + 1;
    EXPECT_EQ(ShownName(0), Spaces);

    // The file keeps its names as they were stored.
    ASSERT_TRUE(m_Table->Save());
    Bytes saved;
    saved.I32(1).I32(1000).String(Spaces);
    score = 900;
    for (Case const& c : cases)
        saved.I32(score--).String(c.m_Stored);
    EXPECT_EQ(ReadBytes(path), saved.Bytes());
}

TEST_F(HiscoreTableTest, EditedRowPulsesAndTheCursorBlinksOnceASecond)
{
    // Not editing: no animation and no rows.
    m_Table->Update(Fixed(1));
    EXPECT_TRUE(ReadLines(*m_Table).empty());

    ASSERT_TRUE(m_Table->Load(Stored({500, 300})));
    ASSERT_TRUE(m_Table->AddScore(400));
    m_Table->NextPosition();
    m_Table->NextPosition();
    m_Table->NextCharacter(); // "  A" with the cursor on the A
    std::string const typed = "  A" + Spaces.substr(3);
    std::string const cursor = "  _" + Spaces.substr(3);
    float const light[3] = {89.0f / 255.0f, 192.0f / 255.0f, 223.0f / 255.0f};
    struct Case
    {
        float m_Time;
        bool m_Cursor;
        float m_Pulse;
    } const cases[] = {{0.0f, true, 0.8f},   {0.125f, true, 0.8f + 0.2f * 0.70711f},  {0.25f, false, 1.0f},
                       {0.75f, false, 0.6f}, {0.875f, false, 0.8f - 0.2f * 0.70711f}, {1.0f, true, 0.8f},
                       {1.25f, false, 1.0f}, {2.125f, true, 0.8f + 0.2f * 0.70711f}};
    Fixed time(0);
    for (Case const& c : cases)
    {
        m_Table->Update(Fixed(c.m_Time) - time);
        time = Fixed(c.m_Time);
        std::vector<Line> const lines = ReadLines(*m_Table);
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(lines[4].m_Text, c.m_Cursor ? cursor : typed) << c.m_Time;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            Vector4T<float> const color = lines[i].m_Color;
            if (i / 3 != 1)
            {
                EXPECT_TRUE(SameColor(color, Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f)))
                    << c.m_Time << " " << i;
                continue;
            }
            EXPECT_NEAR(color.x, light[0] * c.m_Pulse, 5e-4f) << c.m_Time;
            EXPECT_NEAR(color.y, light[1] * c.m_Pulse, 5e-4f) << c.m_Time;
            EXPECT_NEAR(color.z, light[2] * c.m_Pulse, 5e-4f) << c.m_Time;
            EXPECT_EQ(color.w, 1.0f);
        }
    }
    // The cursor never stays in the table's data.
    EXPECT_EQ(m_Table->GetEntries()[1].m_Name, typed);
}

// ---- saving without losing the old table ----------------------------------

// The bytes of the old table, a table with a new score to save over it, and a
// check that nothing but the old file is left.
class HiscoreSaveTest : public HiscoreTableTest
{
protected:
    void SetUp() override
    {
        HiscoreTableTest::SetUp();
        m_Old = Bytes().I32(1).I32(900).String("OLD ONE").I32(800).String("OLD TWO").Bytes();
    }

    // Writes the old table into `folder` and loads it with a new top score.
    std::string Prepare(std::string const& folder)
    {
        std::string const path = folder + "/song.ogg.scr";
        EXPECT_TRUE(WriteBytes(path, m_Old));
        EXPECT_TRUE(m_Table->Load(path));
        EXPECT_TRUE(m_Table->AddScore(1000));
        return path;
    }

    std::vector<unsigned char> m_Old;
};

TEST_F(HiscoreSaveTest, SaveThatCannotCreateItsFileChangesNothing)
{
    // A table path below a regular file: no file can be made there.
    WriteText(m_Dir / "plain", "x");
    std::string const below = m_Dir / "plain/song.ogg.scr";
    m_Table->Load(below);
    ASSERT_TRUE(m_Table->AddScore(10));
    LogCapture log;
    EXPECT_FALSE(m_Table->Save());
    EXPECT_TRUE(log.HasLine("[E] \"" + below + "\" failed top open for writing.")) << log.Text();
    EXPECT_EQ(m_Dir.List(), std::vector<std::string>{"plain"});

    if (::geteuid() == 0)
    {
        std::cout << "[ note     ] running as root, which writes into a read-only folder: that case needs a "
                     "normal user\n";
        return;
    }
    fs::create_directory(m_Dir / "locked");
    std::string const path = Prepare(m_Dir / "locked");
    ::chmod((m_Dir / "locked").c_str(), 0555);
    log.Clear();
    EXPECT_FALSE(m_Table->Save());
    ::chmod((m_Dir / "locked").c_str(), 0755);
    EXPECT_TRUE(log.HasLine("[E] \"" + path + "\" failed top open for writing.")) << log.Text();
    EXPECT_EQ(ReadBytes(path), m_Old);
    EXPECT_EQ(fs::directory_iterator(m_Dir / "locked")->path().filename(), "song.ogg.scr");
}

// Runs `save` in a child process (a file size limit or a mount must not touch
// the test program) and returns its exit code: 0 when Save gave false.
template<class F>
int RunInChild(F&& save)
{
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid == 0)
    {
        int const code = save();
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(HiscoreSaveTest, SaveThatCannotWriteKeepsTheOldTableByteForByte)
{
    std::string const path = Prepare(m_Dir.Path());
    // Files may not grow beyond 32 bytes: the new table (three entries, 62
    // bytes) does not fit, the old one stays.
    int const code = RunInChild(
        [this]
        {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {32, 32};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            return m_Table->Save() ? 1 : 0;
        });
    EXPECT_EQ(code, 0) << "1: the save reported success";
    EXPECT_EQ(ReadBytes(path), m_Old);
    EXPECT_EQ(m_Dir.List(), std::vector<std::string>{"song.ogg.scr"});

    // Without the limit the same table is saved.
    EXPECT_TRUE(m_Table->Save());
    EXPECT_EQ(ReadBytes(path).size(), 4u + 3u * 8u + 7u + 7u + 20u);
}

TEST_F(HiscoreSaveTest, SaveOnAFullCardKeepsTheOldTableByteForByte)
{
    std::string const card = m_Dir / "card";
    fs::create_directory(card);
    LogCapture log;
    // A 64 KiB memory file system in a mount namespace of the child's own,
    // filled up after the old table was written.
    int const code = RunInChild(
        [&]
        {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", card.c_str(), "tmpfs", 0, "size=64k") != 0)
                return 77;
            std::string const path = Prepare(card);
            FILE* filler = std::fopen((card + "/filler").c_str(), "wb");
            std::vector<char> block(4096, 'f');
            while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
                   std::fflush(filler) == 0)
            {
            }
            while (filler && std::fputc('f', filler) != EOF && std::fflush(filler) == 0)
            {
            }
            if (filler)
                std::fclose(filler);
            if (m_Table->Save())
                return 1;
            if (ReadBytes(path) != m_Old)
                return 3;
            std::vector<std::string> names;
            for (auto const& entry : fs::directory_iterator(card))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names == std::vector<std::string>{"filler", "song.ogg.scr"} ? 0 : 4;
        });
    if (code == 77)
        GTEST_SKIP()
            << "no small file system can be mounted here (needs root with CAP_SYS_ADMIN); the full card "
               "is not tried";
    EXPECT_EQ(code, 0) << "1: the save reported success, 3: the old table changed, 4: a file was left behind";
    EXPECT_TRUE(log.HasLine("[E] \"" + card + "/song.ogg.scr\" failed top open for writing.")) << log.Text();
}
} // namespace
