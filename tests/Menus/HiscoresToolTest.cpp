// sonavex-hiscores, run as a user runs it (the tests run in the folder that
// holds the programs): the tables of songs whose paths and names hold control
// bytes reach the terminal without them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/Import/ByteWriter.h"
#include "tests/Support/TestSupport.h"

using namespace TestSupport;

namespace
{
struct ToolRun
{
    int m_Status;
    std::string m_Out;
    std::string m_Err;
};

std::string ShellQuoted(std::string const& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolRun RunHiscores(std::vector<std::string> const& songs, std::string const& errorPath)
{
    std::string command = "./sonavex-hiscores";
    for (std::string const& song : songs)
        command += " " + ShellQuoted(song);
    command += " 2>" + ShellQuoted(errorPath);
    ToolRun run{-1, "", ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.m_Out.append(buffer, n);
    int const status = ::pclose(pipe);
    run.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.m_Err = ReadText(errorPath);
    return run;
}

// No byte below 0x20 but the line feeds that end the lines, and no DEL.
bool OnlyLineFeedsAreControls(std::string const& text)
{
    for (char c : text)
    {
        unsigned char const byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F)
            return false;
    }
    return true;
}

TEST(HiscoresTool, ControlBytesInPathsAndNamesAreEscapedAndNamesCutToTwenty)
{
    TempDir folder("sonavex-hiscores-tool");
    std::string const longest = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz<>";
    struct Case
    {
        std::string m_Song; // file name in the folder
        std::string m_Name; // the stored name of the only entry
        std::string m_ShownSong;
        std::string m_ShownName; // as printed: padded to 20 columns
    };
    std::vector<Case> const cases = {
        {"plain.ogg", "AB\nCD", "plain.ogg", "AB\\nCD              "},
        {"tab\there.ogg", "\x1b[2J\x1b[31mRED", "tab\\there.ogg", "\\x1b[2J\\x1b[31mRED  "},
        {"line\nbreak.ogg", longest, "line\\nbreak.ogg", longest.substr(0, 20)},
        {"return\r.mp3", std::string("a\0b\x7f\r", 5), "return\\r.mp3", "a\\x00b\\x7f\\r        "},
        {"bell\x07.flac", "Zed", "bell\\x07.flac", "Zed                 "},
    };
    std::vector<std::string> songs;
    std::string expected;
    for (Case const& c : cases)
    {
        std::string const song = folder / c.m_Song;
        TestFiles::ByteWriter bytes;
        bytes.I32(1).I32(4321).String(c.m_Name);
        ASSERT_TRUE(WriteBytes(song + ".scr", bytes.Bytes()));
        songs.push_back(song);
        expected += folder.Path() + "/" + c.m_ShownSong + "\n";
        expected += "  01. " + c.m_ShownName + " 04321\n";
        for (int rank = 2; rank <= 10; ++rank)
            expected += "  " + std::string(rank < 10 ? "0" : "") + std::to_string(rank) + ". " +
                        std::string(20, '_') + " 00000\n";
    }
    // A song without a table: its warning names it on one line.
    songs.push_back(folder / "no\ntable.ogg");

    ToolRun const run = RunHiscores(songs, folder / "stderr.txt");
    EXPECT_EQ(run.m_Status, 1);
    EXPECT_EQ(run.m_Out, expected);
    EXPECT_TRUE(OnlyLineFeedsAreControls(run.m_Out)) << run.m_Out;
    EXPECT_TRUE(OnlyLineFeedsAreControls(run.m_Err)) << run.m_Err;
    std::vector<std::string> const lines = SplitLines(run.m_Err);
    EXPECT_TRUE(
        HasLine(lines, "[W] \"" + folder.Path() + "/no\\ntable.ogg.scr\" failed to open for reading."))
        << run.m_Err;
    EXPECT_TRUE(HasLine(lines, "[D] \"" + folder.Path() + "/tab\\there.ogg.scr\" 1 hiscore entries."))
        << run.m_Err;
}
} // namespace
