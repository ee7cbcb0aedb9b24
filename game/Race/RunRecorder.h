#pragma once
// Keeps the lane changes and score changes of the race under way, for the
// best run it may become. Room for the whole race is reserved when the race
// is entered, so the race's frames never allocate; a race that changes lanes
// more often than that room allows (a lane change nearly every frame) is not
// kept, and says so.
#include "Race/RunFile.h"
#include "Velmora/Math/Fixed.h"

class RunRecorder
{
public:
    // Most lane changes a second of song is given room for.
    static constexpr int LaneChangesPerSecond = 16;

    // Empties the recording and reserves room for a race of `duration` with
    // `obstacles` obstacles (a score changes only when one is touched); the
    // ship starts on lane 0 with score 0, which are not recorded.
    void Begin(TrackStamp const& track, Velmora::Fixed duration, int obstacles);
    // The frame's lane and score at song time `time`; a change from the last
    // one is recorded.
    void Record(Velmora::Fixed time, int lane, int score);
    // Every change of the race fitted in the room reserved.
    bool IsComplete() const { return !m_Overflowed; }
    // The changes so far (the final score is the race's to set).
    BestRun const& GetRun() const { return m_Run; }

private:
    BestRun m_Run;
    int m_Lane = 0;
    int m_Score = 0;
    bool m_Overflowed = false;
};
