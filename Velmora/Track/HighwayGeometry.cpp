#include "Velmora/Track/HighwayGeometry.h"

#include <algorithm>
#include <cmath>

#include "Velmora/Math/MathT.h"
#include "Velmora/Math/Smooth.h"
#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace
{
// 16-bit indices reach 65536 vertices, two per control point.
constexpr std::size_t MaxControlPoints = 32768;

void LogDebug(const char* text)
{
    Logger::Instance()->p("[D] ").p(text).pLF();
}

// Whole seconds of a song time, rounded toward zero.
int WholeSeconds(Fixed time)
{
    return time.GetRaw() / 65536;
}

// A Fixed extreme that is not positive would make a zero or negative scale.
Fixed PositiveOrOne(Fixed v)
{
    return v <= Fixed::Zero ? Fixed::One : v;
}

// The angles follow their increments with a decay of 7/8 per control point:
// the decay runs in Fixed on the angle's 16.16 form; the heading and the
// slope never leave +-60 degrees.
float DecayAngle(float angle, Fixed increment)
{
    Fixed const a(angle);
    float r = (a - a * Fixed::FromRaw(0x2000) + increment).ToFloat();
    if (r < -60.0f)
        r = -60.0f;
    else if (r > 60.0f)
        r = 60.0f;
    return r;
}

Vector3T<Fixed> ToFixed(Vector3T<float> const& v)
{
    return Vector3T<Fixed>(Fixed(v.x), Fixed(v.y), Fixed(v.z));
}

Vector3T<float> ToFloat(Vector3T<I32> const& v)
{
    return Vector3T<float>(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// Whole units below a point.
Vector3T<I32> Floor(Vector3T<float> const& v)
{
    return Vector3T<I32>(static_cast<I32>(std::floor(v.x)), static_cast<I32>(std::floor(v.y)),
                         static_cast<I32>(std::floor(v.z)));
}

bool BeyondRange(Vector3T<float> const& v, float limit)
{
    return !(std::fabs(v.x) < limit && std::fabs(v.y) < limit && std::fabs(v.z) < limit);
}

// u * a + f * b per component, each product a Fixed multiplication.
Vector3T<Fixed> Blend(Vector3T<Fixed> const& a, Vector3T<Fixed> const& b, Fixed u, Fixed f)
{
    return Vector3T<Fixed>(u * a.x + f * b.x, u * a.y + f * b.y, u * a.z + f * b.z);
}
} // namespace

HighwayGeometry::HighwayGeometry()
    : m_Width(10), m_CurrentSecond(-1), m_FirstVisibleIndex(0), m_FirstVertex(0)
{
}

HighwayGeometry::~HighwayGeometry() {}

void HighwayGeometry::SetWidth(Fixed width)
{
    m_Width = width <= Fixed::Zero ? Fixed::One : width;
}

unsigned short const* HighwayGeometry::GetIndexPointer() const
{
    unsigned short const* base = PolygonGeometry::GetIndexPointer();
    return base ? base + m_FirstVisibleIndex : nullptr;
}

void HighwayGeometry::Construct(Array<Vector3T<Fixed>> const& positions, Array<Fixed> const& times)
{
    LogDebug("HighwayGeometry::Construct");
    std::size_t const n = positions.size();
    if (n < 2 || n != times.size() || n > MaxControlPoints)
    {
        Logger::Instance()
            ->p("[E] ")
            .p("HighwayGeometry::Construct: need 2 to 32768 control points with one time each, got ")
            .p(static_cast<int>(n))
            .p(" points and ")
            .p(static_cast<int>(times.size()))
            .p(" times.")
            .pLF();
        return;
    }
    m_ControlPoints = positions;
    m_Times = times;
    m_Duration = times.back();

    // Statistics: per-point magnitude, per-component extremes, largest magnitude.
    Array<Fixed> magnitude(n);
    Fixed minX = Fixed::FromRaw(0x7FFFFFFF), minY = minX, minZ = minX;
    Fixed maxX, maxY, maxZ, maxMagnitude;
    for (std::size_t i = 0; i < n; ++i)
    {
        Vector3T<Fixed> const& c = positions[i];
        magnitude[i] = Fixed::Sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        if (c.x < minX)
            minX = c.x;
        if (c.y < minY)
            minY = c.y;
        if (c.z < minZ)
            minZ = c.z;
        if (c.x > maxX)
            maxX = c.x;
        if (c.y > maxY)
            maxY = c.y;
        if (c.z > maxZ)
            maxZ = c.z;
        if (magnitude[i] > maxMagnitude)
            maxMagnitude = magnitude[i];
    }
    m_MinX = PositiveOrOne(minX);
    m_MinY = PositiveOrOne(minY);
    m_MinZ = PositiveOrOne(minZ);
    m_MaxX = PositiveOrOne(maxX);
    m_MaxY = PositiveOrOne(maxY);
    m_MaxZ = PositiveOrOne(maxZ);
    if (maxMagnitude == Fixed::Zero)
        maxMagnitude = Fixed::One;
    Fixed const rangeZ = m_MaxZ - m_MinZ;
    Fixed const half = Fixed::FromRaw(0x8000);

    // Step and lift: bass stretches the road, loudness lifts its surface.
    LogDebug("HighwayGeometry::ComputeGeometry: StripLength.");
    Array<float> step(n), lift(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        float const a = (positions[i].x / m_MaxX).ToFloat();
        float const b = (magnitude[i] / maxMagnitude - half).ToFloat();
        step[i] = (a * 10.0f) * 0.75f + 2.5f;
        lift[i] = (step[i] * b) * 0.5f;
    }

    // Pitch from loudness (loud: downhill), yaw from the high band (high: left).
    LogDebug("HighwayGeometry::ComputeGeometry: CenterLine.");
    Array<Vector3T<float>> angles(n);
    float pitch = 0.0f, yaw = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        Fixed const pitchIncrement = (half - magnitude[i] / maxMagnitude) * Fixed(20);
        // Equal high-band levels everywhere: keep heading straight on.
        Fixed const yawIncrement =
            rangeZ == Fixed::Zero ? Fixed::Zero : ((positions[i].z - m_MinZ) / rangeZ - half) * Fixed(15);
        pitch = DecayAngle(pitch, pitchIncrement);
        yaw = DecayAngle(yaw, yawIncrement);
        angles[i] = Vector3T<float>(pitch, yaw, 0.0f);
    }
    Smooth(angles, 3);

    // The path: the forward vector (0, 0, -1) pitched about X, then turned about Y.
    Array<Vector3T<float>> centre(n), surface(n), side(n), up(n);
    Vector3T<float> position(0.0f, 0.0f, 8192.0f);
    for (std::size_t i = 0; i < n; ++i)
    {
        float const p = angles[i].x;
        float const w = angles[i].y;
        float const cosP = MathT<float>::Cos(p);
        Vector3T<float> direction(-cosP * MathT<float>::Sin(w), MathT<float>::Sin(p),
                                  -cosP * MathT<float>::Cos(w));
        direction.Normalize();
        Vector3T<float> const next = position + direction * step[i];
        Vector3T<float> const tangent = (next - position).Normalized();
        position = next;
        Vector3T<float> const s = tangent.Cross(Vector3T<float>::Up).Normalized();
        Vector3T<float> const u = s.Cross(tangent).Normalized();
        centre[i] = position;
        surface[i] = position + u * lift[i];
        side[i] = s;
        up[i] = u;
    }

    LogDebug("HighwayGeometry::ComputeGeometry: Smooth.");
    Smooth(centre, 2);
    Smooth(surface, 2);
    SmoothN(side, 3);
    SmoothN(up, 2);

    // The ribbon: a left and a right edge vertex per point; v runs 0.075 per
    // unit of road length, one point late.
    LogDebug("HighwayGeometry::ComputeGeometry: CreateVertices.");
    PolygonGeometryData& data = *m_Data;
    std::size_t const firstVertex = data.m_Vertices.size();
    float const halfWidth = 0.8f * m_Width.ToFloat();
    U32 length = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        Vector3T<float> const offset = side[i] * halfWidth;
        data.m_Vertices.push_back(surface[i] - offset);
        data.m_Vertices.push_back(surface[i] + offset);
        float const v = Fixed::FromRaw(static_cast<I32>(length)).ToFloat();
        data.m_TexCoords[0].push_back(Vector2T<float>(0.0f, v));
        data.m_TexCoords[0].push_back(Vector2T<float>(1.0f, v));
        if (i > 0)
        {
            float const d = surface[i].Distance(surface[i - 1]);
            length += static_cast<U32>(Fixed((d / 10.0f) * 0.75f).GetRaw());
        }
    }
    if (n > 2)
    {
        // Let the first segment continue the texture backwards.
        Vector2T<float>* t = &data.m_TexCoords[0][firstVertex];
        t[0].y = -(t[4].y - t[2].y);
        t[1].y = -(t[5].y - t[3].y);
    }

    // A road that leaves the 16.16 range is kept in stretches, each relative
    // to the whole units below its first centre point.
    bool beyond = false;
    for (std::size_t i = 0; i < n && !beyond; ++i)
        beyond = BeyondRange(centre[i], RangeLimit) || BeyondRange(surface[i], RangeLimit);
    m_StretchOrigins.clear();
    m_StretchVertices.clear();
    m_FirstVertex = firstVertex;
    m_Origin = Vector3T<I32>();
    if (beyond)
    {
        std::size_t const stretches = ((n - 1) >> StretchShift) + 1;
        m_StretchOrigins.resize(stretches);
        for (std::size_t k = 0; k < stretches; ++k)
            m_StretchOrigins[k] = Floor(centre[k << StretchShift]);
        m_StretchVertices.resize(2 * n);
        for (std::size_t i = 0; i < 2 * n; ++i)
            m_StretchVertices[i] =
                data.m_Vertices[firstVertex + i] - ToFloat(m_StretchOrigins[(i / 2) >> StretchShift]);
    }

    m_CenterPoints.resize(n);
    m_SurfacePoints.resize(n);
    m_SideVectors.resize(n);
    m_UpVectors.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (beyond)
        {
            Vector3T<float> const origin = ToFloat(m_StretchOrigins[i >> StretchShift]);
            m_CenterPoints[i] = ToFixed(centre[i] - origin);
            m_SurfacePoints[i] = ToFixed(surface[i] - origin);
        }
        else
        {
            m_CenterPoints[i] = ToFixed(centre[i]);
            m_SurfacePoints[i] = ToFixed(surface[i]);
        }
        m_SideVectors[i] = ToFixed(side[i]);
        m_UpVectors[i] = ToFixed(up[i]);
    }

    // Two triangles per segment; the second table records, per whole second,
    // how many indices the ribbon has up to the end of that second.
    LogDebug("HighwayGeometry::ComputeGeometry: CreateIndices.");
    int const vertexCount = static_cast<int>(2 * n);
    for (int k = 0; k < vertexCount - 3; k += 2)
    {
        int const base = static_cast<int>(firstVertex) + k;
        unsigned short const quad[6] = {
            static_cast<unsigned short>(base),     static_cast<unsigned short>(base + 1),
            static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 1),
            static_cast<unsigned short>(base + 3), static_cast<unsigned short>(base + 2)};
        data.m_Indices.insert(data.m_Indices.end(), quad, quad + 6);
        int s = WholeSeconds(times[static_cast<std::size_t>(k / 2)]);
        if (s < 0)
            s = 0; // the reader never gives negative times; keep the table indexable
        if (m_SecondTable.size() < static_cast<std::size_t>(s) + 1)
            m_SecondTable.resize(static_cast<std::size_t>(s) + 1, 0);
        m_SecondTable[static_cast<std::size_t>(s)] = static_cast<int>(data.m_Indices.size());
    }
    m_SecondTable[0] = 0;
    int const triangles = static_cast<int>(2 * (n - 1));
    Logger::Instance()->p("[D] ").p("HighwayGeometry::ComputeGeometry: Triangles=").p(triangles).pLF();

    // The window covers about three times the indices of the first two seconds.
    int const t1 = m_SecondTable.size() > 1 ? m_SecondTable[1] : m_SecondTable[0];
    int const total = static_cast<int>(data.m_Indices.size()) / 3;
    data.m_PrimitiveCount = 3 * t1 >= total ? total : t1;
    data.m_ChangedMask |= PolygonGeometryData::ChangedIndices | PolygonGeometryData::ChangedVertices |
                          PolygonGeometryData::ChangedTexCoords;
}

