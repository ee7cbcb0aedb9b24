// Track files (".trk"), with what the race does with a track it has read: the
// highway built from the control points, the road evaluated along the song,
// the lanes with their obstacles and the draw windows moved through the race.
#include "Analysis/TrackFile.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Track/HighwayGeometry.h"
#include "Velmora/Track/LaneGroup.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

namespace
{
Ptr<Transform> g_Prototype;
Ptr<Shader> g_Shader;

// An obstacle prototype as the importer makes it: a transform above a triangle.
Ptr<Transform> MakePrototype()
{
    Ptr<Transform> root = Transform::Create();
    Ptr<PolygonGeometry> geometry = PolygonGeometry::Create();
    geometry->SetVertexArray({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    geometry->SetIndexArray({0, 1, 2});
    geometry->SetParent(root);
    return root;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    Fixed::InitLookupTables();
    g_Prototype = MakePrototype();
    g_Shader = Shader::Create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = Fuzz::WriteInput(data, size, ".trk");
    Array<Vector3T<Fixed>> positions;
    Array<Fixed> times;
    if (!TrackFile::Read(path, positions, times))
    {
        if (!positions.empty() || !times.empty())
            __builtin_trap();
        return 0;
    }
    if (positions.size() != times.size() || positions.size() < 2 ||
        positions.size() > static_cast<std::size_t>(TrackFile::MaxRecordCount) + 1)
        __builtin_trap();

    Ptr<HighwayGeometry> highway = HighwayGeometry::Create();
    highway->Construct(positions, times);
    Ptr<LaneGroup> lanes = LaneGroup::Create();
    lanes->SetGoodObstacle(g_Prototype);
    lanes->SetBadObstacle(g_Prototype);
    lanes->SetActiveShader(g_Shader);
    lanes->SetInactiveShader(g_Shader);
    lanes->SetHighway(highway);
    lanes->Construct();

    // The race from a second before the start to a second past the end, in 40
    // steps, and at every time the file names.
    I64 const first = -65536;
    I64 const last = static_cast<I64>(highway->GetDuration().GetRaw()) + 65536;
    Vector3T<Fixed> centre, surface, up, side;
    for (I64 i = 0; i <= 40; ++i)
    {
        I64 const raw = first + (last - first) * i / 40;
        Fixed const t = Fixed::FromRaw(static_cast<I32>(raw > 0x7FFFFFFF ? 0x7FFFFFFF : raw));
        highway->Eval(t, centre, surface, up, side);
        highway->SetCurrentTime(t);
        lanes->SetCurrentTime(t);
        lanes->GetMissedObstacleTime(t);
    }
    for (std::size_t i = 0; i < times.size() && i < 64; ++i)
        highway->Eval(times[i], centre, surface, up, side);
    return 0;
}
