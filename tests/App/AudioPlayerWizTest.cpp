/*
 * Tests the hardware-volume player against a simulated OSS mixer. SetUp points AudioPlayerWiz's
 * mixer device at SimOpen, SimClose and SimIoctl, which record into the SimMixer reached through
 * s_Sim; TearDown puts the default device back. Each SetVolume and GetVolume is expected to open
 * the device, send one ioctl and close it again. When the device will not open or a request fails,
 * they fall back to SDL_mixer's software music volume or to the recorded value. SDL_mixer's music
 * volume is pinned at 128, so a test can see whether the software path was touched.
 */
#include "Velmora/App/Wiz/AudioPlayerWiz.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <fcntl.h>

#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// A simulated OSS mixer: it keeps the master volume word and counts what
// reaches it.
struct SimMixer
{
    // Set to make SimOpen, or SimIoctl, return -1, as a missing device or a refused request would.
    bool m_OpenFails = false;
    bool m_IoctlFails = false;
    int m_Volume = 0; // the device's volume word
    int m_Opens = 0;  // successful opens
    int m_Closes = 0;
    // -1 until an open is tried, so a test can tell whether one happened.
    int m_OpenFlags = -1;
    std::string m_OpenPath;
    // Every request seen, in order, failed ones included.
    Array<unsigned long> m_Requests;
};
// The hooks take no context, so they reach the current fixture's SimMixer through this pointer; it
// is set in SetUp and cleared in TearDown.
SimMixer* s_Sim = nullptr;
// SimClose and SimIoctl check that the player hands back the descriptor SimOpen returned.
int const SimFD = 42;

int SimOpen(const char* path, int flags)
{
    s_Sim->m_OpenPath = path;
    s_Sim->m_OpenFlags = flags;
    if (s_Sim->m_OpenFails)
        return -1;
    ++s_Sim->m_Opens;
    return SimFD;
}

int SimClose(int fd)
{
    EXPECT_EQ(fd, SimFD);
    ++s_Sim->m_Closes;
    return 0;
}

int SimIoctl(int fd, unsigned long request, int* value)
{
    EXPECT_EQ(fd, SimFD);
    // Recorded before the failure check, so refused requests are still counted.
    s_Sim->m_Requests.push_back(request);
    if (s_Sim->m_IoctlFails)
        return -1;
    // Any other request fails, as an unknown ioctl would.
    if (request == AudioPlayerWiz::WriteVolumeRequest)
        s_Sim->m_Volume = *value;
    else if (request == AudioPlayerWiz::ReadVolumeRequest)
        *value = s_Sim->m_Volume;
    else
        return -1;
    return 0;
}

class AudioPlayerWizTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Sim = &m_Sim;
        AudioPlayerWiz::SetMixerDevice({SimOpen, SimClose, SimIoctl});
        m_Player = NewObject<AudioPlayerWiz>();
        // SDL_mixer's own volumes at a known value, to see that the hardware
        // path leaves them alone.
        Mix_VolumeMusic(128);
    }
    void TearDown() override
    {
        AudioPlayerWiz::ResetMixerDevice();
        s_Sim = nullptr;
    }

    SimMixer m_Sim;
    Ptr<AudioPlayerWiz> m_Player;
};

TEST_F(AudioPlayerWizTest, UsesSmallMixingBuffers)
{
    EXPECT_EQ(m_Player->GetChunkSize(), 1024);
    EXPECT_EQ(m_Player->GetFrequency(), 44100);
    EXPECT_EQ(m_Player->GetChannels(), 2);
    EXPECT_TRUE(m_Player->Is(AudioPlayer::ID));
}

