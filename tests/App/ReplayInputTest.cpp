/*
 * Tests ReplayInput, which turns a text script of button words into one button word per frame. A
 * script comes in through SetPath then Init, or straight through Load, and each GetButtons call
 * advances one frame. The tests cover comments, blank lines, repeat counts, reads past the end,
 * long holds, empty scripts and load failures.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/ReplayInput.h"

#include <gtest/gtest.h>

#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// Calls GetButtons once per frame, so each call advances the replay by one frame and the array
// holds the words in frame order.
Array<U32> ReadAll(ReplayInput& replay, int frames)
{
    Array<U32> words;
    for (int i = 0; i < frames; ++i)
        words.push_back(replay.GetButtons());
    return words;
}

TEST(ReplayInputTest, HandsOutOneFramePerReadThenNothing)
{
    TempDir dir;
    // Counts 3 Left + 1 '-' + 1 B + 1 B + 2 Left+A = 8 frames; the comment line, the blank line
    // and the CR before a newline add none.
    WriteText(dir.File("walk.txt"), "# a short walk\n"
                                    "Left *3\n"
                                    "\n"
                                    "-\r\n"
                                    "B\n"
                                    "B      # same word twice: one run\n"
                                    "Left+A *2");
    Ptr<ReplayInput> replay = ReplayInput::Create();
    replay->SetPath(dir.File("walk.txt"));
    ASSERT_TRUE(replay->Init());
    EXPECT_EQ(replay->GetFrameCount(), 8u);
    U32 const L = 0x10000u;
    U32 const B = 0x200000u;
    // Left+A gives 0x110000, which is Left's 0x10000 plus A's 0x100000; the two reads past frame 8
    // give 0.
    Array<U32> expected = {L, L, L, 0, B, B, 0x110000u, 0x110000u, 0, 0};
    EXPECT_EQ(ReadAll(*replay, 10), expected);
    EXPECT_TRUE(replay->IsFinished());
    EXPECT_EQ(replay->GetFrame(), 8u);
    replay->Exit();
    EXPECT_EQ(replay->GetFrameCount(), 0u);
}

TEST(ReplayInputTest, LongHoldsCostNoMemoryPerFrame)
{
    Ptr<ReplayInput> replay = ReplayInput::Create();
    std::string script;
    for (int i = 0; i < 100; ++i)
        script += "A *1000000\n";
    ASSERT_TRUE(replay->Load(script, "long"));
    EXPECT_EQ(replay->GetFrameCount(), 100000000u);
    EXPECT_EQ(replay->GetButtons(), 0x100000u);
}

TEST(ReplayInputTest, AnEmptyScriptHoldsNothing)
{
    Ptr<ReplayInput> replay = ReplayInput::Create();
    ASSERT_TRUE(replay->Load("# nothing\n\n", "empty"));
    EXPECT_TRUE(replay->IsFinished());
    EXPECT_EQ(replay->GetButtons(), 0u);
}

TEST(ReplayInputTest, ABadLineNamesFileAndLineAndLoadsNothing)
{
    LogCapture log;
    Ptr<ReplayInput> replay = ReplayInput::Create();
    EXPECT_FALSE(replay->Load("Left\n# fine\nLeft+Jump\nA\n", "moves.txt"));
    EXPECT_EQ(replay->GetFrameCount(), 0u);
    EXPECT_EQ(replay->GetButtons(), 0u);
    EXPECT_TRUE(log.Contains("[E] ReplayInput: moves.txt:3: unknown button 'Jump'"));
}

TEST(ReplayInputTest, AMissingScriptFailsInit)
{
    LogCapture log;
    TempDir dir;
    Ptr<ReplayInput> replay = ReplayInput::Create();
    replay->SetPath(dir.File("missing.txt"));
    EXPECT_FALSE(replay->Init());
    EXPECT_TRUE(log.Contains("[E] ReplayInput::Init: cannot open " + dir.File("missing.txt")));
    // A folder opens but is no script.
    replay->SetPath(dir.Path());
    EXPECT_FALSE(replay->Init());
}
} // namespace
#endif
