#include "Velmora/App/AudioPlayer.h"

#if defined(VELMORA_PLATFORM_HOST)
#include "Velmora/App/SDL/AudioPlayerSDL.h"
#else
#include "Velmora/App/Wiz/AudioPlayerWiz.h"
#endif

namespace Velmora
{
Ptr<AudioPlayer> AudioPlayer::Create()
{
#if defined(VELMORA_PLATFORM_HOST)
    // A PC has no hardware mixer of ours to drive: SDL_mixer's software
    // volume does the job.
    return NewObject<AudioPlayerSDL>();
#else
    return NewObject<AudioPlayerWiz>();
#endif
}
} // namespace Velmora
