#include "Velmora/App/SDL/AudioPlayerSDL.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>

#include "Velmora/App/AudioPlayer.h"
#include "tests/Support/FifoWatchdog.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace TestSupport;

namespace
{
// How many times SDL_mixer itself has the output open.
int MixerOpenCount()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels);
}

// A player whose output cannot open: SDL plays mono and stereo only.
class ThreeChannelPlayer : public AudioPlayerSDL
{
public:
    ThreeChannelPlayer() { m_Channels = 3; }
};

class AudioPlayerSDLTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Every test gives back what it took.
        EXPECT_EQ(AudioPlayerSDL::GetUseCount(), 0);
        EXPECT_EQ(MixerOpenCount(), 0);
    }
};

TEST_F(AudioPlayerSDLTest, OpensStereo16BitAt44100)
{
    Ptr<AudioPlayer> player = AudioPlayerSDL::Create();
    EXPECT_TRUE(player->Is(AudioPlayer::ID));
    EXPECT_EQ(player->GetChunkSize(), 4096);
    ASSERT_TRUE(player->Init());
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(format, 0x8010);
    EXPECT_EQ(channels, 2);
    player->Exit();
}

TEST_F(AudioPlayerSDLTest, OneOutputSharedByEveryPlayerUntilTheLastExit)
{
    Ptr<AudioPlayer> first = AudioPlayerSDL::Create();
    Ptr<AudioPlayer> second = AudioPlayerSDL::Create();
    ASSERT_TRUE(first->Init());
    EXPECT_TRUE(second->Init());
    EXPECT_EQ(AudioPlayerSDL::GetUseCount(), 2);
    EXPECT_EQ(MixerOpenCount(), 1);
    first->Exit();
    EXPECT_EQ(MixerOpenCount(), 1);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    second->Exit();
    EXPECT_EQ(MixerOpenCount(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(AudioPlayerSDLTest, LaterPlayersReportTheFirstOpeningsFailure)
{
    LogCapture log;
    Ptr<AudioPlayer> broken = NewObject<ThreeChannelPlayer>();
    Ptr<AudioPlayer> fine = AudioPlayerSDL::Create();
    EXPECT_FALSE(broken->Init());
    // The output is not tried again while the first opening is in use.
    EXPECT_FALSE(fine->Init());
    EXPECT_EQ(MixerOpenCount(), 0);
    fine->Exit();
    broken->Exit();
    EXPECT_TRUE(log.Contains("[E] Mix_OpenAudio failed: "));
    // With everything given back, the next Init opens anew.
    EXPECT_TRUE(fine->Init());
    fine->Exit();
}

TEST_F(AudioPlayerSDLTest, AnExtraExitIsRefused)
{
    LogCapture log;
    Ptr<AudioPlayer> first = AudioPlayerSDL::Create();
    Ptr<AudioPlayer> second = AudioPlayerSDL::Create();
    ASSERT_TRUE(first->Init());
    first->Exit();
    first->Exit();
    EXPECT_EQ(AudioPlayerSDL::GetUseCount(), 0);
    EXPECT_TRUE(log.Contains("[W] AudioPlayerSDL::Exit: the sound output is not in use."));
    // The count did not go below zero, so the next Init really opens.
    ASSERT_TRUE(second->Init());
    EXPECT_EQ(MixerOpenCount(), 1);
    second->Exit();
}

TEST_F(AudioPlayerSDLTest, WithoutAUsableDriverTheSilentOutputIsUsed)
{
    // A driver name SDL does not know fails like a machine without a sound
    // card; the player falls back to SDL's silent output and says so.
    LogCapture log;
    EnvSetting driver("SDL_AUDIODRIVER", "no_such_driver");
    Ptr<AudioPlayer> player = AudioPlayerSDL::Create();
    EXPECT_TRUE(player->Init());
    EXPECT_EQ(MixerOpenCount(), 1);
    char name[32] = {};
    ASSERT_NE(SDL_AudioDriverName(name, sizeof(name)), nullptr);
    EXPECT_STREQ(name, "dummy");
    player->Exit();
    EXPECT_TRUE(log.Contains("[W] AudioPlayerSDL::Init: no sound output ("));
}

struct VolumeCase
{
    int m_Set;
    int m_Stored;
    int m_Mixer; // SDL_mixer's 0..128
};

TEST_F(AudioPlayerSDLTest, SoftwareVolumeIsClampedAndScaledTo128)
{
    VolumeCase const cases[] = {
        {20, 20, 25}, {99, 99, 126}, {100, 100, 128}, {150, 100, 128}, {0, 0, 0}, {-3, 0, 0}, {1, 1, 1},
    };
    Ptr<AudioPlayer> player = AudioPlayerSDL::Create();
    EXPECT_EQ(player->GetVolume(), 100);
    ASSERT_TRUE(player->Init());
    for (VolumeCase const& c : cases)
    {
        player->SetVolume(c.m_Set);
        EXPECT_EQ(player->GetVolume(), c.m_Stored) << c.m_Set;
        EXPECT_EQ(Mix_VolumeMusic(-1), c.m_Mixer) << c.m_Set;
        for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
            EXPECT_EQ(Mix_Volume(channel, -1), c.m_Mixer) << c.m_Set << " channel " << channel;
    }
    player->Exit();
    // Without the output only the music volume exists to be set.
    player->SetVolume(40);
    EXPECT_EQ(player->GetVolume(), 40);
    EXPECT_EQ(Mix_VolumeMusic(-1), 51);
    player->SetVolume(100);
}

TEST_F(AudioPlayerSDLTest, LoadFailuresLogTwoLinesAndReturnNone)
{
    TempDir dir;
    WriteText(dir.File("noise.ogg"), "this is not an Ogg stream");
    WriteText(dir.File("noise.wav"), "RIFF....WAVEjunk");
    // A FIFO under a song's name: the mixer is not handed it (it would wait
    // for a writer for ever).
    ASSERT_TRUE(MakeFifo(dir.File("fifo.ogg")));
    FifoWatchdog watchdog({dir.File("fifo.ogg")});
    Ptr<AudioPlayer> player = AudioPlayerSDL::Create();
    ASSERT_TRUE(player->Init());
    struct Case
    {
        bool m_Music;
        std::string m_Path;
        int m_Channel;
    };
    Case const cases[] = {
        {true, dir.File("missing.ogg"), 0}, {true, dir.File("noise.ogg"), 0},
        {true, dir.File("fifo.ogg"), 0},    {false, dir.File("missing.wav"), -1},
        {false, dir.File("noise.wav"), -1}, {false, dir.File("noise.wav"), -2},
    };
    for (Case const& c : cases)
    {
        LogCapture log;
        Ptr<AudioSource> source =
            c.m_Music ? player->AddMusic(c.m_Path) : player->AddFX(c.m_Path, c.m_Channel);
        EXPECT_EQ(source.Get(), nullptr) << c.m_Path;
        std::string text = log.Text();
        std::string what = c.m_Music ? "AddMusic" : "AddFX";
        std::string failed =
            "[E] AudioPlayerSDL::" + what + ": failed to load " + c.m_Path + "\n[E] SDL ERROR: ";
        EXPECT_NE(text.find(failed), std::string::npos) << text;
        if (c.m_Music)
        {
            EXPECT_NE(text.find("[D] Mix_LoadMUS " + c.m_Path), std::string::npos);
        }
    }
    player->Exit();
    EXPECT_FALSE(watchdog.Stop()) << "waited on the FIFO";
}

TEST(AudioPlayerFactoryTest, ThePCGetsTheSoftwareVolumePlayer)
{
#if !defined(VELMORA_PLATFORM_HOST)
    GTEST_SKIP() << "console build: the factory makes the console's player";
#endif
    Ptr<AudioPlayer> player = AudioPlayer::Create();
    ASSERT_NE(player.Get(), nullptr);
    // The console's player is made by its own factory only.
    EXPECT_EQ(player->GetChunkSize(), 4096);
    EXPECT_EQ(player->GetFrequency(), 44100);
    EXPECT_EQ(player->GetChannels(), 2);
}
} // namespace
