/*
 * Tests the SDL music source end to end. Each test writes a one-second Ogg tone into a temporary
 * folder, opens a player and loads the tone as its music. It then drives Start, Stop, the fades
 * and the master volume while an OutputProbe watches what SDL_mixer mixes. TearDown stops and
 * drops the source before the player exits, so the output is given back last.
 */
#include "Velmora/App/SDL/AudioMusicSourceSDL.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "AudioFixtures.h"
#include "Velmora/App/SDL/AudioPlayerSDL.h"
#include "tests/Support/TestSupport.h"

using namespace Velmora;
using namespace VelmoraTest;
using namespace TestSupport;

namespace
{
class AudioMusicSourceSDLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteOggTone(m_Dir.File("tone.ogg"), 1.0));
        m_Player = AudioPlayerSDL::Create();
        ASSERT_TRUE(m_Player->Init());
        m_Music = m_Player->AddMusic(m_Dir.File("tone.ogg"));
        ASSERT_NE(m_Music.Get(), nullptr);
    }
    void TearDown() override
    {
        // The null checks cover tests that have already dropped the source or the player
        // themselves.
        if (m_Music)
            m_Music->Stop();
        m_Music = nullptr;
        if (m_Player)
            m_Player->Exit();
    }

    TempDir m_Dir;
    Ptr<AudioPlayer> m_Player;
    Ptr<AudioSource> m_Music;
};

TEST_F(AudioMusicSourceSDLTest, PlaysTheSongOnceAndEnds)
{
    EXPECT_TRUE(m_Music->Is(AudioSource::ID));
    // Made before Start, so the peak covers the whole song.
    OutputProbe probe;
    EXPECT_FALSE(m_Music->IsPlaying());
    Uint32 start = SDL_GetTicks();
    m_Music->Start(0);
    EXPECT_TRUE(m_Music->IsPlaying());
    // WaitFor polls every 10 ms, and 10 s is far beyond the 1 s song.
    EXPECT_TRUE(WaitFor([&] { return !m_Music->IsPlaying(); }, 10.0));
    // The silent output plays in real time, so the 1 s song took about that
    // long; only the first few buffers are taken at once.
    EXPECT_GE(SDL_GetTicks() - start, 500u);
    // The decoded tone reached the mix at about its encoded level (half scale).
    EXPECT_GT(probe.GetPeak(), 8000);
}

TEST_F(AudioMusicSourceSDLTest, StopHaltsAtOnce)
{
    // -1 loops forever, so the source can stop playing only through Stop.
    m_Music->Start(-1);
    EXPECT_TRUE(m_Music->IsPlaying());
    m_Music->Stop();
    EXPECT_FALSE(m_Music->IsPlaying());
}

TEST_F(AudioMusicSourceSDLTest, FadesInAndOut)
{
    OutputProbe probe;
    m_Music->FadeIn(-1, 50); // loops first, then milliseconds
    EXPECT_TRUE(m_Music->IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return probe.GetPeak() > 8000; }, 5.0));
    m_Music->FadeOut(100);
    // Looping forever, it can only stop through the fade.
    EXPECT_TRUE(WaitFor([&] { return !m_Music->IsPlaying(); }, 5.0));
}

TEST_F(AudioMusicSourceSDLTest, TheMasterVolumeScalesTheMusic)
{
    OutputProbe probe;
    // The volume is 0 before Start, so 300 ms of play must leave the peak at exactly 0. Reset
    // after raising the volume drops that reading before waiting for the loud one.
    m_Player->SetVolume(0);
    m_Music->Start(-1);
    SDL_Delay(300);
    EXPECT_EQ(probe.GetPeak(), 0);
    m_Player->SetVolume(100);
    probe.Reset();
    EXPECT_TRUE(WaitFor([&] { return probe.GetPeak() > 8000; }, 5.0));
}

TEST_F(AudioMusicSourceSDLTest, ReleasingThePlayingSourceStopsTheMusic)
{
    m_Music->Start(-1);
    // Dropping the test's reference while the song loops must halt SDL_mixer's music at once; this
    // is checked on the mixer itself.
    m_Music = nullptr;
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioMusicSourceSDLTest, ASourceMayOutliveTheOutput)
{
    m_Music->Start(-1);
    // The output closes and the player is released first; the source must still answer IsPlaying
    // with false and then release without trouble.
    m_Player->Exit();
    m_Player = nullptr;
    EXPECT_FALSE(m_Music->IsPlaying());
    m_Music = nullptr;
}

TEST_F(AudioMusicSourceSDLTest, TheSourceKeepsItsPlayer)
{
    AudioMusicSourceSDL* music = static_cast<AudioMusicSourceSDL*>(m_Music.Get());
    EXPECT_EQ(music->GetPlayer(), m_Player.Get());
    // 2 counts the fixture's m_Player and the one held through the source.
    EXPECT_EQ(GetRefCount(m_Player.Get()), 2);
}
} // namespace
