#include "Race/AudioTrack.h"

#include "Analysis/TrackFile.h"
#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Velmora/Import/ImportVSD.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/SearchTree.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
void LogError(char const* text)
{
    Logger::Instance()->p("[E] ").p(text).pLF();
}

// An obstacle is drawn with its prototype's first polygon geometry; a scene
// without one would make obstacles that cannot be told apart.
bool HasGeometry(Transform* prototype)
{
    Array<Ptr<PolygonGeometry>> geometries;
    SearchTreeType<PolygonGeometry>(prototype, geometries);
    return !geometries.empty();
}

Ptr<Transform> LoadPrototype(std::string const& path)
{
    Ptr<Transform> scene = Import::ImportVSD(path);
    if (scene && !HasGeometry(scene))
    {
        Logger::Instance()
            ->p("[E] ")
            .p("AudioTrack::InitLanes: ")
            .p(path)
            .p(" holds no polygon geometry.")
            .pLF();
        return Ptr<Transform>();
    }
    return scene;
}
} // namespace

AudioTrack::AudioTrack() {}

AudioTrack::~AudioTrack() {}

void AudioTrack::Init(std::string const& trackPath, Group* parent)
{
    if (!InitShaders())
        return;
    if (!InitHighway(trackPath))
    {
        LogError("AudioTrack::Init: InitHighway failed.");
        return;
    }
    if (!InitLanes())
    {
        LogError("AudioTrack::Init: InitLanes failed.");
        return;
    }
    Logger::Instance()->p("[I] ").p("AudioTrack::Init succeeded.").pLF();
    m_Highway->SetParent(parent);
    m_Lanes->SetParent(parent);
}

bool AudioTrack::InitShaders()
{
    if (!m_HighwayShader)
    {
        m_HighwayShader =
            CreateTexturedShader(DataPaths::Get(DataPaths::Highway), false, Shader::BlendOpaque);
        if (!m_HighwayShader)
        {
            LogError("HighwayShader could not be created.");
            return false;
        }
        // The ribbon is seen from both sides.
        m_HighwayShader->SetCullingEnabled(false);
        // Below the ghost of a best run, which writes no depth.
        m_HighwayShader->SetLayer(Layout::RoadLayer);
        m_HighwayShader->SetName("HighwayShader");
    }
    // Capsules and mines are told apart by these two shaders, so a race
    // cannot go on without either.
    if (!m_ActiveShader)
    {
        m_ActiveShader =
            CreateTexturedShader(DataPaths::Get(DataPaths::CapsuleTexture), false, Shader::BlendOpaque);
        if (!m_ActiveShader)
        {
            LogError("ActiveObstacleShader could not be created.");
            return false;
        }
        m_ActiveShader->SetName("ActiveObstacleShader");
        m_ActiveShader->SetLayer(Layout::LanesLayer);
    }
    if (!m_InactiveShader)
    {
        m_InactiveShader =
            CreateTexturedShader(DataPaths::Get(DataPaths::MineTexture), false, Shader::BlendOpaque);
        if (!m_InactiveShader)
        {
            LogError("InactiveObstacleShader could not be created.");
            return false;
        }
        m_InactiveShader->SetName("InactiveObstacleShader");
        m_InactiveShader->SetLayer(Layout::LanesLayer);
    }
    return true;
}

bool AudioTrack::InitHighway(std::string const& trackPath)
{
    Array<Vector3T<Fixed>> points;
    Array<Fixed> times;
    // The reader logs each step and every failure, the last line being
    // "AudioTrack::Init: constructing Highway.".
    if (!TrackFile::Read(trackPath, points, times))
        return false;
    m_Highway = HighwayGeometry::Create();
    m_Highway->SetShader(m_HighwayShader);
    m_Highway->Construct(points, times);
    // Vertices and texture coordinates only: the draw window moves through the
    // index array.
    m_Highway->SetStatic(PolygonGeometryData::StaticVertices | PolygonGeometryData::StaticTexCoords0);
    return true;
}

bool AudioTrack::InitLanes()
{
    if (!m_Highway)
        return false;
    if (!m_GoodObstacle)
        m_GoodObstacle = LoadPrototype(DataPaths::Get(DataPaths::CapsuleModel));
    if (!m_BadObstacle)
        m_BadObstacle = LoadPrototype(DataPaths::Get(DataPaths::MineModel));
    if (!m_GoodObstacle || !m_BadObstacle)
    {
        LogError("AudioTrack::InitLanes: Obstacle loading failed.");
        return false;
    }
    m_Lanes = LaneGroup::Create();
    m_Lanes->SetGoodObstacle(m_GoodObstacle);
    m_Lanes->SetBadObstacle(m_BadObstacle);
    m_Lanes->SetInactiveShader(m_InactiveShader);
    m_Lanes->SetActiveShader(m_ActiveShader);
    m_Lanes->SetHighway(m_Highway);
    m_Lanes->Construct();
    return true;
}

void AudioTrack::Exit()
{
    if (m_Highway)
        m_Highway->SetParent(nullptr);
    if (m_Lanes)
        m_Lanes->SetParent(nullptr);
    m_Highway = nullptr;
    m_Lanes = nullptr;
}
