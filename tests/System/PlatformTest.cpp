#include "Velmora/System/Platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Velmora/System/Logger.h"
#include "Velmora/System/System.h"
#include "tests/Support/TestBasics.h"

using namespace Velmora;

namespace
{
// The logger's own tests share this program and need it closed between
// tests, so each test here opens it on a file of its own.
class PlatformTest : public ::testing::Test
{
protected:
    void SetUp() override { Logger::Init(m_LogPath.c_str()); }
    void TearDown() override
    {
        System::Exit();
        Logger::Exit();
    }
    // The lines logged so far, without the banner.
    std::vector<std::string> LogLines()
    {
        Logger::Exit();
        std::vector<std::string> lines = TestSupport::ReadLines(m_LogPath);
        Logger::Init(m_LogPath.c_str());
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    TestSupport::TempDir m_Dir;
    std::string const m_LogPath = m_Dir.File("platform.log");
    TestSupport::EnvSetting m_Clock{"VELMORA_VIRTUAL_CLOCK", nullptr};
};

#if defined(VELMORA_PLATFORM_HOST)
TEST_F(PlatformTest, TheClockIsVirtualWhenTheVariableIsOne)
{
    struct Case
    {
        char const* m_Value;
        bool m_Virtual;
    };
    // The real clock last, so that the tests after these find it.
    Case const cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {nullptr, false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Value ? c.m_Value : "unset");
        TestSupport::EnvSetting clock("VELMORA_VIRTUAL_CLOCK", c.m_Value);
        ASSERT_TRUE(System::Init());
        EXPECT_EQ(Platform::IsClockVirtual(), c.m_Virtual);
        System::Exit();
    }
}

TEST_F(PlatformTest, APCTurnsNoScreen)
{
    Platform::SetScreenRotation(2);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[D] SetScreenRotation: 2"}));
}

TEST_F(PlatformTest, APCOpensNoneOfTheConsolesDevices)
{
    // Not even a device file every machine has.
    for (char const* path : {"/dev/mixer", "/dev/null"})
    {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_EQ(Platform::OpenDevice(path, O_RDWR), -1);
        EXPECT_EQ(errno, ENODEV);
    }
}

TEST_F(PlatformTest, APCMayPlayThroughSDLsSilentOutput)
{
    EXPECT_TRUE(Platform::IsSilentAudioAllowed());
}
#else
TEST_F(PlatformTest, TheConsolesClockIsNeverVirtualAndItsSoundMustOpen)
{
    TestSupport::EnvSetting clock("VELMORA_VIRTUAL_CLOCK", "1");
    EXPECT_FALSE(Platform::IsClockVirtual());
    EXPECT_FALSE(Platform::IsSilentAudioAllowed());
}
#endif
} // namespace
