#pragma once
// A player for scripted races: steers the ship towards the lane of the next
// capsule ahead, with one tap of Left or Right every other frame, going
// round the mines it can see in time (not all of them). It decides from the race's own course, so a
// race it plays is the same on every run.
#include "Race/AudioTrack.h"
#include "Race/Race.h"
#include "Velmora/App/Input.h"
#include "Velmora/Track/HighwayGeometry.h"
#include "Velmora/Track/LaneGroup.h"

namespace FlowTest
{
class Autopilot
{
public:
    // The buttons for this frame, given the previous frame's.
    static Velmora::U32 Buttons(Race const& race, Velmora::U32 previous)
    {
        using namespace Velmora;
        U32 const steer = Input::ButtonLeft | Input::ButtonRight;
        AudioTrack* track = race.GetTrack();
        if ((previous & steer) != 0 || !track || !track->GetLanes() || !track->GetHighway())
            return 0;
        int const target = NextCapsuleLane(race, *track->GetLanes(), *track->GetHighway());
        if (target < race.GetLane())
            return Input::ButtonLeft;
        if (target > race.GetLane())
            return Input::ButtonRight;
        return 0;
    }

private:
    struct Ahead
    {
        Velmora::Fixed m_Time;
        int m_Lane; // the ship's lane that meets it: -1, 0 or 1
        bool m_IsCapsule;
    };

    // The lane whose next obstacle is the nearest capsule; a lane whose next
    // obstacle is a mine less than 0.7 s away is left, one further away is
    // not feared yet.
    static int NextCapsuleLane(Race const& race, Velmora::LaneGroup const& lanes,
                               Velmora::HighwayGeometry const& highway)
    {
        Velmora::Array<Ahead> ahead;
        Collect(race, lanes, highway, ahead);
        int best = race.GetLane();
        int bestValue = Value(ahead, best, race.GetSongTime());
        for (int lane = -1; lane <= 1; ++lane)
        {
            int const value = Value(ahead, lane, race.GetSongTime());
            if (value > bestValue)
            {
                best = lane;
                bestValue = value;
            }
        }
        return best;
    }

    static int Value(Velmora::Array<Ahead> const& ahead, int lane, Velmora::Fixed now)
    {
        Ahead const* first = nullptr;
        for (Ahead const& a : ahead)
            if (a.m_Lane == lane && (!first || a.m_Time < first->m_Time))
                first = &a;
        if (!first)
            return 0;
        int const ms = ((first->m_Time - now) * Velmora::Fixed(1000)).ToInt();
        if (first->m_IsCapsule)
            return 10000 - ms;
        return ms < 700 ? -10000 : 0;
    }

    // Every obstacle more than a tenth of a second ahead within the next
    // three seconds, with the lane the ship must be in to meet it.
    static void Collect(Race const& race, Velmora::LaneGroup const& lanes,
                        Velmora::HighwayGeometry const& highway, Velmora::Array<Ahead>& ahead)
    {
        using namespace Velmora;
        Fixed const now = race.GetSongTime();
        Fixed const soon = now + Fixed::FromRaw(6553);
        int const second = now.GetRaw() < 0 ? 0 : now.ToInt();
        for (int s = second; s < second + 3 && s < static_cast<int>(lanes.GetObstacles().size()); ++s)
        {
            auto const& obstacles = lanes.GetObstacles()[static_cast<std::size_t>(s)];
            auto const& times = lanes.GetObstacleTimes()[static_cast<std::size_t>(s)];
            for (std::size_t i = 0; i < obstacles.size() && i < times.size(); ++i)
            {
                Node* first = obstacles[i]->GetChild(0);
                Drawable* body = first ? first->Cast<Drawable>() : nullptr;
                Vector3T<Fixed> centre, surface, up, side;
                if (times[i] <= soon || !body || !highway.Eval(times[i], centre, surface, up, side))
                    continue;
                Vector3T<Fixed> const d = obstacles[i]->GetTranslation() - surface;
                Fixed const across = d.x * side.x + d.y * side.y + d.z * side.z;
                Ahead a;
                a.m_Time = times[i];
                a.m_Lane = across > Fixed(2) ? 1 : (across < Fixed(-2) ? -1 : 0);
                a.m_IsCapsule = body->GetShader() != lanes.GetInactiveShader();
                ahead.push_back(a);
            }
        }
    }
};
} // namespace FlowTest
