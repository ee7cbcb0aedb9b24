#pragma once
// The console's audio player: SDL_mixer for the sound, the OSS hardware mixer
// (/dev/mixer) for the master volume, so SDL_mixer's own volumes stay full.
#include "Velmora/App/SDL/AudioPlayerSDL.h"

namespace Velmora
{
class AudioPlayerWiz : public AudioPlayerSDL
{
public:
    // OSS requests on the mixer device: the master volume, left in the low
    // byte, right in the next.
    static constexpr unsigned long WriteVolumeRequest = 0xC0044D00ul;
    static constexpr unsigned long ReadVolumeRequest = 0x80044D00ul;

    // The calls that reach the mixer device; tests put a simulated device here.
    struct MixerDevice
    {
        int (*Open)(const char* path, int flags);
        int (*Close)(int fd);
        int (*Ioctl)(int fd, unsigned long request, int* value);
    };
    static void SetMixerDevice(MixerDevice const& device);
    // The real device on the console. A PC build never touches /dev/mixer: its
    // default device fails to open, so the software volume is used.
    static MixerDevice const& GetDefaultMixerDevice();
    static void ResetMixerDevice();

    static Ptr<AudioPlayer> Create() { return NewObject<AudioPlayerWiz>(); }

    // The console's sound driver wants small mixing buffers.
    AudioPlayerWiz() { m_ChunkSize = 1024; }
    ~AudioPlayerWiz() override {}

    void SetVolume(int volume) override;
    int GetVolume() override;
};
} // namespace Velmora
