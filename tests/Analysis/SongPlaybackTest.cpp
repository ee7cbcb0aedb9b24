// The songs the analysis takes must also play: the game hands them to
// SDL_mixer 1.2 (AudioPlayerSDL), which on Debian decodes MP3 with libmad and
// FLAC with libFLAC. Played on SDL's silent output, with a probe on the mix.
#include <atomic>
#include <cstdlib>

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "Velmora/App/SDL/AudioPlayerSDL.h"
#include "Velmora/Memory/Ptr.h"

using namespace Velmora;
using SongSynth::Content;
using namespace TestSupport;

namespace
{
// The loudest sample SDL_mixer has mixed. (The engine's audio tests have one
// too, beside an Ogg/Vorbis encoder whose header cannot meet Tremor's here.)
class PeakProbe
{
public:
    PeakProbe() { Mix_SetPostMix(&PeakProbe::Mixed, this); }
    ~PeakProbe() { Mix_SetPostMix(nullptr, nullptr); }
    int GetPeak() const { return m_Peak; }

private:
    static void Mixed(void* self, Uint8* stream, int length)
    {
        PeakProbe* probe = static_cast<PeakProbe*>(self);
        Sint16 const* samples = reinterpret_cast<Sint16 const*>(stream);
        int peak = probe->m_Peak;
        for (int i = 0; i < length / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        probe->m_Peak = peak;
    }

    std::atomic<int> m_Peak{0};
};

// Waits until 'done' holds or 'seconds' have passed; true when it held.
template<class Condition>
bool WaitFor(Condition done, double seconds)
{
    for (int i = 0; i < static_cast<int>(seconds * 100) && !done(); ++i)
        SDL_Delay(10);
    return done();
}
} // namespace

TEST(SongPlayback, SdlMixerPlaysOggMp3AndStereo16BitFlac)
{
    EnvSetting driver("SDL_AUDIODRIVER", "dummy");
    TempDir folder;
    LogCapture log;
    Ptr<AudioPlayer> player = AudioPlayerSDL::Create();
    ASSERT_TRUE(player->Init());
    player->SetVolume(100);

    struct Case
    {
        char const* m_Name;
        int m_Rate;
        int m_Channels;
        int m_FlacBits;
        int m_Mp3Bitrate;
    } const cases[] = {
        {"tone.ogg", 44100, 2, 16, 0},  {"tone.mp3", 44100, 2, 16, 0},  {"mono.mp3", 22050, 1, 16, 0},
        {"cbr.MP3", 48000, 2, 16, 128}, {"tone.flac", 44100, 2, 16, 0},
        // Not mono FLAC, nor 8- or 24-bit FLAC: SDL_mixer 1.2 loads them but
        // mixes silence (its FLAC player takes 16-bit stereo only); see the README.
    };
    for (Case const& c : cases)
    {
        SongSynth::SongSpec spec = MakeSpec(Content::Tone, c.m_Rate, c.m_Channels, c.m_Rate * 6 / 10);
        spec.m_ToneBin = 10; // a low tone: every format keeps its level
        spec.m_FlacBits = c.m_FlacBits;
        spec.m_Mp3Bitrate = c.m_Mp3Bitrate;
        std::string const song = WriteSong(folder, c.m_Name, spec);
        Ptr<AudioSource> music = player->AddMusic(song);
        ASSERT_TRUE(music) << c.m_Name << log.Text();
        PeakProbe probe;
        music->Start(0);
        EXPECT_TRUE(music->IsPlaying()) << c.m_Name;
        // The tone (half scale) reaches the mix, and the song ends by itself.
        EXPECT_TRUE(WaitFor([&] { return probe.GetPeak() > 8000; }, 10.0))
            << c.m_Name << " peak " << probe.GetPeak();
        EXPECT_TRUE(WaitFor([&] { return !music->IsPlaying(); }, 10.0)) << c.m_Name;
        music->Stop();
    }
    player->Exit();
}
