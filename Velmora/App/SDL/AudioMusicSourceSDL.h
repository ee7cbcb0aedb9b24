#pragma once
// A music stream loaded by SDL_mixer. SDL_mixer plays one music stream at a
// time, so every operation acts on that stream, whichever source it is called on.
#include "Velmora/App/AudioPlayer.h"
#include "Velmora/App/AudioSource.h"

struct _Mix_Music;

namespace Velmora
{
class AudioMusicSourceSDL : public AudioSource
{
public:
    // Takes ownership of `music`.
    static Ptr<AudioSource> Create(_Mix_Music* music, AudioPlayer* player)
    {
        return NewObject<AudioMusicSourceSDL>(music, player);
    }

    AudioMusicSourceSDL(_Mix_Music* music, AudioPlayer* player) : m_Music(music), m_Player(player) {}
    ~AudioMusicSourceSDL() override;

    void Start(int loops) override;
    void Stop() override;
    // (loops, milliseconds)
    void FadeIn(int loops, int ms) override;
    void FadeOut(int ms) override;
    bool IsPlaying() override;

    AudioPlayer* GetPlayer() const { return m_Player; }

private:
    _Mix_Music* m_Music;
    Ptr<AudioPlayer> m_Player;
};
} // namespace Velmora
