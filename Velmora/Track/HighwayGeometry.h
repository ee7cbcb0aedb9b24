#pragma once
// The road of a race: a winding, textured ribbon built once from a song's
// control points (three band levels and a song time each), with fixed-point
// samples of its path so that the race can ask where the road is at any song
// time. Only a window of the ribbon around the current second is drawn.
//
// A road longer than the 16.16 range reaches (a long song with loud bass) is
// kept in stretches, each relative to a whole-unit origin of its own, and is
// given relative to a movable world origin: the race moves that origin along
// with the ship (Recentre), so everything that rides the road stays in range.
// A road inside the range has no stretches and its origin stays at 0.
#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/PolygonGeometry.h"

namespace Velmora
{
class HighwayGeometry : public PolygonGeometry
{
public:
    static HighwayGeometry* Create() { return NewObject<HighwayGeometry>(); }

    HighwayGeometry();
    ~HighwayGeometry() override;

    // Builds the path, the ribbon, the second table and the draw window from
    // parallel arrays of positions and song times (times ascending, the first
    // 0). Call once, on a new highway. Fewer than two points, arrays of
    // different lengths or more points than 16-bit indices can reach are
    // refused with an error line and build nothing.
    void Construct(Array<Vector3T<Fixed>> const& positions, Array<Fixed> const& times);

    // The road at a song time: centre line point, road surface point, up and
    // side vectors, the points relative to the world origin. False (outputs
    // untouched) at or past the duration.
    bool Eval(Fixed time, Vector3T<Fixed>& centre, Vector3T<Fixed>& surface, Vector3T<Fixed>& up,
              Vector3T<Fixed>& side) const;
    // The same with the points relative to another origin (whole units), which
    // must lie within the 16.16 range of the road at that time.
    bool EvalFrom(Vector3T<I32> const& origin, Fixed time, Vector3T<Fixed>& centre, Vector3T<Fixed>& surface,
                  Vector3T<Fixed>& up, Vector3T<Fixed>& side) const;

    // The origin (whole units) of the stretch that holds the road at a song
    // time: (0, 0, 0) for a road inside the range.
    Vector3T<I32> GetStretchOriginAt(Fixed time) const;
    // The origin the road's points and ribbon are given relative to.
    Vector3T<I32> GetOrigin() const { return m_Origin; }
    // Moves the origin (a road inside the range refuses and keeps 0): the
    // ribbon is given anew relative to it and uploaded again.
    void SetOrigin(Vector3T<I32> const& origin);
    // Moves the origin when the road at a song time has come further than
    // RecentreDistance from it, so that the road there lies where it began
    // (0, 0, 8192). True when it moved.
    bool Recentre(Fixed time);
    // True for a road kept in stretches.
    bool IsBeyondRange() const { return !m_StretchOrigins.empty(); }

    // Points per stretch, and how far the road may come from the origin
    // before Recentre moves it.
    static constexpr int StretchShift = 10;
    static constexpr I32 RecentreDistance = 16384;
    // A road whose path keeps this far inside the 16.16 range needs no
    // stretches: what rides it (ship, camera, lanes) stays within a few units.
    static constexpr float RangeLimit = 32704.0f;

    // Moves the draw window to the song time (only when the second changes).
    void SetCurrentTime(Fixed time);

    Fixed GetDuration() const { return m_Duration; }
    // Takes effect for a later Construct; <= 0 is stored as 1.0.
    void SetWidth(Fixed width);
    Fixed GetWidth() const { return m_Width; }

    // The index array from the start of the draw window.
    unsigned short const* GetIndexPointer() const override;

    // Read by the lanes and by tests.
    Array<Vector3T<Fixed>> const& GetControlPoints() const { return m_ControlPoints; }
    Array<Fixed> const& GetTimes() const { return m_Times; }
    // Minimum x, y, z then maximum x, y, z of the control points (each <= 0
    // replaced by 1.0).
    Vector3T<Fixed> GetMinBounds() const { return Vector3T<Fixed>(m_MinX, m_MinY, m_MinZ); }
    Vector3T<Fixed> GetMaxBounds() const { return Vector3T<Fixed>(m_MaxX, m_MaxY, m_MaxZ); }
    // The samples; on a road beyond the range each is relative to its
    // stretch's origin (GetStretchOrigins, entry i >> StretchShift).
    Array<Vector3T<Fixed>> const& GetCenterPoints() const { return m_CenterPoints; }
    Array<Vector3T<Fixed>> const& GetSurfacePoints() const { return m_SurfacePoints; }
    Array<Vector3T<Fixed>> const& GetSideVectors() const { return m_SideVectors; }
    Array<Vector3T<Fixed>> const& GetUpVectors() const { return m_UpVectors; }
    Array<Vector3T<I32>> const& GetStretchOrigins() const { return m_StretchOrigins; }
    Array<int> const& GetSecondTable() const { return m_SecondTable; }
    int GetCurrentSecond() const { return m_CurrentSecond; }
    int GetFirstVisibleIndex() const { return m_FirstVisibleIndex; }

private:
    Array<Vector3T<Fixed>> m_ControlPoints;
    Array<Fixed> m_Times;
    Fixed m_MinX, m_MinY, m_MinZ, m_MaxX, m_MaxY, m_MaxZ;
    Fixed m_Width;
    Array<Vector3T<Fixed>> m_CenterPoints;
    Array<Vector3T<Fixed>> m_SurfacePoints;
    Array<Vector3T<Fixed>> m_SideVectors;
    Array<Vector3T<Fixed>> m_UpVectors;
    Fixed m_Duration;
    Array<int> m_SecondTable;
    int m_CurrentSecond;
    int m_FirstVisibleIndex;
    // Beyond the range only: the stretches' origins, and the ribbon's vertices
    // relative to their stretch's origin (whole units taken off floats near
    // them lose nothing), from which it is rebuilt at every move, so that no
    // rounding builds up over the moves.
    Array<Vector3T<I32>> m_StretchOrigins;
    Array<Vector3T<float>> m_StretchVertices;
    std::size_t m_FirstVertex;
    Vector3T<I32> m_Origin;

    // The samples either side of a song time and the weight of the second.
    void SampleAt(Fixed time, std::size_t& a, std::size_t& b, Fixed& f) const;
    // What turns a sample relative to its stretch into one relative to `origin`.
    Vector3T<Fixed> ShiftTo(Vector3T<I32> const& origin, std::size_t sample) const;
};
} // namespace Velmora
