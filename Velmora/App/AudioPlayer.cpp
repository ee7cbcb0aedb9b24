/*
 * Hands AudioPlayer::Create to the platform, which picks the concrete player.
 */
#include "Velmora/App/AudioPlayer.h"

#include "Velmora/System/Platform.h"

namespace Velmora
{
Ptr<AudioPlayer> AudioPlayer::Create()
{
    return Platform::CreateAudioPlayer();
}
} // namespace Velmora
