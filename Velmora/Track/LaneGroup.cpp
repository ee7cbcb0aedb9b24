/*
 * Turns the highway's control points into obstacles and runs them through the race. Construct
 * smooths the points, finds where a band's step changes sign above a fifth of its range, and calls
 * AddObstacle. AddObstacle evaluates the road relative to a per-second origin and files each
 * hidden obstacle under its whole second, in buckets of obstacles, spin rates and times whose k-th
 * entries belong together, plus one origin per second. SetCurrentTime, called per frame after
 * Construct, enables the coming seconds within a budget, moves their obstacles to the highway's
 * current origin and animates the good ones. The lookup and removal calls work on a single
 * second's bucket.
 */
#include "Velmora/Track/LaneGroup.h"

#include "Velmora/Math/Smooth.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Random.h"

namespace Velmora
{
namespace
{
// At most this many obstacles are switched on per change of second.
constexpr int ShowBudget = 15;

// Truncates toward zero: raw 0x28000 (2.5 s) gives 2, and any time strictly between -1 s and 1 s
// gives 0.
int WholeSeconds(Fixed time)
{
    return time.GetRaw() / 65536;
}

int Sign(Fixed v)
{
    return v > Fixed::Zero ? 1 : (v < Fixed::Zero ? -1 : 0);
}

// Index 0 is x, 1 is y and any other index z.
Fixed Component(Vector3T<Fixed> const& v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}

// The shader of an obstacle's geometry, or null when it has none.
Drawable* GetObstacleDrawable(LookTransform const* obstacle)
{
    // An obstacle built from a prototype without polygon geometry has no child, so it is never
    // animated nor reported as missed.
    if (obstacle->GetNumChildren() == 0)
        return nullptr;
    Node* child = obstacle->GetChild(0);
    return child ? child->Cast<Drawable>() : nullptr;
}

Vector3T<Fixed> WorldTranslation(Transform const* t)
{
    // Entries 12 to 14 of the world matrix, so distances are taken between world placements rather
    // than local translations.
    Matrix4T<Fixed> const& m = t->GetWorldMatrix();
    return Vector3T<Fixed>(m[12], m[13], m[14]);
}
} // namespace

// m_CurrentSecond starts at -1 so the first SetCurrentTime always sees a new second; hiding second
// -1 then does nothing because ShowSecond rejects it.
LaneGroup::LaneGroup() : m_ObstacleDistance(40), m_CurrentSecond(-1), m_GoodCount(0), m_BadCount(0) {}

LaneGroup::~LaneGroup() {}

void LaneGroup::Construct()
{
    Logger::Instance()->p("[I] ").p("LaneGroup::Construct.").pLF();
    // Nothing is placed without both prototypes and a highway with a positive duration.
    if (!m_GoodObstacle || !m_BadObstacle || !m_Highway || m_Highway->GetDuration() <= Fixed::Zero)
    {
        Logger::Instance()->p("[E] ").p("LaneGroup::ConstructLane: invalid data, cannot create Lane").pLF();
        return;
    }
    // The times are copied and the raw points read in place, while a separate copy is smoothed, so
    // the highway's own arrays are left as they are.
    Array<Fixed> const times = m_Highway->GetTimes();
    Array<Vector3T<Fixed>> const& raw = m_Highway->GetControlPoints();
    Array<Vector3T<Fixed>> smooth = raw;
    Smooth(smooth, 3);
    Fixed const duration = m_Highway->GetDuration();

    // A band places obstacles only above 20 % of its range.
    Vector3T<Fixed> const lo = m_Highway->GetMinBounds();
    Vector3T<Fixed> const hi = m_Highway->GetMaxBounds();
    // 0x3333 is just under 0.2: with lo.x 1 and hi.x 11 the x threshold is about 3.
    Fixed const fifth = Fixed::FromRaw(0x3333);
    Vector3T<Fixed> const threshold(lo.x + (hi.x - lo.x) * fifth, lo.y + (hi.y - lo.y) * fifth,
                                    lo.z + (hi.z - lo.z) * fifth);

    // The same track always gets the same spin rates.
    Random::Seed(static_cast<unsigned int>(raw.size()));

    // The smaller size, so arrays of different lengths are not read past either end.
    std::size_t const count = times.size() < smooth.size() ? times.size() : smooth.size();
    // Obstacles only from 2 s up to, not including, 2 s before the end; this also keeps
    // AddObstacle's eighth-second look-ahead before the duration.
    Fixed const earliest(2);
    Fixed const latest = duration - Fixed(2);
    Vector3T<Fixed> previous;
    for (std::size_t i = 1; i < count; ++i)
    {
        // The step into point i; a band turns at i when this step's sign differs from the previous
        // step's, e.g. previous x +0.5 and this x -0.3. Leaving a flat run also counts, since Sign
        // gives 0 for the flat step.
        Vector3T<Fixed> const d = smooth[i] - smooth[i - 1];
        if (times[i] >= earliest && times[i] < latest)
        {
            // The band that turns with the largest step; x before y before z on a tie.
            int taken = -1;
            Fixed largest;
            for (int c = 0; c < 3; ++c)
            {
                Fixed const dc = Component(d, c);
                // Zero steps, steps continuing the previous direction and levels below the
                // threshold place nothing.
                if (dc == Fixed::Zero || Sign(dc) == Sign(Component(previous, c)) ||
                    Component(smooth[i], c) < Component(threshold, c))
                    continue;
                Fixed const magnitude = Fixed::Absolute(dc);
                if (taken < 0 || magnitude > largest)
                {
                    taken = c;
                    largest = magnitude;
                }
            }
            if (taken >= 0)
            {
                // x goes to lane 2, y to lane 1 and z to lane 0.
                int const lane = 2 - taken;
                // Rising above the smoothed level: a good one.
                if (Component(raw[i], taken) < Component(smooth[i], taken))
                {
                    AddObstacle(times[i], lane, m_GoodObstacle, m_ActiveShader);
                    ++m_GoodCount;
                }
                else
                {
                    AddObstacle(times[i], lane, m_BadObstacle, m_InactiveShader);
                    ++m_BadCount;
                }
            }
        }
        // Updated for every point, inside the time window or not, so the first point inside it is
        // tested against its real preceding step.
        previous = d;
    }
    Logger::Instance()
        ->p("[I] ")
        .p("LaneGroup::Construct done, Good #")
        .p(m_GoodCount)
        .p(" Bad #")
        .p(m_BadCount)
        .pLF();
}

void LaneGroup::AddObstacle(Fixed time, int lane, Transform* prototype, Shader* shader)
{
    // The obstacles of a second share the origin of the first one's stretch
    // of road (the whole second lies within a few dozen units of it).
    int const second = WholeSeconds(time);
    // Only the first obstacle of a second asks the highway for a stretch origin; later ones reuse
    // the stored one, because FollowOrigin shifts a whole bucket by a single difference and needs
    // all its places relative to the same origin.
    bool const firstOfSecond = second < 0 || static_cast<std::size_t>(second) >= m_Obstacles.size() ||
                               m_Obstacles[static_cast<std::size_t>(second)].empty();
    Vector3T<I32> const origin = !m_Highway
                                     ? Vector3T<I32>()
                                     : (firstOfSecond ? m_Highway->GetStretchOriginAt(time)
                                                      : m_SecondOrigins[static_cast<std::size_t>(second)]);
    Vector3T<Fixed> ahead, unused, centre, surface, up, side;
    // The point an eighth of a second ahead (0x2000) is only a look target; its surface, up and
    // side go to a scratch vector. Either call fails at or past the duration.
    if (!m_Highway ||
        !m_Highway->EvalFrom(origin, time + Fixed::FromRaw(0x2000), ahead, unused, unused, unused) ||
        !m_Highway->EvalFrom(origin, time, centre, surface, up, side))
    {
        Logger::Instance()->p("[W] ").p("LaneGroup::AddObstacle: Eval failed.").pLF();
        return;
    }
    // Negative times are dropped here, after evaluation, since a bucket index must be at least 0.
    if (time < Fixed::Zero)
        return;
    int const s = WholeSeconds(time);

    // Lanes lie 0.45 road widths apart across the road, half a unit above it;
    // bad obstacles float a quarter unit higher.
    Fixed const l(lane - 1);
    // 0x7333 is about 0.45; with width 4 the spacing is 1.8.
    Fixed const spacing = m_Highway->GetWidth() * Fixed::FromRaw(0x7333);
    Fixed const half = Fixed::FromRaw(0x8000);
    Vector3T<Fixed> const base = (side * half) * l + up * half;
    Obstacle::Kind const kind = prototype && prototype == m_BadObstacle.Get() ? Obstacle::Bad : Obstacle::Good;
    Vector3T<Fixed> const lift = kind == Obstacle::Bad ? up * Fixed::FromRaw(0x4000) : Vector3T<Fixed>::Zero;
    Vector3T<Fixed> const across = (side * spacing) * l;
    // Altogether surface + up/2 + side*l*(0.5 - spacing) + lift: with width 4, lane 2 (l = 1) lies
    // 1.3 side units on the negative side, lane 0 as far on the positive side and lane 1 on the
    // centre.
    Vector3T<Fixed> const position = (base + surface) - across + lift;
    // The same offsets from the point ahead, so the obstacle looks along the road and keeps its
    // lane.
    Vector3T<Fixed> const target = (base + ahead) - across + lift;

    Array<Ptr<PolygonGeometry>> geometries;
    SearchTreeType<PolygonGeometry>(prototype, geometries);
    Ptr<LookTransform> obstacle = Obstacle::Create(kind);
    // Only the first polygon geometry found under the prototype is used, and it carries the given
    // shader.
    if (!geometries.empty())
    {
        Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
        geometry->m_Data = geometries[0]->m_Data;
        geometry->SetStatic(0xFFFFFFFFu);
        geometry->SetShader(shader);
        geometry->SetParent(obstacle);
    }
    // Hidden until ShowSecond enables it for a coming second.
    obstacle->m_Enabled = 0;
    obstacle->SetParent(this);
    obstacle->SetTranslation(position);
    obstacle->SetLookAt(target);
    obstacle->SetUp(up);

    std::size_t const bucket = static_cast<std::size_t>(s);
    // The three per-obstacle tables and the origins grow together and never shrink; seconds with
    // no obstacle keep empty buckets.
    if (m_Obstacles.size() < bucket + 1)
    {
        m_Obstacles.resize(bucket + 1);
        m_SpinRates.resize(bucket + 1);
        m_ObstacleTimes.resize(bucket + 1);
        m_SecondOrigins.resize(bucket + 1);
    }
    if (m_Obstacles[bucket].empty())
        m_SecondOrigins[bucket] = origin;
    m_Obstacles[bucket].push_back(obstacle);
    // Between 60 and 120, multiplied by the song time in SetCurrentTime to give the spin angle.
    m_SpinRates[bucket].push_back(Random::GetFlt(Fixed(60), Fixed(120)));
    m_ObstacleTimes[bucket].push_back(time);
}

void LaneGroup::SetCurrentTime(Fixed time)
{
    m_CurrentTime = time;
    // Times before 0 count as second 0.
    int s = WholeSeconds(time);
    if (s < 0)
        s = 0;
    if (s != m_CurrentSecond)
    {
        // Hiding ignores the budget; the fresh budget of 15 is then shared by the next four
        // seconds, farthest first. With 10 obstacles in s+3 and 10 in s+2, all of s+3 and 5 of s+2
        // are enabled, and s+1 and s are left as they were.
        int budget = ShowBudget;
        ShowSecond(m_CurrentSecond, 0, budget);
        m_CurrentSecond = s;
        budget = ShowBudget;
        ShowSecond(s + 3, 1, budget);
        ShowSecond(s + 2, 1, budget);
        ShowSecond(s + 1, 1, budget);
        ShowSecond(s, 1, budget);
    }

    // Collectable obstacles spin and bob between a quarter and three quarters
    // of a unit above their place.
    for (int second = s; second <= s + 3; ++second)
    {
        if (static_cast<std::size_t>(second) >= m_Obstacles.size())
            break;
        // Done before animating, so the offsets are set on obstacles already placed relative to
        // the highway's current origin.
        FollowOrigin(static_cast<std::size_t>(second));
        Array<Ptr<LookTransform>> const& list = m_Obstacles[static_cast<std::size_t>(second)];
        Array<Fixed> const& rates = m_SpinRates[static_cast<std::size_t>(second)];
        for (std::size_t k = list.size(); k-- > 0;)
        {
            LookTransform* obstacle = list[k];
            Drawable* drawable = GetObstacleDrawable(obstacle);
            // Hidden ones, ones without geometry and ones carrying the inactive shader (as
            // Construct gives bad ones) stay still.
            if (!obstacle->m_Enabled || !drawable || drawable->GetShader() == m_InactiveShader.Get())
                continue;
            // E.g. rate 90 at 2 s: angle 180, rotation (90, 180, 135); |sin| in 0..1, scaled by
            // one half of up and added to a quarter of up, sets the bob.
            Fixed const angle = rates[k] * time;
            Fixed const h = Fixed::Absolute(Fixed::Sin(angle));
            Vector3T<Fixed> const u = obstacle->GetUp();
            // Shifting each raw value right by 2 divides the component by 4.
            Vector3T<Fixed> const quarter(Fixed::FromRaw(u.x.GetRaw() >> 2),
                                          Fixed::FromRaw(u.y.GetRaw() >> 2),
                                          Fixed::FromRaw(u.z.GetRaw() >> 2));
            obstacle->SetOffset((u * h) * Fixed::FromRaw(0x8000) + quarter);
            obstacle->SetRotation(
                Vector3T<Fixed>(Fixed::FromRaw(angle.GetRaw() >> 1), angle, angle * Fixed::FromRaw(0xC000)));
        }
    }
}

void LaneGroup::FollowOrigin(std::size_t second)
{
    Vector3T<I32> const origin = m_Highway ? m_Highway->GetOrigin() : Vector3T<I32>();
    Vector3T<I32>& from = m_SecondOrigins[second];
    if (from == origin)
        return;
    // Whole units: the look direction and the matrices move exactly.
    Vector3T<I32> const d = from - origin;
    // Places relative to `from` become relative to `origin` by adding from - origin, widened to 64
    // bits before scaling to 16.16: d.z 16384 becomes raw 0x40000000.
    Vector3T<Fixed> const shift(Fixed::FromRaw(static_cast<I32>(static_cast<I64>(d.x) * 65536)),
                                Fixed::FromRaw(static_cast<I32>(static_cast<I64>(d.y) * 65536)),
                                Fixed::FromRaw(static_cast<I32>(static_cast<I64>(d.z) * 65536)));
    for (Ptr<LookTransform> const& obstacle : m_Obstacles[second])
    {
        obstacle->SetTranslation(obstacle->GetTranslation() + shift);
        // The look target moves with the place, so the facing is unchanged.
        obstacle->SetLookAt(obstacle->GetLookAt() + shift);
    }
    // Recorded so that later calls return at once until the highway's origin moves again.
    from = origin;
}

void LaneGroup::ShowSecond(int second, unsigned int show, int& budget)
{
    // Hiding is never limited by the budget.
    if (show != 0 && budget <= 0)
        return;
    // A negative second turns into a huge unsigned value and is rejected along with those past the
    // end.
    if (static_cast<unsigned int>(second) >= m_Obstacles.size())
        return;
    Array<Ptr<LookTransform>> const& list = m_Obstacles[static_cast<std::size_t>(second)];
    for (std::size_t k = list.size(); k-- > 0;)
    {
        // Each shown obstacle costs one, including re-enabling one already shown; once the budget
        // drops below zero the earlier-added rest stay as they were.
        if (show != 0)
        {
            --budget;
            if (budget < 0)
                return;
        }
        list[k]->m_Enabled = static_cast<I32>(show);
    }
}

LookTransform* LaneGroup::FindNearestObstacle(Transform* transform, Fixed& distanceSquared) const
{
    // Only the current second's bucket is searched; shown obstacles of the coming seconds are not
    // considered.
    if (static_cast<unsigned int>(m_CurrentSecond) >= m_Obstacles.size() || !transform)
        return nullptr;
    // Starts at the largest Fixed, so with no enabled obstacle the result is null and the distance
    // keeps that value.
    distanceSquared = Fixed::FromRaw(0x7FFFFFFF);
    Vector3T<Fixed> const p = WorldTranslation(transform);
    LookTransform* nearest = nullptr;
    for (Ptr<LookTransform> const& obstacle : m_Obstacles[static_cast<std::size_t>(m_CurrentSecond)])
    {
        if (obstacle->m_Enabled != 1)
            continue;
        Fixed const d = WorldTranslation(obstacle).DistanceSquared(p);
        if (d < distanceSquared)
        {
            distanceSquared = d;
            nearest = obstacle;
        }
    }
    return nearest;
}

Fixed LaneGroup::GetMissedObstacleTime(Fixed time) const
{
    int const s = WholeSeconds(time);
    // Negative seconds fail this too, through the unsigned cast, and give -1.
    if (static_cast<unsigned int>(s) >= m_ObstacleTimes.size())
        return Fixed(-1);
    Array<Ptr<LookTransform>> const& list = m_Obstacles[static_cast<std::size_t>(s)];
    Array<Fixed> const& times = m_ObstacleTimes[static_cast<std::size_t>(s)];
    // Scanning from the end returns the latest-added match, which for Construct's ascending times
    // is the latest in time.
    for (std::size_t k = list.size(); k-- > 0;)
    {
        Drawable* drawable = GetObstacleDrawable(list[k]);
        if (times[k] < time && list[k]->m_Enabled == 1 && drawable &&
            drawable->GetShader() == m_ActiveShader.Get())
            return times[k];
    }
    return Fixed::Zero;
}

void LaneGroup::RemoveObstacle(Transform* obstacle)
{
    // An obstacle outside the current second's bucket is not found and stays where it is.
    if (static_cast<unsigned int>(m_CurrentSecond) >= m_Obstacles.size() || !obstacle)
        return;
    std::size_t const s = static_cast<std::size_t>(m_CurrentSecond);
    Array<Ptr<LookTransform>>& list = m_Obstacles[s];
    for (std::size_t k = 0; k < list.size(); ++k)
    {
        if (list[k].Get() != obstacle)
            continue;
        // Held here until it has left both the bucket and the group.
        Ptr<LookTransform> keep = list[k];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
        if (keep->GetParent() == this)
            keep->SetParent(nullptr);
        // The same index is erased in the spin rates and times to keep the three tables aligned;
        // the second's origin is left unchanged.
        m_SpinRates[s].erase(m_SpinRates[s].begin() + static_cast<std::ptrdiff_t>(k));
        m_ObstacleTimes[s].erase(m_ObstacleTimes[s].begin() + static_cast<std::ptrdiff_t>(k));
        return;
    }
}
} // namespace Velmora
