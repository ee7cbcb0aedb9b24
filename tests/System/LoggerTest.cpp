/*
 * Checks the process-wide logger. Init opens a file or the console and writes a 49-byte banner
 * once; later Inits keep the same instance, and Exit closes it and may be repeated. The fixture's
 * Logged helper runs one write through a fresh logger on the test's file and strips the banner, so
 * most tests compare only what a case logged. The tests also pin the printed forms of numbers and
 * time, the escaping of control bytes, and what happens when the target cannot be opened.
 */
#include "Velmora/System/Logger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "tests/Support/TestBasics.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// The banner is "---- START  (BUILD: " at 20 bytes, the build date at 11, " / " at 3, the time at
// 8, ") ----" at 6 and the line end at 1, which makes the 49 bytes the tests skip.
const char* kBannerPattern =
    "---- START  \\(BUILD: [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} / [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\) ----\n";

class LoggerTest : public ::testing::Test
{
protected:
    // A file name, not a temporary folder: the death test's child would leave
    // a folder behind.
    void SetUp() override
    {
        // The process id keeps two test programs running at once on separate files.
        m_Path = ::testing::TempDir() + "velmora_logger_test_" + std::to_string(getpid()) + ".log";
        // A file left from an earlier run is removed, so the first Init finds nothing there.
        std::remove(m_Path.c_str());
    }
    void TearDown() override
    {
        // The logger is closed before its file is removed, also when an assertion ended the test
        // with it still open.
        Logger::Exit();
        std::remove(m_Path.c_str());
    }
    // Logs through a fresh logger on the file and returns what followed the banner.
    std::string Logged(std::function<void(Logger&)> const& write)
    {
        Logger::Init(m_Path.c_str());
        write(*Logger::Instance());
        Logger::Exit();
        std::string text = ReadText(m_Path);
        // A file shorter than the banner fails here and is returned whole, so the failure shows
        // what was written.
        EXPECT_GE(text.size(), 49u);
        return text.size() >= 49 ? text.substr(49) : text;
    }

    std::string m_Path;
};

TEST_F(LoggerTest, BannerIsWrittenOnceAs49Bytes)
{
    EXPECT_EQ(Logger::Instance(), nullptr);
    Logger::Init(m_Path.c_str());
    Logger* first = Logger::Instance();
    ASSERT_NE(first, nullptr);
    // A second Init keeps the first logger and writes no second banner; the size check below
    // expects 49 banner bytes plus the 15 of "[I] Test::Line\n".
    Logger::Init(m_Path.c_str());
    EXPECT_EQ(Logger::Instance(), first);
    Logger::Instance()->p("[I] ").p("Test::Line").pLF();
    Logger::Exit();
    EXPECT_EQ(Logger::Instance(), nullptr);
    Logger::Exit();
    EXPECT_EQ(Logger::Instance(), nullptr);

    std::string text = ReadText(m_Path);
    ASSERT_EQ(text.size(), 49u + 15u);
    EXPECT_TRUE(std::regex_match(text.substr(0, 49), std::regex(kBannerPattern))) << text;
    EXPECT_EQ(text.substr(49), "[I] Test::Line\n");
}

TEST_F(LoggerTest, FileTargetIsTruncated)
{
    // The old text is longer than the banner and the line together, so any of it left behind would
    // show after "new\n".
    ASSERT_TRUE(WriteText(m_Path, "old contents that must go away, longer than the banner and the line\n"));
    EXPECT_EQ(Logged([](Logger& log) { log.p("new").pLF(); }), "new\n");
}

// The standard error stream stays open after the log ends: what comes later
// (a library's last words, a sanitizer's report at exit) must still be seen.
TEST_F(LoggerTest, ConsoleTargetWritesBannerOnceToStandardErrorAndLeavesItOpen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string expected = std::string("^") + kBannerPattern + "\\[W\\] on the console\nafter the log\n$";
    // The child logs under two Inits and two Exits, then writes to descriptor 2 itself. The
    // anchored pattern demands exactly one banner, the logged line and that last text. std::_Exit
    // ends without flushing stdio or running exit handlers, so nothing else reaches the matched
    // output.
    EXPECT_EXIT(
        {
            Logger::Init(">console");
            Logger::Init(">console");
            Logger::Instance()->p("[W] ").p("on the console").pLF();
            Logger::Exit();
            Logger::Exit();
            static char const after[] = "after the log\n";
            if (write(2, after, sizeof(after) - 1) != static_cast<ssize_t>(sizeof(after) - 1))
                std::_Exit(1);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), expected);
}

