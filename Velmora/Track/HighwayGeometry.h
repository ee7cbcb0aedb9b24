#pragma once
// The road of a race: a winding, textured ribbon built once from a song's
// control points (three band levels and a song time each), with fixed-point
// samples of its path so that the race can ask where the road is at any song
// time. Only a window of the ribbon around the current second is drawn.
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
    // side vectors. False (outputs untouched) at or past the duration.
    bool Eval(Fixed time, Vector3T<Fixed>& centre, Vector3T<Fixed>& surface, Vector3T<Fixed>& up,
              Vector3T<Fixed>& side) const;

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
    Array<Vector3T<Fixed>> const& GetCenterPoints() const { return m_CenterPoints; }
    Array<Vector3T<Fixed>> const& GetSurfacePoints() const { return m_SurfacePoints; }
    Array<Vector3T<Fixed>> const& GetSideVectors() const { return m_SideVectors; }
    Array<Vector3T<Fixed>> const& GetUpVectors() const { return m_UpVectors; }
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
};
} // namespace Velmora
