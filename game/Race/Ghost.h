#pragma once
// The ghost of a song's best run: its ship rides the road in the lane the best
// run took at the same song time, and the best run's score at that time gives
// the difference the HUD shows. The run is read when the race is entered and
// used only when it was raced on the same track file; the ship (a Player built
// as a ghost) is kept for every later race.
#include <string>

#include "Race/Player.h"
#include "Race/RunFile.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"

class Ghost
{
public:
    // Reads the best run at `runPath` for a race on the track `track`; with a
    // run that fits, builds the ship (once, with the player's ship texture) and
    // hangs it under `parent`. False (logged) when there is no run, it does not
    // fit or the ship is missing.
    bool Enter(std::string const& runPath, TrackStamp const& track, Velmora::Group* parent,
               Velmora::Texture* shipTexture);
    // Takes the ship out of the scene and forgets the run.
    void Leave();

    // A run is loaded for this race.
    bool HasRun() const { return m_HasRun; }
    // Shown or hidden by the player; the run is followed either way.
    void SetShown(bool shown);
    bool IsShown() const { return m_Shown; }

    // Moves the ship's target lane to the run's lane at `time` (song times
    // only go forward within a race).
    void Follow(Velmora::Fixed time);
    // The run's score at `time`, as Follow left it.
    int GetScore() const { return m_Score; }
    int GetLane() const;

    Player* GetPlayer() const { return m_Player; }
    BestRun const& GetRun() const { return m_Run; }

private:
    BestRun m_Run;
    Velmora::Ptr<Player> m_Player;
    std::size_t m_NextLane = 0;
    std::size_t m_NextScore = 0;
    int m_Score = 0;
    bool m_HasRun = false;
    bool m_Shown = true;
};
