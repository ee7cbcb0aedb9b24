/*
 * Tests ParseMaps on sample /proc maps text and ReadOwnMaps on the running process, checking the
 * address range, offset, permissions and path kept for each mapping.
 */
#include "ProcMaps.h"

#include <gtest/gtest.h>

using ArmProfile::Mapping;
using ArmProfile::ParseMaps;

namespace
{
TEST(ProcMaps, LinesGiveMappingsWithTheirFiles)
{
    // Nine lines give seven mappings: the line with no range and the one whose end lies before its
    // start are dropped. A path keeps its blanks and loses a trailing ' (deleted)', and ---p marks
    // a mapping that is not accessible.
    std::string const text =
        "00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/dbus-daemon\n"
        "7f5c3a000000-7f5c3a021000 rw-p 00000000 00:00 0 \n"
        "7f5c3a021000-7f5c3a100000 ---p 00000000 00:00 0 \n"
        "7f5c3b000000-7f5c3b100000 r-xp 0001a000 fd:01 42   /run folder/lib with blanks.so\n"
        "7f5c3c000000-7f5c3c001000 r-xp 00003000 fd:01 43   /tmp/gone.so (deleted)\n"
        "7ffd1c5d2000-7ffd1c5f3000 rw-p 00000000 00:00 0                          [stack]\n"
        "not a mapping\n"
        "00500000-00400000 r-xp 00000000 08:02 1 /backwards\n"
        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0                  [vsyscall]";
    std::vector<Mapping> const maps = ParseMaps(text);
    ASSERT_EQ(maps.size(), 7u);
    EXPECT_EQ(maps[0].m_Start, 0x400000u);
    EXPECT_EQ(maps[0].m_End, 0x452000u);
    EXPECT_TRUE(maps[0].m_Executable);
    EXPECT_EQ(maps[0].m_Path, "/usr/bin/dbus-daemon");
    EXPECT_TRUE(maps[0].m_Accessible);
    EXPECT_FALSE(maps[1].m_Executable);
    EXPECT_TRUE(maps[1].m_Accessible);
    EXPECT_EQ(maps[1].m_Path, "");
    EXPECT_FALSE(maps[2].m_Accessible); // address space held in reserve
    EXPECT_EQ(maps[3].m_Offset, 0x1a000u);
    EXPECT_EQ(maps[3].m_Path, "/run folder/lib with blanks.so");
    EXPECT_EQ(maps[4].m_Path, "/tmp/gone.so");
    EXPECT_EQ(maps[5].m_Path, "[stack]");
    EXPECT_EQ(maps[6].m_Start, 0xffffffffff600000u);
    EXPECT_TRUE(maps[6].m_Executable);
}

TEST(ProcMaps, OwnMappingsHoldThisProgram)
{
    std::vector<Mapping> const maps = ArmProfile::ReadOwnMaps();
    // ParseMaps lies in this test program's code, so an executable mapping of the file
    // test_ArmProfile must hold its address.
    auto const here = reinterpret_cast<std::uintptr_t>(&ParseMaps);
    bool found = false;
    for (Mapping const& m : maps)
        if (here >= m.m_Start && here < m.m_End)
        {
            found = true;
            EXPECT_TRUE(m.m_Executable);
            EXPECT_EQ(m.m_Path.substr(m.m_Path.rfind('/') + 1), "test_ArmProfile");
        }
    EXPECT_TRUE(found);
}
} // namespace