TEST_F(LoggerTest, NumberFormats)
{
    struct Case
    {
        const char* m_Name;
        std::function<void(Logger&)> m_Write;
        const char* m_Expected;
    };
    const Case cases[] = {
        {"unsigned max", [](Logger& l) { l.p(4294967295u); }, "-1"},
        {"unsigned 2^31", [](Logger& l) { l.p(2147483648u); }, "-2147483648"},
        {"unsigned small", [](Logger& l) { l.p(42u); }, "42"},
        {"int", [](Logger& l) { l.p(-17); }, "-17"},
        {"hex 255", [](Logger& l) { l.px(255u); }, "0xff"},
        {"hex 0", [](Logger& l) { l.px(0u); }, "0x0"},
        {"hex max", [](Logger& l) { l.px(0xDEADBEEFu); }, "0xdeadbeef"},
        {"float 1.5", [](Logger& l) { l.p(1.5f); }, "1.500000"},
        {"float negative", [](Logger& l) { l.p(-0.25f); }, "-0.250000"},
        {"float rounding", [](Logger& l) { l.p(0.1f); }, "0.100000"},
        {"string", [](Logger& l) { l.p(std::string("a b")); }, "a b"},
        {"chain", [](Logger& l) { l.p("[E] ").p("X::Y: ").p(3).p(" ").px(16u).pLF(); }, "[E] X::Y: 3 0x10\n"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(Logged(c.m_Write), c.m_Expected);
    }
}

// Control bytes in a message (a path, a name read from a file) never split
// the log's lines or reach a terminal raw: each is written as an escape.
TEST_F(LoggerTest, ControlBytesInTheTextAreEscaped)
{
    struct Case
    {
        const char* m_Name;
        std::string m_Text;
        const char* m_Expected;
    };
    // Line feed, return and tab take named escapes. Other bytes below 0x20, and 0x7f, become \x
    // with two lowercase hex digits. A backslash is not doubled, and UTF-8 bytes pass unchanged.
    const Case cases[] = {
        {"plain", "./Music/a b.ogg", "./Music/a b.ogg"},
        {"line feed", "./Music/one\ntwo.ogg", "./Music/one\\ntwo.ogg"},
        {"return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"escape sequence", "\x1b[2Jname", "\\x1b[2Jname"},
        {"bell, delete and unit separator", "\x07\x7f\x1f", "\\x07\\x7f\\x1f"},
        {"zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"line feed at the end", "end\n", "end\\n"},
        {"a backslash stays", "C:\\x", "C:\\x"},
        {"UTF-8 stays", u8"S\u00e9ance", u8"S\u00e9ance"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        std::string const line = std::string("[W] \"") + c.m_Expected + "\" failed.\n";
        EXPECT_EQ(Logged([&c](Logger& l) { l.p("[W] \"").p(c.m_Text).p("\" failed.").pLF(); }), line);
        // The C string form ends at a zero byte.
        if (c.m_Text.find('\0') == std::string::npos)
        {
            EXPECT_EQ(Logged([&c](Logger& l) { l.p("[W] \"").p(c.m_Text.c_str()).p("\" failed.").pLF(); }),
                      line);
        }
        // Escape gives the same form on its own, without going through a logger.
        EXPECT_EQ(Logger::Escape(c.m_Text), c.m_Expected);
    }
}

TEST_F(LoggerTest, TimeInAsctimeForm)
{
    std::string text = Logged([](Logger& log) { log.pTime(); });
    // The asctime form is the weekday, the month, the day padded to two places, the time, the year
    // and a line end.
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n")))
        << text;
}

TEST_F(LoggerTest, UnopenableTargetDropsEverything)
{
    std::string path = ::testing::TempDir() + "no-such-folder/velmora.log";
    Logger::Init(path.c_str());
    Logger* log = Logger::Instance();
    ASSERT_NE(log, nullptr);
    // Every print still chains and returns the same logger, though nothing is written.
    Logger& same = log->p("[E] ").p(std::string("x")).p(1).p(2u).p(1.0f).px(3u).pTime().pLF();
    EXPECT_EQ(&same, log);
    Logger::Exit();
    EXPECT_EQ(Logger::Instance(), nullptr);
    // The missing folder is not created, so no file appears.
    EXPECT_FALSE(std::ifstream(path).good());
}
} // namespace
