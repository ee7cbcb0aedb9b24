// A long session: a hundred races in a row in one process. The heap in use
// after the hundredth race is no larger than after the tenth, the engine's
// typed blocks are exactly as many as then, and the leak checker of the
// sanitizer build finds nothing at the end. The allocator's
// per-thread caches hold freed blocks as if in use, by the kilobyte, so the
// test runs in a child process of the test program with them off.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <string>

#include "GameSession.h"
#include "Velmora/Memory/Memory.h"
#include "tests/Support/ChildProgram.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of the bytes in use (its allocator
// replaces the C library's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace FlowTest
{
namespace
{

std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// From the title: the song chosen, raced (ended at once with Menu, so the
// race is its last two seconds with the fade), the hiscores left, the title.
bool OneRace(GameSession& game)
{
    game.Press(Select);
    if (!game.RunUntil(MainApp::StateSelSong, 5))
        return false;
    if (game.Game().GetBrowser()->GetSelected()->m_Name != "short.ogg")
        game.Press(Down);
    game.Press(B);
    if (!game.RunUntil(MainApp::StatePlay, 500))
        return false;
    game.Press(Menu);
    if (!game.RunUntil(MainApp::StateHiscore, 500))
        return false;
    game.Press(Menu);
    return game.RunUntil(MainApp::StateMenu, 5);
}

TEST(Soak, AHundredRacesInARowKeepTheHeapWhereItWas)
{
    std::string const tunables = "glibc.malloc.tcache_count=0";
    char const* set = std::getenv("GLIBC_TUNABLES");
    if (!set || tunables != set)
    {
        TestSupport::TempDir dir("sonavex-soak");
        std::string const log = dir.File("log.txt");
        int const code = ChildProgram::RunProgram("test_Flow", {"--gtest_filter=Soak.*"},
                                                  {{"GLIBC_TUNABLES", tunables}}, log, 1800);
        std::string const text = TestSupport::ReadText(log);
        EXPECT_EQ(code, 0) << text;
        std::size_t const figures = text.find("heap in use");
        if (figures != std::string::npos)
            std::printf("%s\n", text.substr(figures, text.find('\n', figures) - figures).c_str());
        return;
    }
    GameSession game;
    ASSERT_TRUE(WriteSong(game.Music("short.ogg"), 2.5, 132.0, 9));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.ReachMenu());
    std::size_t afterTen = 0;
    Velmora::MemoryCounters blocksAfterTen = {};
    for (int race = 1; race <= 100; ++race)
    {
        ASSERT_TRUE(OneRace(game)) << "race " << race;
        if (race == 10)
        {
            afterTen = HeapInUse();
            blocksAfterTen = Velmora::GetMemoryCounters();
        }
    }
    std::size_t const afterHundred = HeapInUse();
    Velmora::MemoryCounters const blocks = Velmora::GetMemoryCounters();
    // The engine's objects are counted exactly: a race leaves none behind.
    EXPECT_EQ(blocks.m_Bytes, blocksAfterTen.m_Bytes);
    EXPECT_EQ(blocks.m_Blocks, blocksAfterTen.m_Blocks);
    EXPECT_EQ(blocks.m_PeakBytes, blocksAfterTen.m_PeakBytes) << "a later race held more than the first ten";
    // The same race ninety times more: a single leaked object per race (24
    // bytes with the allocator's header at the least) would add over 2 KB. What
    // stays below a kilobyte is the allocator's and the GL driver's own
    // bookkeeping, which goes up and down by tens of bytes from race to race.
    EXPECT_LE(afterHundred, afterTen + 1024)
        << "after race 10: " << afterTen << " bytes, after race 100: " << afterHundred;
    RecordProperty("HeapAfterRace10", std::to_string(afterTen));
    RecordProperty("HeapAfterRace100", std::to_string(afterHundred));
    std::printf("heap in use after race 10: %zu bytes, after race 100: %zu bytes; engine blocks %zu bytes in %zu "
                "(at most %zu bytes in %zu)\n",
                afterTen, afterHundred, blocks.m_Bytes, blocks.m_Blocks, blocks.m_PeakBytes, blocks.m_PeakBlocks);
}
} // namespace
} // namespace FlowTest