void HighwayGeometry::SampleAt(Fixed time, std::size_t& ia, std::size_t& ib, Fixed& f) const
{
    if (time < Fixed::Zero)
        time = Fixed::Zero;
    // The sample index runs linearly with time over the whole road.
    // q * N as a Fixed multiplication with N as a Fixed, done in 64 bits: the
    // same result, but a road of 32768 points (whose N has no Fixed form)
    // still maps its times onto its points.
    Fixed const q = time / m_Duration;
    Fixed const p =
        Fixed::FromRaw(static_cast<I32>(static_cast<I64>(q.GetRaw()) * static_cast<I64>(m_Times.size())));
    int const i = p.ToInt();
    int const last = static_cast<int>(m_CenterPoints.size()) - 1;
    int const a = i < 0 ? 0 : (i > last ? last : i);
    int const b = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);
    I32 fraction = p.GetRaw() - i * 65536;
    if (fraction < 0)
        fraction = 0;
    else if (fraction > 65536)
        fraction = 65536;
    f = Fixed::FromRaw(fraction);
    ia = static_cast<std::size_t>(a);
    ib = static_cast<std::size_t>(b);
}

Vector3T<Fixed> HighwayGeometry::ShiftTo(Vector3T<I32> const& origin, std::size_t sample) const
{
    Vector3T<I32> const stretch =
        m_StretchOrigins.empty() ? Vector3T<I32>() : m_StretchOrigins[sample >> StretchShift];
    Vector3T<I32> const d = stretch - origin;
    return Vector3T<Fixed>(Fixed::FromRaw(static_cast<I32>(static_cast<I64>(d.x) * 65536)),
                           Fixed::FromRaw(static_cast<I32>(static_cast<I64>(d.y) * 65536)),
                           Fixed::FromRaw(static_cast<I32>(static_cast<I64>(d.z) * 65536)));
}

