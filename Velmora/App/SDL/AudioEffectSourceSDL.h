#pragma once
// A sound effect (a chunk loaded by SDL_mixer) played on a mixer channel: a
// fixed one, or -1 for the first free channel, after which the source keeps
// the channel it was given.
#include "Velmora/App/AudioPlayer.h"
#include "Velmora/App/AudioSource.h"

struct Mix_Chunk;

namespace Velmora
{
class AudioEffectSourceSDL : public AudioSource
{
public:
    // Takes ownership of `chunk`.
    static Ptr<AudioSource> Create(Mix_Chunk* chunk, AudioPlayer* player, int channel)
    {
        return NewObject<AudioEffectSourceSDL>(chunk, player, channel);
    }

    AudioEffectSourceSDL(Mix_Chunk* chunk, AudioPlayer* player, int channel)
        : m_Chunk(chunk), m_Player(player), m_Channel(channel)
    {
    }
    ~AudioEffectSourceSDL() override;

    // Restarts the effect if its channel is still playing it.
    void Start(int loops) override;
    void Stop() override;
    // (milliseconds, loops)
    void FadeIn(int ms, int loops) override;
    void FadeOut(int ms) override;
    bool IsPlaying() override;

    // The channel last played on; -1 before the first play or after a failed one.
    I32 GetChannel() const { return m_Channel; }
    AudioPlayer* GetPlayer() const { return m_Player; }

private:
    // True when m_Channel names a channel that is playing this effect.
    bool IsOnChannel() const;
    // False (with a log line) when the output is closed or m_Channel is
    // neither -1 nor an allocated channel.
    bool IsChannelValid(char const* operation) const;

    Mix_Chunk* m_Chunk;
    Ptr<AudioPlayer> m_Player;
    I32 m_Channel;
};
} // namespace Velmora
