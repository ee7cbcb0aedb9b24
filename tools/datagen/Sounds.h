#pragma once
// The game's sound effects, synthesised: short 16-bit stereo WAV files at the
// audio output's rate (44100 Hz), each well under half a second and peaking
// well below full scale, so that the music stays the loudest thing heard.
#include <cstdint>
#include <string>
#include <vector>

namespace Datagen
{
// Output rate of the game's audio player.
constexpr int SoundRate = 44100;
// Steps of the pickup's scale: one WAV per step, "pickup0.wav" ... "pickup7.wav".
constexpr int PickupSteps = 8;

// One effect: its file name and its samples (mono; written to both channels).
struct Sound
{
    std::string m_Name;
    std::vector<std::int16_t> m_Samples;
};

// Every effect the game plays.
std::vector<Sound> BuildSounds();

// Writes a canonical 16-bit PCM WAV file, the mono samples on both channels.
bool WriteWav(std::string const& path, std::vector<std::int16_t> const& samples, int rate);
} // namespace Datagen
