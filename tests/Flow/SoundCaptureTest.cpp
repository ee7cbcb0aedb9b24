// What is really heard: SDL's disk audio driver writes the mixed output to a
// file (a FIFO the test reads) while a scripted race runs. The game and the
// mixer move in lock step (one mixer buffer is let through whenever the
// game's clock has passed it), so every sample of the
// capture can be foretold: the song (a FLAC file, played as its exact samples)
// from the buffer the race started it in, and each effect file from the
// buffer after the frame whose pickup or mine played it, on the channel of
// its kind. The capture must be that, sample for sample; each effect's start
// within one mixer buffer of its time on the race's clock; and with the
// effects switched off, the song alone.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <thread>

#include "GameSession.h"
#include "Race/SoundEffects.h"
#include "host/engine/HostClock.h"
#include "tests/Support/FifoWatchdog.h"

namespace FlowTest
{
namespace
{
int const Rate = 44100;
int const BufferFrames = 4096; // the audio player's chunk size
std::atomic<int> s_Mixed{0};

void CountMixedBuffer(void*, Uint8*, int)
{
    ++s_Mixed;
}

// One effect started by a frame: its channel and file.
struct Played
{
    int m_Channel;
    std::string m_File;
};

// A frame's effects, the mixer buffer they start in (counted from the lock
// step's start) and the race clock's time then.
struct FrameSounds
{
    int m_Buffer;
    double m_SongTime;
    std::vector<Played> m_Played;
};

struct Capture
{
    std::vector<std::int16_t> m_Samples; // the whole output, interleaved stereo
    int m_MusicBuffer = -1;              // the buffer (of the lock step) the song started in
    int m_FadeBuffer = -1;               // the buffer the race began to fade the song out in
    std::vector<FrameSounds> m_Frames;
    int m_Volume = 0; // the player's master volume, 0 ... 100
};

std::vector<std::int16_t> ReadSamples(std::string const& path, std::size_t skip)
{
    std::vector<unsigned char> const bytes = TestSupport::ReadBytes(path);
    std::vector<std::int16_t> samples;
    for (std::size_t i = skip; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return samples;
}

SongSynth::SongSpec SongSpec()
{
    SongSynth::SongSpec spec;
    spec.m_Frames = 16L * Rate;
    spec.m_Tempo = 128.0;
    spec.m_Seed = 3;
    return spec;
}

// SDL's disk driver writes into a FIFO that holds less than one mixer
// buffer: the mixer's thread then waits in its write until the test has read
// the buffer before, and mixes exactly one more buffer for each one the test
// reads. The mixer never holds the audio lock while it waits, so the game's
// frames run between two buffers as they would between two mixes.
class Gate
{
public:
    explicit Gate(std::string const& path)
    {
        EXPECT_TRUE(TestSupport::MakeFifo(path));
        m_Fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(m_Fd, 0);
        EXPECT_GE(::fcntl(m_Fd, F_SETPIPE_SZ, 4096), 0);
        ::fcntl(m_Fd, F_SETFL, 0);
    }
    ~Gate()
    {
        if (m_Drain.joinable())
        {
            m_Drain.join();
            if (m_Fd >= 0)
                ::close(m_Fd);
        }
        else if (m_Fd >= 0)
        {
            // Left early (a failed check): the game, shut after this, must
            // not wait for ever in a write nobody reads.
            int const fd = m_Fd;
            std::thread(
                [fd]
                {
                    char chunk[4096];
                    while (::read(fd, chunk, sizeof(chunk)) > 0)
                    {
                    }
                    ::close(fd);
                })
                .detach();
        }
    }
    // Reads one buffer's bytes; the mixer then mixes the next buffer, which
    // this waits for. False at the end of the stream.
    bool Next()
    {
        int const before = s_Mixed;
        if (!Read(BufferFrames * 4))
            return false;
        while (s_Mixed == before)
            std::this_thread::yield();
        return true;
    }
    // Reads whatever comes until the writer closes (while the output is shut).
    void DrainInBackground()
    {
        m_Drain = std::thread([this] { Read(static_cast<std::size_t>(-1)); });
    }
    std::vector<std::int16_t> Samples()
    {
        if (m_Drain.joinable())
            m_Drain.join();
        std::vector<std::int16_t> samples;
        for (std::size_t i = 0; i + 1 < m_Bytes.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(m_Bytes[i] | (m_Bytes[i + 1] << 8)));
        return samples;
    }

private:
    bool Read(std::size_t count)
    {
        unsigned char chunk[4096];
        while (count > 0)
        {
            ssize_t const n = ::read(m_Fd, chunk, count < sizeof(chunk) ? count : sizeof(chunk));
            if (n <= 0)
                return false;
            m_Bytes.insert(m_Bytes.end(), chunk, chunk + n);
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }
    int m_Fd = -1;
    std::vector<unsigned char> m_Bytes;
    std::thread m_Drain;
};

// Races the song named on the command line with the autopilot, the output
// captured through a FIFO at `fifo`.
Capture RaceAndCapture(bool effects, std::string const& fifo)
{
    Capture capture;
    GameSession game;
    TestSupport::EnvSetting driver("SDL_AUDIODRIVER", "disk");
    TestSupport::EnvSetting output("SDL_DISKAUDIOFILE", fifo.c_str());
    // The mixer waits on the test, not on a clock.
    TestSupport::EnvSetting delay("SDL_DISKAUDIODELAY", "0");
    TestSupport::EnvSetting onOff(SoundEffects::SwitchVariable, effects ? "1" : "0");
    std::string error;
    EXPECT_TRUE(SongSynth::WriteFlac(game.Music("song.flac"), SongSpec(), &error)) << error;
    Gate gate(fifo);
    if (!game.Start({"sonavex", game.Music("song.flac")}))
    {
        ADD_FAILURE() << "the game did not start";
        return capture;
    }
    Mix_SetPostMix(CountMixedBuffer, nullptr);
    int const origin = s_Mixed;
    capture.m_Volume = game.Game().GetAudioPlayer()->GetVolume();

    U32 buttons = 0;
    int collected = 0, mines = 0, energy = 0;
    for (int frame = 0; frame < 5000; ++frame)
    {
        // The mixer catches up with the game's clock.
        double const now = Velmora::HostClock::GetTicks() / 1e6;
        while ((s_Mixed - origin + 1) * static_cast<double>(BufferFrames) / Rate <= now)
            if (!gate.Next())
            {
                ADD_FAILURE() << "the output ended";
                return capture;
            }
        Race* race = game.Game().GetRace();
        bool const racing = game.Game().GetState() == MainApp::StatePlay && race;
        if (racing)
        {
            buttons = Autopilot::Buttons(*race, buttons);
            // A situation for every effect: a bonus for every two capsules in
            // a row, and the bar kept full until the first mine, which the
            // shield takes.
            race->SetPerfectPicks(2);
            if (mines == 0)
                race->SetEnergy(Race::EnergyLevels - 1);
            energy = race->GetEnergy();
        }
        int const stateBefore = game.Game().GetState();
        if (!game.Frame(racing ? buttons : 0))
            break;
        race = game.Game().GetRace();
        // Whatever this frame started is mixed into the next buffer.
        int const buffer = s_Mixed - origin;
        if (stateBefore != MainApp::StatePlay && game.Game().GetState() == MainApp::StatePlay)
            capture.m_MusicBuffer = buffer;
        if (game.Game().GetState() != MainApp::StatePlay || !race)
        {
            if (capture.m_MusicBuffer >= 0)
                break;
            continue;
        }
        if (capture.m_FadeBuffer < 0 && race->GetSongTime() + Velmora::Fixed(2) >= race->GetSongDuration())
            capture.m_FadeBuffer = buffer;
        // What the race did in this frame, by the rules the effects follow.
        FrameSounds sounds{buffer, race->GetSongTime().ToFloat(), {}};
        for (; collected < race->GetCapsulesCollected(); ++collected)
        {
            // More than one in a frame: the streak rose by each.
            int const streak = race->GetStreak() - (race->GetCapsulesCollected() - collected - 1);
            SoundEffects::Effect const pickup = SoundEffects::PickupFor(streak);
            sounds.m_Played.push_back({SoundEffects::GetChannel(pickup), SoundEffects::GetFileName(pickup)});
            if (streak > 0 && streak % race->GetPerfectPicks() == 0)
                sounds.m_Played.push_back({SoundEffects::PerfectChannel, "perfect.wav"});
        }
        for (; mines < race->GetMinesHit(); ++mines)
            sounds.m_Played.push_back(
                {SoundEffects::HitChannel, energy == Race::EnergyLevels - 1 ? "shield.wav" : "mine.wav"});
        if (!sounds.m_Played.empty())
            capture.m_Frames.push_back(sounds);
    }
    Mix_SetPostMix(nullptr, nullptr);
    // The output is shut while the rest is read.
    gate.DrainInBackground();
    game.Stop();
    capture.m_Samples = gate.Samples();
    return capture;
}

std::int16_t Clip(int value)
{
    return static_cast<std::int16_t>(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
}

// SDL's mixing of one source into the output: scaled by volume / 128,
// truncated, added, clipped.
void MixInto(std::vector<std::int16_t>& out, std::size_t at, std::vector<std::int16_t> const& source,
             std::size_t from, std::size_t count, int volume)
{
    for (std::size_t i = 0; i < count && at + i < out.size() && from + i < source.size(); ++i)
        out[at + i] = Clip(out[at + i] + source[from + i] * volume / 128);
}

// The output foretold from the music's first buffer on: the song, then the
// effects channel by channel in SDL_mixer's order, each effect cut off by the
// next on its channel.
std::vector<std::int16_t> Foretell(Capture const& capture, std::size_t length, bool effects,
                                   std::map<std::string, std::vector<std::int16_t>> const& files)
{
    int const volume = capture.m_Volume * 128 / 100;
    std::size_t const bufferSamples = 2 * BufferFrames;
    std::vector<std::int16_t> out(length, 0);
    std::vector<std::int16_t> const music = SongSynth::Render16(SongSpec());
    // Buffer by buffer: within one, the song first, then the channels.
    struct Voice
    {
        std::string m_File;
        std::size_t m_Start; // sample of the output where it starts
    };
    std::map<int, std::vector<Voice>> channels;
    for (FrameSounds const& f : capture.m_Frames)
        for (Played const& p : f.m_Played)
            if (effects)
                channels[p.m_Channel].push_back(
                    {p.m_File, static_cast<std::size_t>(f.m_Buffer - capture.m_MusicBuffer) * bufferSamples});
    for (std::size_t at = 0; at < length; at += bufferSamples)
    {
        MixInto(out, at, music, at, bufferSamples, volume);
        for (auto const& channel : channels)
        {
            // The voice playing on the channel in this buffer: the last one started by then.
            Voice const* playing = nullptr;
            for (Voice const& v : channel.second)
                if (v.m_Start <= at)
                    playing = &v;
            if (playing)
                MixInto(out, at, files.at(playing->m_File), at - playing->m_Start, bufferSamples, volume);
        }
    }
    return out;
}

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

TEST(SoundCapture, EachEffectIsHeardAtItsTimeAndNoneWhenSwitchedOff)
{
    TestSupport::TempDir dir("sonavex-capture");
    Capture const on = RaceAndCapture(true, dir.File("on.fifo"));
    Capture const off = RaceAndCapture(false, dir.File("off.fifo"));
    ASSERT_GE(on.m_MusicBuffer, 0);
    ASSERT_GE(off.m_MusicBuffer, 0);

    std::map<std::string, std::vector<std::int16_t>> files;
    for (int i = 0; i < SoundEffects::EffectCount; ++i)
    {
        std::string const name = SoundEffects::GetFileName(static_cast<SoundEffects::Effect>(i));
        files[name] = ReadSamples("Data/Sounds/" + name, 44);
        ASSERT_FALSE(files[name].empty()) << name;
    }

    // Every kind of the race's effects happened.
    std::map<std::string, int> kinds;
    for (FrameSounds const& f : on.m_Frames)
        for (Played const& p : f.m_Played)
            ++kinds[p.m_File.substr(0, 4)];
    EXPECT_GT(kinds["pick"], 10);
    EXPECT_GT(kinds["perf"], 0);
    EXPECT_GT(kinds["mine"] + kinds["shie"], 0);

    // Each effect within one mixer buffer of the race clock's time.
    for (FrameSounds const& f : on.m_Frames)
    {
        double const heard = (f.m_Buffer - on.m_MusicBuffer) * static_cast<double>(BufferFrames) / Rate;
        EXPECT_LE(std::fabs(heard - f.m_SongTime), static_cast<double>(BufferFrames) / Rate)
            << f.m_Played[0].m_File << " at " << f.m_SongTime;
    }

    for (Capture const* c : {&on, &off})
    {
        SCOPED_TRACE(c == &on ? "effects on" : "effects off");
        // The song starts in the capture's first sounding buffer: nothing plays before it.
        std::size_t first = 0;
        while (first < c->m_Samples.size() && c->m_Samples[first] == 0)
            ++first;
        std::size_t const bufferSamples = 2 * BufferFrames;
        std::size_t const start = first / bufferSamples * bufferSamples;
        // Up to the race's fade-out.
        ASSERT_GT(c->m_FadeBuffer, c->m_MusicBuffer);
        std::size_t const length =
            static_cast<std::size_t>(c->m_FadeBuffer - c->m_MusicBuffer) * bufferSamples;
        ASSERT_GE(c->m_Samples.size(), start + length);
        std::vector<std::int16_t> const expected = Foretell(*c, length, c == &on, files);
        std::size_t wrong = 0, firstWrong = length;
        for (std::size_t i = 0; i < length; ++i)
            if (c->m_Samples[start + i] != expected[i])
            {
                ++wrong;
                firstWrong = std::min(firstWrong, i);
            }
        EXPECT_EQ(wrong, 0u) << "first at " << firstWrong / 2 / static_cast<double>(Rate) << " s";
    }
    // The effects-off race played the very same race, with nothing but the song.
    EXPECT_EQ(off.m_Frames.size(), on.m_Frames.size());

    // How loud the effects sit under the music, as heard: the two captures'
    // difference over each effect's span against the song under it, and
    // the effect's loudest sample against the song's loudest.
    std::size_t const bufferSamples = 2 * BufferFrames;
    auto startOf = [](Capture const& c)
    {
        std::size_t first = 0;
        while (first < c.m_Samples.size() && c.m_Samples[first] == 0)
            ++first;
        return first / (2 * BufferFrames) * (2 * BufferFrames);
    };
    std::size_t const onStart = startOf(on), offStart = startOf(off);
    std::size_t const span = static_cast<std::size_t>(on.m_FadeBuffer - on.m_MusicBuffer) * bufferSamples;
    double musicPeak = 0.0;
    for (std::size_t i = 0; i < span; ++i)
        musicPeak = std::max(musicPeak, std::fabs(static_cast<double>(off.m_Samples[offStart + i])));
    struct Loudness
    {
        double m_Peak = 0.0, m_EffectSquares = 0.0, m_MusicSquares = 0.0;
    };
    std::map<std::string, Loudness> loudness;
    for (FrameSounds const& f : on.m_Frames)
    {
        // By the effects a frame started (the bonus comes with a pickup).
        std::string const& file = f.m_Played.back().m_File;
        std::string kind;
        for (Played const& p : f.m_Played)
            kind += (kind.empty() ? "" : " with ") +
                    (p.m_File.compare(0, 6, "pickup") == 0 ? "pickup" : p.m_File);
        std::size_t const at = static_cast<std::size_t>(f.m_Buffer - on.m_MusicBuffer) * bufferSamples;
        Loudness& l = loudness[kind];
        for (std::size_t i = at; i < at + files[file].size() && i < span; ++i)
        {
            double const music = off.m_Samples[offStart + i];
            double const effect = on.m_Samples[onStart + i] - music;
            l.m_Peak = std::max(l.m_Peak, std::fabs(effect));
            l.m_EffectSquares += effect * effect;
            l.m_MusicSquares += music * music;
        }
    }
    std::cout << "song: peak " << Db(musicPeak / 32768.0) << " dBFS at volume " << on.m_Volume << "\n";
    for (auto const& l : loudness)
    {
        std::cout << l.first << ": peak " << Db(l.second.m_Peak / musicPeak) << " dB under the song's peak, "
                  << Db(std::sqrt(l.second.m_EffectSquares / l.second.m_MusicSquares))
                  << " dB (RMS) under the song while it sounds\n";
        EXPECT_LT(l.second.m_Peak, musicPeak) << l.first << " is louder than the music";
        EXPECT_LT(l.second.m_EffectSquares, l.second.m_MusicSquares)
            << l.first << " is louder than the music";
    }
}
} // namespace
} // namespace FlowTest
