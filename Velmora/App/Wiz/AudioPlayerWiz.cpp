/*
 * Sets and reads the master volume through the OSS mixer device, falling back to the SDL player's
 * software volume when the device cannot be opened. Open, close and ioctl go through one
 * process-wide table, s_Device, which SetMixerDevice replaces and ResetMixerDevice restores.
 */
#include "Velmora/App/Wiz/AudioPlayerWiz.h"

#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"

namespace Velmora
{
// These checks tie the class's request constants to the OSS header's values at compile time.
static_assert(AudioPlayerWiz::WriteVolumeRequest == static_cast<unsigned long>(SOUND_MIXER_WRITE_VOLUME),
              "OSS volume write request");
static_assert(AudioPlayerWiz::ReadVolumeRequest == static_cast<unsigned long>(SOUND_MIXER_READ_VOLUME),
              "OSS volume read request");

namespace
{
char const MixerPath[] = "/dev/mixer";

int RealIoctl(int fd, unsigned long request, int* value)
{
    return ::ioctl(fd, request, value);
}

// The platform opens the device: a PC build never touches /dev/mixer.
AudioPlayerWiz::MixerDevice const s_Default = {Platform::OpenDevice, ::close, RealIoctl};
AudioPlayerWiz::MixerDevice s_Device = s_Default;
} // namespace

void AudioPlayerWiz::SetMixerDevice(MixerDevice const& device)
{
    s_Device = device;
}

AudioPlayerWiz::MixerDevice const& AudioPlayerWiz::GetDefaultMixerDevice()
{
    return s_Default;
}

void AudioPlayerWiz::ResetMixerDevice()
{
    s_Device = s_Default;
}

void AudioPlayerWiz::SetVolume(int volume)
{
    volume = ClampVolume(volume);
    int fd = s_Device.Open(MixerPath, O_RDWR);
    if (fd < 0)
    {
        Logger::Instance()->p("[D] ").p("/dev/mixer open failed.").pLF();
        // The SDL player clamps the volume and records m_Volume itself.
        AudioPlayerSDL::SetVolume(volume);
        return;
    }
    // OSS packs the left level in the low byte and the right in the next: 50 gives 50 | 12800 =
    // 12850.
    int value = volume | (volume << 8);
    s_Device.Ioctl(fd, WriteVolumeRequest, &value);
    s_Device.Close(fd);
    m_Volume = volume;
}

int AudioPlayerWiz::GetVolume()
{
    // The last value set is returned when the device cannot be opened or read.
    int volume = m_Volume;
    int fd = s_Device.Open(MixerPath, O_RDWR);
    if (fd < 0)
        return volume;
    int value = 0;
    if (s_Device.Ioctl(fd, ReadVolumeRequest, &value) >= 0)
        volume = ClampVolume(value & 0xFF);
    s_Device.Close(fd);
    return volume;
}
} // namespace Velmora
