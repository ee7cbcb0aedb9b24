/*
 * Tests for DurableFile, which replaces a file's whole content through a temporary file and a
 * rename. Each test builds files in a TempDir and checks the result of Write through ReadText and
 * dir.List. The checks cover the exact bytes, no leftover temporary, the old file kept after a
 * failure, stale temporaries of ended processes cleared, long names, permission bits and symbolic
 * links. Two tests fork: one to get the id of a process that has ended, and one to write under a
 * file size limit without limiting the test process itself.
 */
#include "Storage/DurableFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/Support/TestSupport.h"

using namespace TestSupport;

namespace
{
// The id of a process that has ended and been reaped.
pid_t EndedProcess()
{
    // The child exits at once and waitpid reaps it, so the returned id belongs to no running
    // process unless the id is handed out again; this is what makes a temporary that carries it
    // stale.
    pid_t const pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::vector<unsigned char> Data(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(DurableFile, WritesTheWholeContentAndNothingElse)
{
    TempDir dir("velmora-durable");
    std::string const path = dir / "song.ogg.scr";
    struct Case
    {
        char const* m_What;
        std::string m_Content;
    } const cases[] = {
        {"new file", "first table"}, {"longer", "a longer second table"}, {"shorter", "3rd"}, {"empty", ""}};
    // The cases run in order on the same path, so every case after the first replaces an existing
    // file whose content grows, then shrinks, then becomes empty; a write that truncated nothing
    // would leave the tail of the longer content behind.
    for (Case const& c : cases)
    {
        std::vector<unsigned char> const data = Data(c.m_Content);
        EXPECT_EQ(DurableFile::Write(path, data.data(), data.size()), DurableFile::Written) << c.m_What;
        EXPECT_EQ(ReadText(path), c.m_Content) << c.m_What;
        // After every write the folder holds only the target, so a successful Write leaves no
        // temporary file.
        EXPECT_EQ(dir.List(), std::vector<std::string>{"song.ogg.scr"}) << c.m_What;
    }

    // A bare name goes into the working folder.
    WorkingDir cwd(dir.Path());
    EXPECT_EQ(DurableFile::Write("bare", "x", 1), DurableFile::Written);
    EXPECT_EQ(ReadText(dir / "bare"), "x");
    // GetFolder returns "." for a name with no slash, "/" for a file in the root, and otherwise
    // everything before the last slash.
    EXPECT_EQ(DurableFile::GetFolder("bare"), ".");
    EXPECT_EQ(DurableFile::GetFolder("/top"), "/");
    EXPECT_EQ(DurableFile::GetFolder("a/b/c.scr"), "a/b");
}

TEST(DurableFile, FailureLeavesTheOldFileAndNoTemporary)
{
    TempDir dir("velmora-durable");
    std::string const path = dir / "song.ogg.trk";
    ASSERT_TRUE(WriteText(path, "old"));
    ASSERT_TRUE(WriteText(dir / "plain", "x"));
    // A regular file named plain stands where a folder is needed, so the temporary cannot be
    // created and Write reports CannotCreate.
    EXPECT_EQ(DurableFile::Write(dir / "plain/below", "new", 3), DurableFile::CannotCreate);

    // Files may not grow beyond 8 bytes in the child: the temporary file
    // cannot be written whole.
    std::string const big(100, 'n');
    // Flushing before the fork stops buffered test output from being written twice, once by each
    // process; the child leaves through _exit, so it flushes nothing.
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid == 0)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        // Because SIGXFSZ is ignored, a write past RLIMIT_FSIZE fails with an error instead of
        // killing the child, so Write can report CannotWrite for the 100 bytes; the child's exit
        // code carries that result back.
        rlimit limit = {8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(DurableFile::Write(path, big.data(), big.size()) == DurableFile::CannotWrite ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail as it should";
    EXPECT_EQ(ReadText(path), "old");
    // Only plain and the untouched old file remain, so the failed write removed its partial
    // temporary.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"plain", "song.ogg.trk"}));
}

TEST(DurableFile, TemporariesOfEndedProcessesGoWithTheNextWrite)
{
    TempDir dir("velmora-durable");
    std::string const path = dir / "a.ogg.scr";
    std::string const ended = std::to_string(EndedProcess());
    std::string const self = std::to_string(::getpid());
    // The parent is still running, so a temporary named with its id belongs to a live writer and
    // must stay.
    std::string const parent = std::to_string(::getppid());
    // Left by processes killed while writing this file: removed.
    std::vector<std::string> const stale = {"a.ogg.scr." + ended + ".tmp", "a.ogg.scr.2147483647.tmp",
                                            ".durable." + ended + ".0.tmp", ".durable." + ended + ".17.tmp"};
    // A running writer's, and names this file's writes never make: kept.
    std::vector<std::string> const kept = {"a.ogg.scr." + parent + ".tmp",
                                           "a.ogg.scr.1.tmp",
                                           "a.ogg.scr.12ab.tmp",
                                           "a.ogg.scr..tmp",
                                           "a.ogg.scr.0.tmp",
                                           "a.ogg.scr.-5.tmp",
                                           "a.ogg.scr.99999999999.tmp",
                                           "a.ogg.scr.2147483648.tmp",
                                           "a.ogg.scr." + ended + ".tmp.old",
                                           "b.ogg.scr." + ended + ".tmp",
                                           "xa.ogg.scr." + ended + ".tmp",
                                           "a.ogg.trk." + ended + ".tmp",
                                           ".durable." + parent + ".0.tmp",
                                           ".durable." + self + ".5.tmp",
                                           ".durable." + ended + ".tmp",
                                           ".durable." + ended + ".1x.tmp",
                                           ".durable.." + ended + ".tmp"};
    // The stale names use both temporary forms: the target name plus id plus .tmp, and .durable.
    // plus id plus counter plus .tmp. An id of 2147483647 still counts as stale, while 2147483648,
    // 99999999999, 0, 1, negative or non-digit ids, other targets' names and this process's own
    // .durable. names are kept.
    for (std::string const& name : stale)
        ASSERT_TRUE(WriteText(dir / name, "torn"));
    for (std::string const& name : kept)
        ASSERT_TRUE(WriteText(dir / name, "other"));
    // A name of the old form with this very process's id was left by an
    // earlier process: this one never makes such names.
    ASSERT_TRUE(WriteText(dir / ("a.ogg.scr." + self + ".tmp"), "mine"));

    // One Write removes every stale name, and also the target-form name with this process's own
    // id, which is left out of expected; every kept name survives.
    EXPECT_EQ(DurableFile::Write(path, "table", 5), DurableFile::Written);
    std::vector<std::string> expected = kept;
    expected.push_back("a.ogg.scr");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);
    EXPECT_EQ(ReadText(path), "table");

    // Once gone they are not looked for again.
    ASSERT_TRUE(WriteText(dir / stale[0], "torn"));
    // RemoveStaleTemporaries returns how many names it removed: 1 for the recreated name, 0 once
    // that name is gone, and 0 for a folder that does not exist.
    EXPECT_EQ(DurableFile::RemoveStaleTemporaries(path), 1);
    EXPECT_EQ(DurableFile::RemoveStaleTemporaries(path), 0);
    EXPECT_EQ(DurableFile::RemoveStaleTemporaries(dir / "missing/a.ogg.scr"), 0);
}
TEST(DurableFile, NamesUpToTheSystemsLimitAreWritten)
{
    TempDir dir("velmora-durable");
    // Lengths reach 255, the usual name limit on Linux file systems, where the target's name
    // leaves no room for an id suffix; each write must still succeed and leave only the target.
    for (std::size_t length : {240u, 242u, 245u, 248u, 251u, 255u})
    {
        // Subtracting 8, the length of ".ogg.scr", gives the name exactly length characters, e.g.
        // 247 n's plus the suffix for 255.
        std::string const name = std::string(length - 8, 'n') + ".ogg.scr";
        std::string const path = dir / name;
        std::string const content = "table of " + std::to_string(length);
        EXPECT_EQ(DurableFile::Write(path, content.data(), content.size()), DurableFile::Written) << length;
        EXPECT_EQ(ReadText(path), content) << length;
        EXPECT_EQ(dir.List(), std::vector<std::string>{name}) << length;
        ::unlink(path.c_str());
    }
}

TEST(DurableFile, AReplacedFileKeepsItsPermissionBits)
{
    TempDir dir("velmora-durable");
    std::string const path = dir / "song.ogg.trk";
    // Even 0444, which forbids writing to the file itself, must be replaced and keep its bits, so
    // the new file has to take on the old file's mode.
    for (mode_t mode : {0600, 0640, 0604, 0444, 0755})
    {
        ASSERT_TRUE(WriteText(path, "old"));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(DurableFile::Write(path, "new", 3), DurableFile::Written) << std::oct << mode;
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(ReadText(path), "new");
    }
    // A new file has the permissions any new file gets.
    mode_t const mask = ::umask(022);
    ::unlink(path.c_str());
    EXPECT_EQ(DurableFile::Write(path, "new", 3), DurableFile::Written);
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ::umask(mask);
}

TEST(DurableFile, ALinkIsWrittenThroughAndStaysALink)
{
    TempDir dir("velmora-durable");
    ASSERT_TRUE(fs::create_directory(dir / "store"));
    ASSERT_TRUE(WriteText(dir / "store/real.scr", "old"));
    struct Case
    {
        char const* m_Link;
        std::string m_PointsTo;
        std::string m_Target; // the file that gets the bytes
    } const cases[] = {
        {"relative.scr", "store/real.scr", dir / "store/real.scr"},
        {"absolute.trk", dir / "store/real.scr", dir / "store/real.scr"},
        {"chain.scr", "relative.scr", dir / "store/real.scr"},
        {"dangling.trk", "store/new.trk", dir / "store/new.trk"},
    };
    // Write follows each link, including one that points to another link or to a target that does
    // not exist yet. It puts the bytes in the final file and leaves the link and its text
    // unchanged.
    for (Case const& c : cases)
    {
        std::string const link = dir / c.m_Link;
        fs::create_symlink(c.m_PointsTo, link);
        std::string const content = std::string("through ") + c.m_Link;
        EXPECT_EQ(DurableFile::Write(link, content.data(), content.size()), DurableFile::Written) << c.m_Link;
        EXPECT_TRUE(fs::is_symlink(link)) << c.m_Link;
        EXPECT_EQ(fs::read_symlink(link).string(), c.m_PointsTo) << c.m_Link;
        EXPECT_EQ(ReadText(c.m_Target), content) << c.m_Link;
        EXPECT_EQ(ReadText(link), content) << c.m_Link;
    }
    // Only the links and store remain at the top level, so no temporary is left beside a link.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"absolute.trk", "chain.scr", "dangling.trk",
                                                    "relative.scr", "store"}));
}
} // namespace
