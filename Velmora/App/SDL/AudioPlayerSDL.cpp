#include "Velmora/App/SDL/AudioPlayerSDL.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <cstring>

#include "Velmora/App/SDL/AudioEffectSourceSDL.h"
#include "Velmora/App/SDL/AudioMusicSourceSDL.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"
#include "Velmora/System/RegularFile.h"

namespace Velmora
{
namespace
{
// The process has one sound output, shared by every player.
int s_UseCount = 0;
bool s_OpenResult = false;

// Signed 16-bit little-endian samples.
Uint16 const SampleFormat = 0x8010;

// Gives SDL's audio back; SDL as a whole only when nothing else in the
// process (a window, say) still uses it.
void QuitAudio()
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}
} // namespace

bool AudioPlayerSDL::Init()
{
    if (s_UseCount++ > 0)
        return s_OpenResult;
    s_OpenResult = OpenOutput();
    return s_OpenResult;
}

bool AudioPlayerSDL::OpenOutput()
{
    bool started = SDL_Init(SDL_INIT_AUDIO) >= 0;
    bool opened = started && Mix_OpenAudio(m_Frequency, SampleFormat, m_Channels, m_ChunkSize) >= 0;
    // Where the platform allows it, a machine without a sound card (a PC)
    // still runs the program: SDL's silent output plays everything in real
    // time and discards the samples.
    char const* driver = std::getenv("SDL_AUDIODRIVER");
    if (!opened && Platform::IsSilentAudioAllowed() && !(driver && std::strcmp(driver, "dummy") == 0))
    {
        Logger::Instance()
            ->p("[W] ")
            .p("AudioPlayerSDL::Init: no sound output (")
            .p(SDL_GetError())
            .p("); using SDL's silent output.")
            .pLF();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        started = SDL_Init(SDL_INIT_AUDIO) >= 0;
        opened = started && Mix_OpenAudio(m_Frequency, SampleFormat, m_Channels, m_ChunkSize) >= 0;
    }
    if (!started)
    {
        Logger::Instance()->p("[E] ").p("SDL_Init failed: ").p(SDL_GetError()).pLF();
        return false;
    }
    if (!opened)
    {
        Logger::Instance()->p("[E] ").p("Mix_OpenAudio failed: ").p(SDL_GetError()).pLF();
        return false;
    }
    return true;
}

void AudioPlayerSDL::Exit()
{
    // More Exits than Inits would let a later Init skip opening the output.
    if (s_UseCount <= 0)
    {
        Logger::Instance()->p("[W] ").p("AudioPlayerSDL::Exit: the sound output is not in use.").pLF();
        return;
    }
    if (--s_UseCount == 0)
    {
        Mix_CloseAudio();
        QuitAudio();
    }
}

Ptr<AudioSource> AudioPlayerSDL::AddMusic(std::string const& path)
{
    Logger::Instance()->p("[D] ").p("Mix_LoadMUS ").p(path).pLF();
    // The mixer would wait for ever on a FIFO under the song's name: only a
    // regular file is handed over.
    Mix_Music* music = nullptr;
    if (RegularFile::CanRead(path))
        music = Mix_LoadMUS(path.c_str());
    else
        SDL_SetError("Couldn't open '%s'", path.c_str());
    if (!music)
    {
        Logger::Instance()->p("[E] ").p("AudioPlayerSDL::AddMusic: failed to load ").p(path).pLF();
        Logger::Instance()->p("[E] ").p("SDL ERROR: ").p(SDL_GetError()).pLF();
        return Ptr<AudioSource>();
    }
    return AudioMusicSourceSDL::Create(music, this);
}

Ptr<AudioSource> AudioPlayerSDL::AddFX(std::string const& path, int channel)
{
    Mix_Chunk* chunk = nullptr;
    if (channel < -1)
    {
        SDL_SetError("bad mixer channel %d", channel);
    }
    else
    {
        // The loader closes the stream, also when it fails.
        SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
        if (stream)
            chunk = Mix_LoadWAV_RW(stream, 1);
    }
    if (!chunk)
    {
        Logger::Instance()->p("[E] ").p("AudioPlayerSDL::AddFX: failed to load ").p(path).pLF();
        Logger::Instance()->p("[E] ").p("SDL ERROR: ").p(SDL_GetError()).pLF();
        return Ptr<AudioSource>();
    }
    return AudioEffectSourceSDL::Create(chunk, this, channel);
}

void AudioPlayerSDL::SetVolume(int volume)
{
    volume = ClampVolume(volume);
    int mixer = ToMixerVolume(volume);
    Mix_VolumeMusic(mixer);
    // Without an open output SDL_mixer has no channel table to set (and a
    // closed one would be walked all the same); opening starts the channels
    // at full volume.
    if (IsOutputOpen())
        Mix_Volume(-1, mixer);
    m_Volume = volume;
}

int AudioPlayerSDL::GetVolume()
{
    return m_Volume;
}

int AudioPlayerSDL::GetUseCount()
{
    return s_UseCount;
}

bool AudioPlayerSDL::IsOutputOpen()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}
} // namespace Velmora
