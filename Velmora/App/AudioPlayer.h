#pragma once
// The audio player: opens the sound output, loads music and sound effects into
// sources and keeps one master volume from 0 to 100. Each platform has its own
// implementation, made by AudioPlayer::Create.
#include <string>

#include "Velmora/App/AudioSource.h"
#include "Velmora/Types.h"

namespace Velmora
{
class AudioPlayer : public Object
{
    VELMORA_CLASS_ID(Object, "AUP0")

public:
    // The platform's player, not yet initialised.
    static Ptr<AudioPlayer> Create();

    AudioPlayer() : m_Frequency(44100), m_Channels(2), m_ChunkSize(4096) {}
    ~AudioPlayer() override {}

    virtual bool Init() = 0;
    virtual void Exit() = 0;
    // None when the file cannot be loaded.
    virtual Ptr<AudioSource> AddMusic(std::string const& path) = 0;
    // `channel` is the mixer channel to play on, -1 for any free one.
    virtual Ptr<AudioSource> AddFX(std::string const& path, int channel) = 0;
    // 0 to 100; other values are clamped.
    virtual void SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;

    I32 GetFrequency() const { return m_Frequency; }
    I16 GetChannels() const { return m_Channels; }
    I32 GetChunkSize() const { return m_ChunkSize; }

protected:
    I32 m_Frequency; // output rate in Hz
    I16 m_Channels;  // 2: stereo
    I32 m_ChunkSize; // samples per mixing buffer
};
} // namespace Velmora
