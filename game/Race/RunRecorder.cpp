/*
 * Records a race as changes only. Begin clears the run and reserves room for it. Record, given
 * each lane and score, appends a mark whenever either differs from the last recorded value.
 */
#include "Race/RunRecorder.h"

#include "Velmora/System/Logger.h"

using namespace Velmora;

void RunRecorder::Begin(TrackStamp const& track, Fixed duration, int obstacles)
{
    m_Run.m_Track = track;
    m_Run.m_Score = 0;
    m_Run.m_Lanes.clear();
    m_Run.m_Scores.clear();
    // Whole seconds plus one: 90.5 s gives 91, and a duration of zero or less gives 1.
    int const seconds = duration > Fixed(0) ? duration.GetRaw() / 65536 + 1 : 1;
    m_Run.m_Lanes.reserve(static_cast<std::size_t>(seconds) * LaneChangesPerSecond + 16);
    m_Run.m_Scores.reserve(static_cast<std::size_t>(obstacles > 0 ? obstacles : 0) + 16);
    // Lane 0 and score 0 are the baseline, so staying in the middle lane records nothing.
    m_Lane = 0;
    m_Score = 0;
    m_Overflowed = false;
}

void RunRecorder::Record(Fixed time, int lane, int score)
{
    if (m_Overflowed)
        return;
    if (lane != m_Lane)
    {
        // The reserved capacity is the limit: once it is full, recording stops for good and the
        // array is not grown during the race.
        if (m_Run.m_Lanes.size() == m_Run.m_Lanes.capacity())
        {
            m_Overflowed = true;
            Logger::Instance()->p("[W] ").p("Race: too many lane changes; this run is not kept.").pLF();
            return;
        }
        m_Run.m_Lanes.push_back(LaneMark{time, lane});
        m_Lane = lane;
    }
    if (score != m_Score)
    {
        if (m_Run.m_Scores.size() == m_Run.m_Scores.capacity())
        {
            m_Overflowed = true;
            Logger::Instance()->p("[W] ").p("Race: too many score changes; this run is not kept.").pLF();
            return;
        }
        m_Run.m_Scores.push_back(ScoreMark{time, score});
        m_Score = score;
    }
}