TEST_F(AudioPlayerWizTest, SetVolumeWritesBothChannelsToTheHardware)
{
    struct Case
    {
        int m_Set;
        int m_Word;
        int m_Stored;
    };
    Case const cases[] = {{20, 0x1414, 20}, {100, 0x6464, 100}, {150, 0x6464, 100},
                          {0, 0, 0},        {-3, 0, 0},         {7, 0x0707, 7}};
    for (Case const& c : cases)
    {
        // A fresh simulator for each case, so the counts and requests start empty. s_Sim stays
        // valid because m_Sim is assigned to, not replaced.
        m_Sim = SimMixer();
        m_Player->SetVolume(c.m_Set);
        EXPECT_EQ(m_Sim.m_OpenPath, "/dev/mixer");
        EXPECT_EQ(m_Sim.m_OpenFlags, O_RDWR);
        ASSERT_EQ(m_Sim.m_Requests.size(), 1u) << c.m_Set;
        // Only the write request goes out; SetVolume does no read.
        EXPECT_EQ(m_Sim.m_Requests[0], 0xC0044D00ul);
        // The clamped volume goes into both bytes: 20 is 0x14, giving 0x1414; 150 clamps to 100,
        // which is 0x64, giving 0x6464.
        EXPECT_EQ(m_Sim.m_Volume, c.m_Word) << c.m_Set;
        EXPECT_EQ(m_Sim.m_Closes, 1);
        // The device reads back what was written.
        EXPECT_EQ(m_Player->GetVolume(), c.m_Stored) << c.m_Set;
        EXPECT_EQ(Mix_VolumeMusic(-1), 128) << "software volume touched for " << c.m_Set;
    }
}

TEST_F(AudioPlayerWizTest, WithoutTheDeviceTheSoftwareVolumeIsUsed)
{
    LogCapture log;
    m_Sim.m_OpenFails = true;
    m_Player->SetVolume(20);
    // 20 of 100 scaled to 128 is 25.6, and the expected 25 is that value cut down.
    EXPECT_EQ(Mix_VolumeMusic(-1), 25);
    EXPECT_EQ(m_Player->GetVolume(), 20);
    EXPECT_TRUE(m_Sim.m_Requests.empty());
    EXPECT_EQ(m_Sim.m_Closes, 0);
    EXPECT_TRUE(log.Contains("[D] /dev/mixer open failed."));
}

TEST_F(AudioPlayerWizTest, AFailedWriteStillRecordsTheVolumeAndClosesTheDevice)
{
    m_Sim.m_Volume = 0x3232;
    m_Sim.m_IoctlFails = true;
    m_Player->SetVolume(80);
    // The refused write leaves the device's old word in place.
    EXPECT_EQ(m_Sim.m_Volume, 0x3232);
    EXPECT_EQ(m_Sim.m_Opens, 1);
    EXPECT_EQ(m_Sim.m_Closes, 1);
    // Reading fails too, so the recorded value is the answer.
    EXPECT_EQ(m_Player->GetVolume(), 80);
    // GetVolume opened and closed the device again, even though its read failed.
    EXPECT_EQ(m_Sim.m_Closes, 2);
}

TEST_F(AudioPlayerWizTest, GetVolumeReadsTheLeftChannelFromTheHardware)
{
    struct Case
    {
        int m_Word;
        int m_Volume;
    };
    // The right channel (second byte) is ignored; the left is clamped to 100.
    Case const cases[] = {{0x3C3C, 60}, {0x0A50, 80}, {0x007F, 100}, {0x64FF, 100}, {0, 0}};
    for (Case const& c : cases)
    {
        m_Sim.m_Volume = c.m_Word;
        int closes = m_Sim.m_Closes;
        // Only the low byte counts: 0x0A50 gives 0x50, which is 80; 0x007F gives 127, which clamps
        // to 100.
        EXPECT_EQ(m_Player->GetVolume(), c.m_Volume) << std::hex << c.m_Word;
        EXPECT_EQ(m_Sim.m_Requests.back(), 0x80044D00ul);
        EXPECT_EQ(m_Sim.m_Closes, closes + 1);
    }
}

TEST_F(AudioPlayerWizTest, GetVolumeWithoutTheDeviceAnswersTheRecordedValue)
{
    m_Sim.m_OpenFails = true;
    // 100 is the starting value when no read succeeds and nothing has been set.
    EXPECT_EQ(m_Player->GetVolume(), 100);
    m_Player->SetVolume(30);
    EXPECT_EQ(m_Player->GetVolume(), 30);
    EXPECT_TRUE(m_Sim.m_Requests.empty());
}

TEST(AudioPlayerWizDeviceTest, APCBuildNeverOpensTheRealMixer)
{
#if defined(VELMORA_PLATFORM_HOST)
    // On a PC build the default device's Open must fail for /dev/mixer, so the tests never reach a
    // real mixer.
    EXPECT_LT(AudioPlayerWiz::GetDefaultMixerDevice().Open("/dev/mixer", O_RDWR), 0);
#else
    GTEST_SKIP() << "console build";
#endif
}
} // namespace
