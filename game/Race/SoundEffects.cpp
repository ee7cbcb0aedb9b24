/*
 * Maps each effect to its file name and mixer channel, picks the pickup note for a streak, and
 * loads and plays the effect sources. Load fills one source slot per effect, and Play reads that
 * slot. A slot left empty keeps its effect silent, so Play and PlayPickup may be called whether or
 * not Load found the files.
 */
#include "Race/SoundEffects.h"

#include <cstdlib>
#include <cstring>

#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

bool SoundEffects::AreEnabledByEnvironment()
{
    char const* value = std::getenv(SwitchVariable);
    // Only the exact value "0" switches effects off; an unset variable, "", "00" or "false" all
    // leave them on.
    return !(value && std::strcmp(value, "0") == 0);
}

char const* SoundEffects::GetFileName(Effect effect)
{
    static char const* const names[EffectCount] = {
        "mine.wav",    "shield.wav",  "perfect.wav", "move.wav",    "confirm.wav",
        "back.wav",    "pickup0.wav", "pickup1.wav", "pickup2.wav", "pickup3.wav",
        "pickup4.wav", "pickup5.wav", "pickup6.wav", "pickup7.wav",
    };
    return effect >= 0 && effect < EffectCount ? names[effect] : "";
}

int SoundEffects::GetChannel(Effect effect)
{
    switch (effect)
    {
    case Mine:
    case Shield:
        return HitChannel;
    case Perfect:
        return PerfectChannel;
    case MenuMove:
    case MenuConfirm:
    case MenuBack:
        return MenuChannel;
    default:
        return PickupChannel;
    }
}

// A streak of 1 gives Pickup0, 3 gives Pickup2, and 8 or more gives Pickup7; 0 or less is held at
// Pickup0.
SoundEffects::Effect SoundEffects::PickupFor(int streak)
{
    int step = streak - 1;
    if (step < 0)
        step = 0;
    if (step > PickupSteps - 1)
        step = PickupSteps - 1;
    return static_cast<Effect>(Pickup0 + step);
}

void SoundEffects::Load(AudioPlayer* player, std::string const& folder, bool enabled)
{
    // Every slot is emptied first, so a second Load that is switched off or has no player leaves
    // nothing from the first one playing.
    for (Ptr<AudioSource>& source : m_Sources)
        source = nullptr;
    if (!enabled)
    {
        Logger::Instance()->p("[I] ").p("Sound effects are off (").p(SwitchVariable).p("=0).").pLF();
        return;
    }
    if (!player)
        return;
    for (int i = 0; i < EffectCount; ++i)
    {
        Effect const effect = static_cast<Effect>(i);
        std::string const path = folder + GetFileName(effect);
        // A missing file is only worth the one line below, not the player's.
        if (RegularFile::CanRead(path))
            m_Sources[i] = player->AddFX(path, GetChannel(effect));
        // An unreadable file and a source the player did not return both end up here.
        if (!m_Sources[i])
            Logger::Instance()->p("[W] ").p("Sound effect ").p(path).p(" missing: it stays silent.").pLF();
    }
}

void SoundEffects::Play(Effect effect)
{
    if (effect >= 0 && effect < EffectCount && m_Sources[effect])
        m_Sources[effect]->Start(0);
}
