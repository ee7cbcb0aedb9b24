#pragma once
// The audio player on SDL_mixer (SDL 1.2) with its software volume. There is
// one sound output per process: the first Init opens it, later ones share it
// and report the first opening's result, the last Exit closes it.
#include "Velmora/App/AudioPlayer.h"

namespace Velmora
{
class AudioPlayerSDL : public AudioPlayer
{
public:
    static Ptr<AudioPlayer> Create() { return NewObject<AudioPlayerSDL>(); }

    AudioPlayerSDL() : m_Volume(100) {}
    ~AudioPlayerSDL() override {}

    bool Init() override;
    void Exit() override;
    Ptr<AudioSource> AddMusic(std::string const& path) override;
    Ptr<AudioSource> AddFX(std::string const& path, int channel) override;
    void SetVolume(int volume) override;
    int GetVolume() override;

    // How many Inits the process's sound output has outstanding.
    static int GetUseCount();
    // True while SDL_mixer has the output open.
    static bool IsOutputOpen();

    // SDL_mixer's volume (0 to 128) for a master volume (0 to 100).
    static int ToMixerVolume(int volume) { return volume * 128 / 100; }
    static int ClampVolume(int volume) { return volume < 0 ? 0 : (volume > 100 ? 100 : volume); }

protected:
    I32 m_Volume; // 0 to 100

private:
    bool OpenOutput();
};
} // namespace Velmora