bool HighwayGeometry::Eval(Fixed time, Vector3T<Fixed>& centre, Vector3T<Fixed>& surface, Vector3T<Fixed>& up,
                           Vector3T<Fixed>& side) const
{
    return EvalFrom(m_Origin, time, centre, surface, up, side);
}

bool HighwayGeometry::EvalFrom(Vector3T<I32> const& origin, Fixed time, Vector3T<Fixed>& centre,
                               Vector3T<Fixed>& surface, Vector3T<Fixed>& up, Vector3T<Fixed>& side) const
{
    if (time >= m_Duration || m_CenterPoints.empty())
        return false;
    std::size_t ia, ib;
    Fixed f;
    SampleAt(time, ia, ib, f);
    Fixed const u = Fixed::One - f;
    if (m_StretchOrigins.empty() && origin == Vector3T<I32>())
    {
        centre = Blend(m_CenterPoints[ia], m_CenterPoints[ib], u, f);
        surface = Blend(m_SurfacePoints[ia], m_SurfacePoints[ib], u, f);
    }
    else
    {
        // Whole units added before the blend come out of it unchanged (u + f
        // is exactly 1), so the points are those of the whole road, moved.
        Vector3T<Fixed> const da = ShiftTo(origin, ia);
        Vector3T<Fixed> const db = ShiftTo(origin, ib);
        centre = Blend(m_CenterPoints[ia] + da, m_CenterPoints[ib] + db, u, f);
        surface = Blend(m_SurfacePoints[ia] + da, m_SurfacePoints[ib] + db, u, f);
    }
    up = Blend(m_UpVectors[ia], m_UpVectors[ib], u, f);
    side = Blend(m_SideVectors[ia], m_SideVectors[ib], u, f);
    return true;
}

