#pragma once
// The race of one song: the course, the ship and the chase camera, the rules
// of collecting capsules and hitting mines (score, energy, streak, perfect
// picks), the HUD read-outs, the star field and the two effects, and the end
// of the race with its fade-out. Everything runs on the song clock, which
// reads 0 when the music starts.
//
// The game's Play state owns one Race for the whole run: Enter when the state
// is entered, Start right after the music started, Step every frame and Leave
// when the state is left. The HUD, the fade overlay, the star field, the fog
// and the effects are built on the first race and only shown and hidden
// afterwards; the course is built anew for every race.
//
// Every race is recorded (lane and score changes, RunRecorder); the game keeps
// the record as the song's best run when the race takes rank 1 (SaveRun). A
// best run on file that was raced on the same track file rides along as a
// ghost (Ghost), with the difference to its score in the HUD; X and Y pressed
// together show or hide it.
#include <string>

#include "Race/AudioTrack.h"
#include "Race/Ghost.h"
#include "Race/PerfectEffect.h"
#include "Race/PickupEffect.h"
#include "Race/Player.h"
#include "Race/RaceClock.h"
#include "Race/RaceHud.h"
#include "Race/SoundEffects.h"
#include "Race/RunRecorder.h"
#include "Race/Starfield.h"
#include "Velmora/App/AudioSource.h"
#include "Velmora/App/Input.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/Fog.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/ImageGeometry.h"
#include "Velmora/Scene/LookTransform.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Types.h"

class Race
{
public:
    // Where the race hangs its objects, and what it borrows.
    struct Scene
    {
        Velmora::Group* m_SceneRoot;      // "SceneRoot": highway, lanes, ship, camera rig
        Velmora::Group* m_SceneTransform; // "SceneTransform": fog, star transform
        Velmora::Group* m_HudGroup;       // the interface's HUD group: the HUD and the fade go below it
        Velmora::Shader* m_BigFontShader; // score and time read-outs
        Velmora::Shader* m_GuiShader;     // energy bars and time frame
        SoundEffects* m_Sounds = nullptr; // pickups, mines, shield and bonus; none: silent
    };

    static constexpr int EnergyLevels = RaceHud::EnergyLevels; // energy 0 ... 5, one bar image each
    // Pressed together (one of them newly), they show or hide the ghost.
    static constexpr Velmora::U32 GhostButtons = Velmora::Input::ButtonX | Velmora::Input::ButtonY;

    static Race* Create() { return Velmora::NewObject<Race>(); }

    Race();
    ~Race();
    Race(Race const&) = delete;
    Race& operator=(Race const&) = delete;

    // Sets up a race of the song: the course from songPath + ".trk" under the
    // scene root, the ship, on the first race the HUD, the fade, the star field,
    // the fog and the effects; then the scoring is reset and shown, the fade
    // made transparent and hidden, and the clock set to 0. The recording starts
    // empty, and the best run songPath + ".run", or its place in the user's data folder, rides along as the ghost when it
    // was raced on this track file. False (logged) when
    // the course is not valid or the ship is missing; call Leave in any case.
    // `music` (may be null) receives the fade-out at the end.
    bool Enter(Scene const& scene, std::string const& songPath, Velmora::AudioSource* music);
    // The song clock reads 0 at these timer ticks (right after the music
    // started). The ship, the camera and the read-outs are placed for song
    // time 0 at once, so the first frame drawn shows the start of the race.
    void Start(Velmora::U32 ticks);
    // One frame of the race with this frame's and the previous frame's buttons,
    // the frame's delta time and the timer ticks now. True once the song clock
    // is past the duration: the race is over.
    bool Step(Velmora::U32 buttons, Velmora::U32 prevButtons, Velmora::Fixed deltaTime, Velmora::U32 ticks);
    // Takes the course and the ship out of the scene and hides the star field.
    // Safe after a failed Enter and when nothing was entered.
    void Leave();

    // Replaces the best run of the song (songPath + ".run") with this race's
    // recording, crash-safe; call it after the race when its score took rank 1
    // of the song's table. False (logged) when the recording is incomplete or
    // the run could not be written, which costs only the ghost.
    bool SaveRun(std::string const& songPath) const;
    BestRun const& GetRecording() const { return m_Recorder.GetRun(); }
    bool IsRecordingComplete() const { return m_Recorder.IsComplete() && m_HasTrackStamp; }

    // The ghost shown or hidden, for this race and the following ones (the
    // buttons in the race flip it too).
    void SetGhostShown(bool shown) { m_Ghost.SetShown(shown); }
    bool IsGhostShown() const { return m_Ghost.IsShown(); }
    Ghost const& GetGhost() const { return m_Ghost; }
    // The current score minus the best run's at this song time.
    int GetScoreDifference() const { return m_Score - m_Ghost.GetScore(); }

    // The rule for one obstacle the ship touched (a capsule or a mine), then the
    // score and energy read-outs; with null only the read-outs.
    void ApplyPickup(Velmora::Transform* obstacle);

