/*
 * Tests the host-only recorder, which writes each frame's button word to a text script as one
 * line. The file is read back while the recorder is still open, and a recording is also replayed
 * through ReplayInput to check it round-trips.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/ButtonRecorder.h"

#include <gtest/gtest.h>

#include "host/engine/ReplayInput.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
TEST(ButtonRecorderTest, WritesOneLinePerFrameAsItGoes)
{
    TempDir dir;
    ButtonRecorder recorder;
    ASSERT_TRUE(recorder.Open(dir.File("session.txt")));
    // The three words come out as "-", "Left+A" and "Menu+0x1000": named buttons first, then the
    // leftover bits in hex.
    recorder.Append(0);
    recorder.Append(0x110000u);
    recorder.Append(0x200u | 0x1000u);
    // Each frame is on disk before the recorder closes.
    std::string text = ReadText(dir.File("session.txt"));
    EXPECT_EQ(text, "# Velmora button script: the buttons held in each frame, one line per frame.\n"
                    "-\n"
                    "Left+A\n"
                    "Menu+0x1000\n");
    EXPECT_EQ(recorder.GetFrameCount(), 3u);
    recorder.Close();
    EXPECT_FALSE(recorder.IsOpen());
    // Once closed, Append adds nothing and the file keeps its text.
    recorder.Append(1); // closed: ignored
    EXPECT_EQ(ReadText(dir.File("session.txt")), text);
}

TEST(ButtonRecorderTest, ARecordingReplaysTheSameWords)
{
    TempDir dir;
    Array<U32> words = {0, 0x40000u, 0x40000u, 0xFFFFFFFFu, 0x800080u, 0};
    {
        ButtonRecorder recorder;
        ASSERT_TRUE(recorder.Open(dir.File("round.txt")));
        for (U32 w : words)
            recorder.Append(w);
    }
    Ptr<ReplayInput> replay = ReplayInput::Create();
    replay->SetPath(dir.File("round.txt"));
    ASSERT_TRUE(replay->Init());
    ASSERT_EQ(replay->GetFrameCount(), words.size());
    // Each GetButtons call must give the next frame's word in order, including every bit set and
    // bits that have no name.
    for (U32 w : words)
        EXPECT_EQ(replay->GetButtons(), w);
}

TEST(ButtonRecorderTest, AnUnwritablePathFailsOpen)
{
    LogCapture log;
    TempDir dir;
    ButtonRecorder recorder;
    EXPECT_FALSE(recorder.Open(dir.File("no/such/folder/rec.txt")));
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_TRUE(log.Contains("[E] ButtonRecorder::Open: cannot write " + dir.File("no/such/folder/rec.txt")));
}
} // namespace
#endif