Vector3T<I32> HighwayGeometry::GetStretchOriginAt(Fixed time) const
{
    if (m_StretchOrigins.empty())
        return Vector3T<I32>();
    std::size_t ia, ib;
    Fixed f;
    SampleAt(time, ia, ib, f);
    return m_StretchOrigins[ia >> StretchShift];
}

void HighwayGeometry::SetOrigin(Vector3T<I32> const& origin)
{
    if (m_StretchOrigins.empty() || origin == m_Origin)
        return;
    m_Origin = origin;
    PolygonGeometryData& data = *m_Data;
    std::size_t const count = m_StretchVertices.size();
    std::size_t const perStretch = std::size_t(2) << StretchShift; // two vertices per sample
    for (std::size_t k = 0; k < m_StretchOrigins.size(); ++k)
    {
        Vector3T<float> const d = ToFloat(m_StretchOrigins[k] - origin);
        std::size_t const end = std::min(count, (k + 1) * perStretch);
        for (std::size_t i = k * perStretch; i < end; ++i)
            data.m_Vertices[m_FirstVertex + i] = m_StretchVertices[i] + d;
    }
    data.m_ChangedMask |= PolygonGeometryData::ChangedVertices;
    // The ribbon's buffers hold the old places: the renderer makes new ones
    // at the next draw and lets the old ones go.
    data.m_RenderHandle = nullptr;
}

