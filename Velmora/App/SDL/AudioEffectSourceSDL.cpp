#include "Velmora/App/SDL/AudioEffectSourceSDL.h"

#include <SDL_mixer.h>

#include "Velmora/App/SDL/AudioPlayerSDL.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
AudioEffectSourceSDL::~AudioEffectSourceSDL()
{
    // SDL_mixer halts every channel still playing the chunk before freeing it.
    if (m_Chunk)
        Mix_FreeChunk(m_Chunk);
}

void AudioEffectSourceSDL::Start(int loops)
{
    if (!IsChannelValid("Start"))
        return;
    if (m_Channel >= 0 && Mix_Playing(m_Channel))
        Mix_HaltChannel(m_Channel);
    m_Channel = Mix_PlayChannelTimed(m_Channel, m_Chunk, loops, -1);
}

void AudioEffectSourceSDL::Stop()
{
    // Channel -1 would halt every channel, and a channel that has moved on to
    // another sound is not ours to stop.
    if (IsOnChannel())
        Mix_HaltChannel(m_Channel);
}

void AudioEffectSourceSDL::FadeIn(int ms, int loops)
{
    if (!IsChannelValid("FadeIn"))
        return;
    m_Channel = Mix_FadeInChannelTimed(m_Channel, m_Chunk, loops, ms, -1);
}

void AudioEffectSourceSDL::FadeOut(int ms)
{
    if (IsOnChannel())
        Mix_FadeOutChannel(m_Channel, ms);
}

bool AudioEffectSourceSDL::IsPlaying()
{
    return IsOnChannel();
}

bool AudioEffectSourceSDL::IsOnChannel() const
{
    if (m_Channel < 0 || !AudioPlayerSDL::IsOutputOpen() || m_Channel >= Mix_AllocateChannels(-1))
        return false;
    return Mix_Playing(m_Channel) != 0 && Mix_GetChunk(m_Channel) == m_Chunk;
}

bool AudioEffectSourceSDL::IsChannelValid(char const* operation) const
{
    // Once the output is closed SDL_mixer has no channel table left, though
    // it still reports the old channel count.
    if (!AudioPlayerSDL::IsOutputOpen())
    {
        Logger::Instance()
            ->p("[E] ")
            .p("AudioEffectSourceSDL::")
            .p(operation)
            .p(": the sound output is not open.")
            .pLF();
        return false;
    }
    // SDL_mixer indexes its channel table with the number unchecked.
    if (m_Channel >= -1 && m_Channel < Mix_AllocateChannels(-1))
        return true;
    Logger::Instance()
        ->p("[E] ")
        .p("AudioEffectSourceSDL::")
        .p(operation)
        .p(": no mixer channel ")
        .p(m_Channel)
        .p(".")
        .pLF();
    return false;
}
} // namespace Velmora
