#include "Velmora/App/SDL/AudioMusicSourceSDL.h"

#include <SDL_mixer.h>

namespace Velmora
{
AudioMusicSourceSDL::~AudioMusicSourceSDL()
{
    // SDL_mixer halts the music first if it is the one playing.
    if (m_Music)
        Mix_FreeMusic(m_Music);
}

void AudioMusicSourceSDL::Start(int loops)
{
    Mix_PlayMusic(m_Music, loops);
}

void AudioMusicSourceSDL::Stop()
{
    Mix_HaltMusic();
}

void AudioMusicSourceSDL::FadeIn(int loops, int ms)
{
    Mix_FadeInMusic(m_Music, loops, ms);
}

void AudioMusicSourceSDL::FadeOut(int ms)
{
    Mix_FadeOutMusic(ms);
}

bool AudioMusicSourceSDL::IsPlaying()
{
    return Mix_PlayingMusic() != 0;
}
} // namespace Velmora