    // Capsules in a row that earn a bonus on a course with this many capsules:
    // 5 below 100, 10 from 100 to 199, and so on.
    static int PerfectPicksFor(int capsules);

    // The chase camera, for the draw traversal; null before the first Enter.
    Velmora::Camera* GetCamera() const;

    int GetScore() const { return m_Score; }
    int GetEnergy() const { return m_Energy; }
    int GetStreak() const { return m_Streak; }
    int GetPerfectPicks() const { return m_PerfectPicks; }
    int GetLane() const;
    Velmora::Fixed GetSongTime() const { return m_SongTime; }
    Velmora::Fixed GetSongDuration() const { return m_SongDuration; }
    RaceClock const& GetClock() const { return m_Clock; }
    bool IsFinished() const { return m_Finished; }
    Velmora::Fixed GetLastMissedTime() const { return m_LastMissedTime; }
    // The capsule whose miss waits until it can no longer be touched; null if none.
    Velmora::LookTransform* GetPendingMiss() const { return m_PendingMiss; }
    Velmora::Vector4T<float> GetPickupColor() const { return m_PickupColor; }
    // Obstacles touched since Enter.
    int GetCapsulesCollected() const { return m_CapsulesCollected; }
    int GetMinesHit() const { return m_MinesHit; }

    // For setting up a situation in a test; the read-outs follow at the next pickup.
    void SetScore(int score) { m_Score = score; }
    void SetEnergy(int energy) { m_Energy = energy; }
    void SetStreak(int streak) { m_Streak = streak; }
    void SetPerfectPicks(int picks) { m_PerfectPicks = picks; }

    AudioTrack* GetTrack() const { return m_Track; }
    Player* GetPlayer() const { return m_Player; }
    Velmora::Group* GetPlayHud() const { return m_Hud.GetGroup(); }
    Velmora::TextGeometry* GetScoreText() const { return m_Hud.GetScoreText(); }
    Velmora::TextGeometry* GetTimeText() const { return m_Hud.GetTimeText(); }
    Velmora::TextGeometry* GetDifferenceText() const { return m_Hud.GetDifferenceText(); }
    Velmora::ImageGeometry* GetEnergyBar(int energy) const { return m_Hud.GetEnergyBar(energy); }
    Velmora::ImageGeometry* GetFade() const { return m_Hud.GetFade(); }
    Velmora::LookTransform* GetStarTransform() const { return m_StarTransform; }
    Starfield* GetStarfield() const { return m_Starfield; }
    Velmora::Fog* GetFog() const { return m_Fog; }
    PickupEffect* GetPickupEffect() const { return m_PickupEffect; }
    PerfectEffect* GetPerfectEffect() const { return m_PerfectEffect; }

private:
    void BuildDecorations(Scene const& scene);
    void ResetScoring();

    // The steps of a frame, in their order.
    void LaneInput(Velmora::U32 pressed);
    void GhostInput(Velmora::U32 buttons, Velmora::U32 pressed);
    void SidewaysMotion(Player& p, Velmora::Fixed deltaTime);
    void Placement();
    void CourseTime();
    void Collisions();
    void CountMisses();
    bool CanStillBeTouched(Velmora::LookTransform const* capsule) const;
    void CountPendingMiss();
    void FadePickupColor(Velmora::Fixed deltaTime);
    void ShowDifference();
    bool EndCheck(Velmora::U32 pressed);

    // The race.
    Velmora::Ptr<AudioTrack> m_Track;
    Velmora::Ptr<Player> m_Player;
    RaceClock m_Clock;
    Velmora::Fixed m_SongTime;
    Velmora::Fixed m_SongDuration;
    bool m_Finished;
    int m_Score;
    int m_Energy;
    int m_PerfectPicks;
    int m_Streak;
    Velmora::Fixed m_LastMissedTime;
    // A capsule the song clock has passed that the ship may still touch: its
    // miss is counted once it can no longer be touched, or before any other
    // pickup (in the order the clock passed them).
    Velmora::Ptr<Velmora::LookTransform> m_PendingMiss;
    // The road's direction at the ship, from the last placement.
    Velmora::Vector3T<Velmora::Fixed> m_Forward;
    Velmora::Vector4T<float> m_PickupColor;
    int m_CapsulesCollected;
    int m_MinesHit;
    Velmora::Ptr<Velmora::AudioSource> m_Music;
    SoundEffects* m_Sounds;

    // The HUD and the fade overlay.
    RaceHud m_Hud;

    // This race's recording and the best run's ghost.
    RunRecorder m_Recorder;
    Ghost m_Ghost;
    bool m_HasTrackStamp;

    // The race scene's decorations.
    Velmora::Ptr<Velmora::LookTransform> m_StarTransform;
    Velmora::Ptr<Velmora::Shader> m_StarShader;
    Velmora::Ptr<Starfield> m_Starfield;
    Velmora::Ptr<Velmora::Fog> m_Fog;
    Velmora::Ptr<PickupEffect> m_PickupEffect;
    Velmora::Ptr<PerfectEffect> m_PerfectEffect;
};
