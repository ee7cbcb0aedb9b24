#pragma once
// The game's sound effects: the race's (a capsule's pickup, whose pitch climbs
// a major scale with the streak of capsules in a row and falls back when the
// streak breaks; a mine hit; a mine absorbed by the full shield; the perfect
// bonus) and the menus' (move, confirm, back). Each is one file of the data
// set loaded as an effect source of the audio player on a mixer channel of its
// own kind, so that a pickup never cuts a mine short; the master volume
// scales them with the music.
//
// A file that cannot be loaded costs one warning line and silence for that
// effect. With effects switched off nothing is loaded and nothing plays.
#include <string>

#include "Velmora/App/AudioPlayer.h"
#include "Velmora/App/AudioSource.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"

class SoundEffects
{
public:
    enum Effect
    {
        Mine,
        Shield,
        Perfect,
        MenuMove,
        MenuConfirm,
        MenuBack,
        // Pickup steps, from the scale's first note upwards.
        Pickup0,
        EffectCount = Pickup0 + 8
    };
    static constexpr int PickupSteps = EffectCount - Pickup0;

    // The mixer channels, one per kind of sound; SDL_mixer opens 8.
    static constexpr int PickupChannel = 0;
    static constexpr int HitChannel = 1; // mine and shield
    static constexpr int PerfectChannel = 2;
    static constexpr int MenuChannel = 3;

    // The folder the effects are read from, and the environment variable
    // that switches them off ("0").
    static constexpr char Folder[] = "./Data/Sounds/";
    static constexpr char SwitchVariable[] = "VELMORA_EFFECTS";

    static SoundEffects* Create() { return Velmora::NewObject<SoundEffects>(); }

    // True unless the environment sets VELMORA_EFFECTS to "0".
    static bool AreEnabledByEnvironment();
    // The effect's file name in the folder.
    static char const* GetFileName(Effect effect);
    static int GetChannel(Effect effect);
    // The pickup step for a streak that has just grown to `streak` (1 or more):
    // the scale's first note for the first capsule, one note higher for each
    // further one, staying on the top note.
    static Effect PickupFor(int streak);

    // Loads every effect from `folder` through the player; a missing one is
    // logged once and stays silent. With `enabled` false nothing is loaded.
    void Load(Velmora::AudioPlayer* player, std::string const& folder, bool enabled);
    void Play(Effect effect);
    void PlayPickup(int streak) { Play(PickupFor(streak)); }
    bool IsLoaded(Effect effect) const { return m_Sources[effect] != nullptr; }

private:
    Velmora::Ptr<Velmora::AudioSource> m_Sources[EffectCount];
};
