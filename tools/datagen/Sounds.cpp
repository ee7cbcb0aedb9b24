#include "Sounds.h"

#include <cmath>
#include <cstdio>

namespace Datagen
{
namespace
{
double const Pi = 3.14159265358979323846;

// The loudest an effect gets, of full scale (-13 dBFS): the synthesised songs
// peak about 10 dB higher.
double const Peak = 0.224;

// A signal built in floating point, then rounded to 16 bits at the end.
typedef std::vector<double> Signal;

Signal Silence(double seconds)
{
    return Signal(static_cast<std::size_t>(seconds * SoundRate + 0.5), 0.0);
}

// Adds a sine sweeping from f0 to f1 Hz (exponentially) from `start` for
// `length` seconds, with a short attack and an exponential decay of `decay`
// seconds; `harmonic` adds the octave at that share for a rounder tone.
void AddTone(Signal& s, double start, double length, double f0, double f1, double level, double decay,
             double harmonic = 0.0)
{
    std::size_t const first = static_cast<std::size_t>(start * SoundRate);
    std::size_t const count = static_cast<std::size_t>(length * SoundRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i)
    {
        double const t = static_cast<double>(i) / SoundRate;
        double const f = f0 * std::pow(f1 / f0, t / length);
        phase += 2.0 * Pi * f / SoundRate;
        double const attack = t < 0.003 ? t / 0.003 : 1.0;
        // A 5 ms fade at the end so that no effect ends in a click.
        double const tail = length - t < 0.005 ? (length - t) / 0.005 : 1.0;
        double const env = attack * tail * std::exp(-t / decay);
        s[first + i] += level * env * (std::sin(phase) + harmonic * std::sin(2.0 * phase));
    }
}

// Adds noise (a fixed generator, so the files are the same on every build)
// through a one-pole low-pass at `cutoff` Hz, decaying over `decay` seconds.
void AddNoise(Signal& s, double start, double length, double cutoff, double level, double decay)
{
    std::size_t const first = static_cast<std::size_t>(start * SoundRate);
    std::size_t const count = static_cast<std::size_t>(length * SoundRate);
    std::uint32_t state = 0x1234567u;
    double const a = 1.0 - std::exp(-2.0 * Pi * cutoff / SoundRate);
    double low = 0.0;
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        double const white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        low += a * (white - low);
        double const t = static_cast<double>(i) / SoundRate;
        double const tail = length - t < 0.005 ? (length - t) / 0.005 : 1.0;
        s[first + i] += level * tail * std::exp(-t / decay) * low;
    }
}

// Scales the signal so that its loudest sample is `peak` of full scale.
std::vector<std::int16_t> To16(Signal const& s, double peak)
{
    double most = 0.0;
    for (double v : s)
        most = std::fabs(v) > most ? std::fabs(v) : most;
    double const gain = most > 0.0 ? peak * 32767.0 / most : 0.0;
    std::vector<std::int16_t> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(s[i] * gain));
    return out;
}

// The major scale from C6 upwards: the pickup's pitch for streak steps 0 ... 7.
double PickupFrequency(int step)
{
    static int const semitones[PickupSteps] = {0, 2, 4, 5, 7, 9, 11, 12};
    return 1046.5 * std::pow(2.0, semitones[step] / 12.0);
}

void Put(std::vector<Sound>& sounds, char const* name, Signal const& s, double peak)
{
    sounds.push_back(Sound{name, To16(s, peak)});
}
} // namespace

std::vector<Sound> BuildSounds()
{
    std::vector<Sound> sounds;
    for (int step = 0; step < PickupSteps; ++step)
    {
        // A bright bell blip: the note with a little of its octave, a quick
        // decay, and a faint chime a fifth above.
        Signal s = Silence(0.16);
        double const f = PickupFrequency(step);
        AddTone(s, 0.0, 0.16, f, f, 1.0, 0.05, 0.3);
        AddTone(s, 0.0, 0.10, f * 1.5, f * 1.5, 0.25, 0.03);
        char name[32];
        std::snprintf(name, sizeof(name), "pickup%d.wav", step);
        Put(sounds, name, s, Peak * 0.8);
    }
    {
        // The mine: a low thud falling from 160 to 45 Hz under a burst of
        // dark noise.
        Signal s = Silence(0.40);
        AddTone(s, 0.0, 0.40, 160.0, 45.0, 1.0, 0.12);
        AddNoise(s, 0.0, 0.30, 900.0, 2.5, 0.07);
        Put(sounds, "mine.wav", s, Peak);
    }
    {
        // The shield: a metallic ping, two close high partials beating,
        // sliding up a little.
        Signal s = Silence(0.30);
        AddTone(s, 0.0, 0.30, 1800.0, 2100.0, 1.0, 0.09);
        AddTone(s, 0.0, 0.30, 2710.0, 3150.0, 0.6, 0.06);
        AddNoise(s, 0.0, 0.02, 6000.0, 0.8, 0.01);
        Put(sounds, "shield.wav", s, Peak * 0.8);
    }
    {
        // The perfect bonus: a rising major arpeggio C6 E6 G6 C7, each note
        // 70 ms, the last ringing on.
        Signal s = Silence(0.45);
        double const notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};
        for (int i = 0; i < 4; ++i)
            AddTone(s, 0.07 * i, 0.45 - 0.07 * i, notes[i], notes[i], 1.0, i == 3 ? 0.12 : 0.05, 0.2);
        Put(sounds, "perfect.wav", s, Peak);
    }
    {
        // Menu move: a tiny tick.
        Signal s = Silence(0.04);
        AddTone(s, 0.0, 0.04, 1500.0, 1500.0, 1.0, 0.012);
        Put(sounds, "move.wav", s, Peak * 0.6);
    }
    {
        // Menu confirm: two notes upwards (G5, D6).
        Signal s = Silence(0.18);
        AddTone(s, 0.0, 0.08, 784.0, 784.0, 1.0, 0.04, 0.3);
        AddTone(s, 0.07, 0.11, 1174.7, 1174.7, 1.0, 0.05, 0.3);
        Put(sounds, "confirm.wav", s, Peak * 0.7);
    }
    {
        // Menu back: a short slide downwards.
        Signal s = Silence(0.14);
        AddTone(s, 0.0, 0.14, 900.0, 450.0, 1.0, 0.06, 0.3);
        Put(sounds, "back.wav", s, Peak * 0.7);
    }
    return sounds;
}

bool WriteWav(std::string const& path, std::vector<std::int16_t> const& samples, int rate)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::uint32_t const channels = 2;
    std::uint32_t const data = static_cast<std::uint32_t>(samples.size() * 2 * channels);
    std::vector<unsigned char> bytes;
    auto put32 = [&bytes](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&bytes](std::uint32_t v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&bytes](char const* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + data);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1); // PCM
    put16(channels);
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate) * channels * 2);
    put16(channels * 2);
    put16(16);
    tag("data");
    put32(data);
    for (std::int16_t v : samples)
        for (std::uint32_t c = 0; c < channels; ++c)
            put16(static_cast<std::uint16_t>(v));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
} // namespace Datagen
