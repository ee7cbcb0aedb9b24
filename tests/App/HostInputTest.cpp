/*
 * Tests HostInput, the host's Input: with no source it holds nothing and has no cursor, and each
 * button read advances the virtual HostClock by one frame. A plugged ButtonSource is opened by
 * Init, read once per frame and closed by Exit. The VELMORA_REPLAY and VELMORA_RECORD variables
 * make Input::Create replay a script and record the frames it reads. A failing source, an
 * unwritable record path or a missing script must make Init fail and log a line. Each test runs on
 * the virtual clock and switches it back afterwards.
 */
#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostInput.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/engine/HostClock.h"
#include "host/engine/ReplayInput.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// A source of our own, the way a keyboard slots in.
class CountingSource : public ButtonSource
{
public:
    bool Init() override
    {
        ++m_Inits;
        return m_InitResult;
    }
    void Exit() override { ++m_Exits; }
    // Each read returns the base word plus the number of earlier reads, so consecutive reads
    // differ (0x100, then 0x101) and show that HostInput passes every read through instead of
    // reusing one word.
    U32 GetButtons() override { return m_Word + static_cast<U32>(m_Reads++); }

    bool m_InitResult = true;
    int m_Inits = 0;
    int m_Exits = 0;
    int m_Reads = 0;
    U32 m_Word = 0x100u;
};

class HostInputTest : public ::testing::Test
{
protected:
    void SetUp() override { HostClock::SetVirtual(true); }
    void TearDown() override { HostClock::SetVirtual(false); }
    // Both variables are given no value, so Input::Create picks neither replay nor recording
    // unless a test sets them itself.
    EnvSetting m_Replay{"VELMORA_REPLAY", nullptr};
    EnvSetting m_Record{"VELMORA_RECORD", nullptr};
    TempDir m_Dir;
};

TEST_F(HostInputTest, WithoutASourceNothingIsHeldAndThereIsNoCursor)
{
    Ptr<Input> input = Input::Create();
    ASSERT_NE(input->Cast<Input>(), nullptr);
    ASSERT_TRUE(input->Init());
    EXPECT_EQ(input->GetButtonState(), 0u);
    EXPECT_FALSE(input->SupportsCursor());
    int x = 3;
    int y = 4;
    // With no cursor, GetCursorPos returns false and leaves x and y as they were.
    EXPECT_FALSE(input->GetCursorPos(x, y));
    EXPECT_EQ(x, 3);
    input->Exit();
}

TEST_F(HostInputTest, EveryReadIsOneFrameOfTheVirtualClock)
{
    Ptr<HostInput> input = HostInput::Create();
    ASSERT_TRUE(input->Init());
    EXPECT_EQ(HostClock::GetTicks(), 0u);
    input->GetButtonState();
    EXPECT_EQ(HostClock::GetTicks(), 16667u);
    for (int i = 1; i < 60; ++i)
        input->GetButtonState();
    // Sixty reads land on exactly 1000000, not 60 × 16667 = 1000020, so the step per frame is not
    // a fixed 16667.
    EXPECT_EQ(HostClock::GetTicks(), 1000000u);
    input->Exit();
}

TEST_F(HostInputTest, APluggedSourceGivesTheWordsAndIsOpenedAndClosed)
{
    Ptr<CountingSource> source = NewObject<CountingSource>();
    Ptr<HostInput> input = HostInput::Create();
    input->SetButtonSource(source);
    ASSERT_TRUE(input->Init());
    EXPECT_EQ(source->m_Inits, 1);
    EXPECT_EQ(input->GetButtonState(), 0x100u);
    EXPECT_EQ(input->GetButtonState(), 0x101u);
    input->Exit();
    EXPECT_EQ(source->m_Exits, 1);
}

TEST_F(HostInputTest, TheEnvironmentPicksReplayAndRecording)
{
    // The script holds Up for two frames (*2), then an empty frame (-), then Select and B
    // together; reads past its end give 0, as the fifth expected word shows.
    WriteText(m_Dir.File("in.txt"), "Up *2\n-\nSelect+B\n");
    EnvSetting replay("VELMORA_REPLAY", m_Dir.File("in.txt").c_str());
    EnvSetting record("VELMORA_RECORD", m_Dir.File("out.txt").c_str());
    Ptr<Input> input = Input::Create();
    ASSERT_TRUE(input->Init());
    Array<U32> words;
    for (int i = 0; i < 5; ++i)
        words.push_back(input->GetButtonState());
    Array<U32> expected = {0x40000u, 0x40000u, 0u, 0x200100u, 0u};
    EXPECT_EQ(words, expected);
    input->Exit();
    // The record file gets a header line and one line per frame read, including the fifth frame
    // past the script's end; the names come out as B+Select although the script wrote Select+B.
    EXPECT_EQ(ReadText(m_Dir.File("out.txt")),
              "# Velmora button script: the buttons held in each frame, one line per frame.\n"
              "Up\nUp\n-\nB+Select\n-\n");
}

TEST_F(HostInputTest, ABrokenSourceOrRecordFileFailsInit)
{
    struct Case
    {
        char const* m_Name;
        bool m_SourceFails;
        bool m_BadRecord;
        char const* m_Line;
    };
    Case const cases[] = {
        {"source", true, false, "[E] HostInput::Init: the button source failed."},
        {"record", false, true, "[E] HostInput::Init: cannot record to "},
    };
    for (Case const& c : cases)
    {
        LogCapture log;
        Ptr<CountingSource> source = NewObject<CountingSource>();
        source->m_InitResult = !c.m_SourceFails;
        Ptr<HostInput> input = HostInput::Create();
        input->SetButtonSource(source);
        if (c.m_BadRecord)
            input->SetRecordPath(m_Dir.File("missing/folder/rec.txt"));
        EXPECT_FALSE(input->Init()) << c.m_Name;
        EXPECT_TRUE(log.Contains(c.m_Line)) << c.m_Name;
        // What Init opened it also closed: no Exit follows a failed Init.
        EXPECT_EQ(source->m_Exits, c.m_BadRecord ? 1 : 0) << c.m_Name;
    }
}

TEST_F(HostInputTest, AMissingReplayScriptFailsInit)
{
    LogCapture log;
    EnvSetting replay("VELMORA_REPLAY", m_Dir.File("missing.txt").c_str());
    Ptr<Input> input = Input::Create();
    EXPECT_FALSE(input->Init());
    // Input::Create reads VELMORA_REPLAY, so a missing script fails the Init of the whole host
    // input.
    EXPECT_TRUE(log.Contains("[E] ReplayInput::Init: cannot open " + m_Dir.File("missing.txt")));
}
} // namespace
#endif
