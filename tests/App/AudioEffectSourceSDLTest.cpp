/*
 * Runs AudioEffectSourceSDL against a live AudioPlayerSDL and checks channel choice, playing
 * state, fades, error logging and volume, using SDL_mixer's own channel state and the peak level
 * read by OutputProbe. Each test gets a fresh temp directory with two generated WAV files and an
 * initialised player. Effects are loaded through the player's AddFX and held by the fixture, so
 * they outlive the test body. TearDown halts every mixer channel before closing the player, so no
 * sound carries into the next test.
 */
#include "Velmora/App/SDL/AudioEffectSourceSDL.h"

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
class AudioEffectSourceSDLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 0.3-second clip ends well within the waits below. The 3-second one is still playing
        // whenever a test checks it right after starting.
        WriteText(m_Dir.File("short.wav"), MakeWav(0.3));
        WriteText(m_Dir.File("long.wav"), MakeWav(3.0, 660.0));
        m_Player = AudioPlayerSDL::Create();
        ASSERT_TRUE(m_Player->Init());
    }
    void TearDown() override
    {
        // Halting runs while the output is still open. Both steps are skipped when a test has
        // already exited and cleared the player.
        if (m_Player)
            Mix_HaltChannel(-1);
        if (m_Player)
            m_Player->Exit();
    }
    AudioEffectSourceSDL* Load(std::string const& name, int channel)
    {
        // The stored Ptr keeps the source alive, and the raw pointer returned below is valid only
        // while m_Sources holds it.
        m_Sources.push_back(m_Player->AddFX(m_Dir.File(name), channel));
        EXPECT_NE(m_Sources.back().Get(), nullptr) << name;
        return static_cast<AudioEffectSourceSDL*>(m_Sources.back().Get());
    }

    TempDir m_Dir;
    Ptr<AudioPlayer> m_Player;
    Array<Ptr<AudioSource>> m_Sources;
};

TEST_F(AudioEffectSourceSDLTest, PlaysOnAFreeChannelUntilTheEnd)
{
    OutputProbe probe;
    AudioEffectSourceSDL* effect = Load("short.wav", -1);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->Is(AudioSource::ID));
    // Before the first Start the channel is still the requested -1, meaning any free channel.
    // Start replaces it with the channel SDL_mixer picked.
    EXPECT_EQ(effect->GetChannel(), -1);
    EXPECT_FALSE(effect->IsPlaying());
    effect->Start(0);
    EXPECT_GE(effect->GetChannel(), 0);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !effect->IsPlaying(); }, 5.0));
    EXPECT_GT(probe.GetPeak(), 8000);
}

TEST_F(AudioEffectSourceSDLTest, StartingAPlayingEffectRestartsItOnItsChannel)
{
    AudioEffectSourceSDL* fixed = Load("long.wav", 3);
    AudioEffectSourceSDL* any = Load("long.wav", -1);
    fixed->Start(-1);
    EXPECT_EQ(fixed->GetChannel(), 3);
    // On a fixed channel a second Start replays on channel 3 and does not take a new channel.
    fixed->Start(-1);
    EXPECT_EQ(fixed->GetChannel(), 3);
    EXPECT_TRUE(fixed->IsPlaying());

    any->Start(-1);
    int channel = any->GetChannel();
    ASSERT_GE(channel, 0);
    EXPECT_NE(channel, 3);
    any->Start(-1);
    EXPECT_EQ(any->GetChannel(), channel);
    // Exactly two channels are busy, because each restart reused its own channel.
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(AudioEffectSourceSDLTest, StopAndFadeOutTouchOnlyTheirOwnSound)
{
    AudioEffectSourceSDL* other = Load("long.wav", -1);
    AudioEffectSourceSDL* idle = Load("long.wav", -1);
    other->Start(-1);
    // Never played: its channel is "any", which must not halt every channel.
    idle->Stop();
    idle->FadeOut(10);
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_TRUE(other->IsPlaying());

    // A channel taken over by another effect is no longer this one's.
    AudioEffectSourceSDL* first = Load("short.wav", 5);
    AudioEffectSourceSDL* second = Load("long.wav", 5);
    first->Start(0);
    second->Start(-1);
    // The second effect took channel 5 from the first, so the first no longer reports playing and
    // its Stop must leave channel 5 alone.
    EXPECT_FALSE(first->IsPlaying());
    first->Stop();
    EXPECT_TRUE(second->IsPlaying());
    second->Stop();
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_TRUE(other->IsPlaying());
}

TEST_F(AudioEffectSourceSDLTest, FadesInAndOut)
{
    OutputProbe probe;
    AudioEffectSourceSDL* effect = Load("long.wav", -1);
    effect->FadeIn(50, -1); // milliseconds first, then loops
    EXPECT_GE(effect->GetChannel(), 0);
    EXPECT_TRUE(effect->IsPlaying());
    // SDL_mixer fades out only a channel that has some volume.
    EXPECT_TRUE(WaitFor([&] { return probe.GetPeak() > 8000; }, 5.0));
    effect->FadeOut(100);
    EXPECT_TRUE(WaitFor([&] { return !effect->IsPlaying(); }, 5.0));
}

TEST_F(AudioEffectSourceSDLTest, AChannelBeyondTheMixersIsRefused)
{
    LogCapture log;
    AudioEffectSourceSDL* effect = Load("short.wav", 99);
    effect->Start(0);
    effect->FadeIn(10, 0);
    EXPECT_FALSE(effect->IsPlaying());
    effect->Stop();
    // A refused Start or FadeIn reaches no mixer channel, so nothing plays.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(log.Contains("[E] AudioEffectSourceSDL::Start: no mixer channel 99."));
}

TEST_F(AudioEffectSourceSDLTest, ASourceMayOutliveTheOutput)
{
    AudioEffectSourceSDL* effect = Load("long.wav", -1);
    LogCapture log;
    effect->Start(-1);
    // Exit closes the output while the effect still lives in m_Sources.
    m_Player->Exit();
    m_Player = nullptr;
    // Nothing plays without an output; every operation stays harmless.
    EXPECT_FALSE(effect->IsPlaying());
    effect->Stop();
    effect->FadeOut(10);
    effect->Start(0);
    effect->FadeIn(10, 0);
    EXPECT_FALSE(effect->IsPlaying());
    // Releasing the sources after the output is gone must also be harmless.
    m_Sources.clear();
    EXPECT_TRUE(log.Contains("[E] AudioEffectSourceSDL::Start: the sound output is not open."));
}

TEST_F(AudioEffectSourceSDLTest, TheVolumeScalesEffects)
{
    OutputProbe probe;
    m_Player->SetVolume(0);
    AudioEffectSourceSDL* effect = Load("long.wav", -1);
    effect->Start(-1);
    SDL_Delay(300);
    // At volume 0 the effect plays but the output stays silent. Raising the volume makes the same
    // effect audible without a restart.
    EXPECT_EQ(probe.GetPeak(), 0);
    m_Player->SetVolume(100);
    probe.Reset();
    EXPECT_TRUE(WaitFor([&] { return probe.GetPeak() > 8000; }, 5.0));
}
} // namespace
