#pragma once
// The lanes of the highway with their obstacles. Where one of the three music
// bands turns (its level stops rising and starts falling, or the reverse) an
// obstacle is placed on that band's lane: good ones to collect, bad ones to
// avoid. Obstacles are child LookTransforms kept in per-second buckets; only
// those of the next few seconds are shown, and the good ones spin and bob.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/LookTransform.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/Track/HighwayGeometry.h"

namespace Velmora
{
// An obstacle on a lane, made by the lane group from one of its two
// prototypes: a good one to collect (the game's capsule) or a bad one to avoid
// (its mine). It keeps its kind for its whole life; a good one is active (it
// spins and counts as missed once passed) while it keeps the active shader.
class Obstacle : public LookTransform
{
    VELMORA_CLASS_ID(LookTransform, "OBS0")

public:
    enum Kind
    {
        Good,
        Bad
    };

    static Obstacle* Create(Kind kind) { return NewObject<Obstacle>(kind); }

    explicit Obstacle(Kind kind) : m_Kind(kind) {}

    Kind GetKind() const { return m_Kind; }
    // The kind of a transform the lane group made; Good for any other.
    static Kind KindOf(Transform const* obstacle)
    {
        Obstacle const* o = obstacle ? obstacle->Cast<Obstacle>() : nullptr;
        return o ? o->m_Kind : Good;
    }

private:
    Kind m_Kind;
};

class LaneGroup : public Group
{
public:
    static LaneGroup* Create() { return NewObject<LaneGroup>(); }

    LaneGroup();
    ~LaneGroup() override;

    void SetHighway(HighwayGeometry* highway) { m_Highway = highway; }
    HighwayGeometry* GetHighway() const { return m_Highway; }
    void SetGoodObstacle(Transform* prototype) { m_GoodObstacle = prototype; }
    Transform* GetGoodObstacle() const { return m_GoodObstacle; }
    void SetBadObstacle(Transform* prototype) { m_BadObstacle = prototype; }
    Transform* GetBadObstacle() const { return m_BadObstacle; }
    void SetActiveShader(Shader* shader) { m_ActiveShader = shader; }
    Shader* GetActiveShader() const { return m_ActiveShader; }
    void SetInactiveShader(Shader* shader) { m_InactiveShader = shader; }
    Shader* GetInactiveShader() const { return m_InactiveShader; }
    void SetObstacleDistance(Fixed distance) { m_ObstacleDistance = distance; }
    Fixed GetObstacleDistance() const { return m_ObstacleDistance; }

    // Places all obstacles from the highway's control points (the highway
    // already constructed, both prototypes and both shaders set).
    void Construct();

    // One hidden obstacle at a song time on lane 0, 1 or 2, made from the
    // prototype's first polygon geometry and given the shader; a bad one when
    // the prototype is the bad obstacle's, a good one otherwise.
    void AddObstacle(Fixed time, int lane, Transform* prototype, Shader* shader);

    // Per frame: on a new second hides the second left and shows up to 15
    // obstacles of the next four seconds (farthest first); animates the
    // collectable ones. The obstacles of those four seconds are placed
    // relative to the highway's origin (which moves along a road beyond the
    // 16.16 range); the others wait until they come near.
    void SetCurrentTime(Fixed time);

    // Shows (show 1) or hides (0) the obstacles of one second, last first; each
    // shown obstacle costs one from the budget.
    void ShowSecond(int second, unsigned int show, int& budget);

    // The enabled obstacle of the current second nearest to the transform (by
    // world matrices) and its squared distance; none (distance untouched)
    // outside the tables.
    LookTransform* FindNearestObstacle(Transform* transform, Fixed& distanceSquared) const;

    // The latest good, still active, shown obstacle of the time's second that
    // lies before the time; 0 if there is none; -1.0 beyond the tables.
    Fixed GetMissedObstacleTime(Fixed time) const;

    // Removes an obstacle of the current second (the game's collected ones).
    void RemoveObstacle(Transform* obstacle);

    int GetGoodCount() const { return m_GoodCount; }
    int GetBadCount() const { return m_BadCount; }
    int GetCurrentSecond() const { return m_CurrentSecond; }
    Fixed GetCurrentTime() const { return m_CurrentTime; }
    Array<Array<Ptr<LookTransform>>> const& GetObstacles() const { return m_Obstacles; }
    Array<Array<Fixed>> const& GetObstacleTimes() const { return m_ObstacleTimes; }
    Array<Array<Fixed>> const& GetSpinRates() const { return m_SpinRates; }
    // Per second, the origin (whole units) its obstacles' places are relative to.
    Array<Vector3T<I32>> const& GetSecondOrigins() const { return m_SecondOrigins; }

private:
    Ptr<Shader> m_ActiveShader;
    Ptr<Shader> m_InactiveShader;
    Ptr<HighwayGeometry> m_Highway;
    Ptr<Transform> m_GoodObstacle;
    Ptr<Transform> m_BadObstacle;
    Fixed m_ObstacleDistance;
    Array<Array<Ptr<LookTransform>>> m_Obstacles;
    Array<Array<Fixed>> m_ObstacleTimes;
    Array<Array<Fixed>> m_SpinRates;
    Array<Vector3T<I32>> m_SecondOrigins;
    int m_CurrentSecond;
    Fixed m_CurrentTime;
    int m_GoodCount;
    int m_BadCount;

    // Moves the obstacles of one second to the highway's origin.
    void FollowOrigin(std::size_t second);
};
} // namespace Velmora