bool HighwayGeometry::Recentre(Fixed time)
{
    if (m_StretchOrigins.empty() || m_CenterPoints.empty())
        return false;
    std::size_t ia, ib;
    Fixed f;
    SampleAt(time, ia, ib, f);
    Vector3T<Fixed> const& c = m_CenterPoints[ia];
    Vector3T<I32> const at = m_StretchOrigins[ia >> StretchShift] +
                             Vector3T<I32>(c.x.GetRaw() >> 16, c.y.GetRaw() >> 16, c.z.GetRaw() >> 16);
    Vector3T<I32> const d = at - m_Origin;
    if (d.x >= -RecentreDistance && d.x <= RecentreDistance && d.y >= -RecentreDistance &&
        d.y <= RecentreDistance && d.z >= -RecentreDistance && d.z <= RecentreDistance)
        return false;
    SetOrigin(at - Vector3T<I32>(0, 0, 8192));
    return true;
}

void HighwayGeometry::SetCurrentTime(Fixed time)
{
    int const s = WholeSeconds(time);
    if (s == m_CurrentSecond)
        return;
    m_CurrentSecond = s;
    if (m_SecondTable.empty())
    {
        m_FirstVisibleIndex = 0;
        return;
    }
    // Start two segments before the end of the previous second.
    int j = s - 1;
    int const last = static_cast<int>(m_SecondTable.size()) - 1;
    if (j < 0)
        j = 0;
    else if (j > last)
        j = last;
    int start = m_SecondTable[static_cast<std::size_t>(j)] - 12;
    int const window = 3 * m_Data->m_PrimitiveCount;
    int const indexCount = static_cast<int>(m_Data->m_Indices.size());
    if (start + window > indexCount)
        start = indexCount - window;
    if (start < 0)
        start = 0;
    else
        start -= start % 3;
    m_FirstVisibleIndex = start;
}
} // namespace Velmora
