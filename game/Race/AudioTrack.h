#pragma once
// The race course of one song: the highway built from the song's track file
// and the lanes with their capsules and mines. The shaders and the obstacle
// prototypes are made once and kept for every later race; the highway and
// the lanes are built anew for each race and dropped when it ends.
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/Track/HighwayGeometry.h"
#include "Velmora/Track/LaneGroup.h"

class AudioTrack
{
public:
    static AudioTrack* Create() { return Velmora::NewObject<AudioTrack>(); }

    AudioTrack();
    ~AudioTrack();
    AudioTrack(AudioTrack const&) = delete;
    AudioTrack& operator=(AudioTrack const&) = delete;

    // Builds the course from the track file (the song path + ".trk") and hangs
    // the highway and the lanes under `parent`; on any failure (logged) nothing
    // is attached and IsValid() is false.
    void Init(std::string const& trackPath, Velmora::Group* parent);
    // Both the highway and the lanes exist.
    bool IsValid() const { return m_Highway && m_Lanes; }
    // Takes the highway and the lanes out of the scene and drops them; the
    // shaders and prototypes stay.
    void Exit();

    Velmora::HighwayGeometry* GetHighway() const { return m_Highway; }
    Velmora::LaneGroup* GetLanes() const { return m_Lanes; }
    Velmora::Shader* GetHighwayShader() const { return m_HighwayShader; }
    Velmora::Shader* GetActiveShader() const { return m_ActiveShader; }
    Velmora::Shader* GetInactiveShader() const { return m_InactiveShader; }
    Velmora::Transform* GetGoodObstacle() const { return m_GoodObstacle; }
    Velmora::Transform* GetBadObstacle() const { return m_BadObstacle; }

private:
    bool InitShaders();
    bool InitHighway(std::string const& trackPath);
    bool InitLanes();

    Velmora::Ptr<Velmora::HighwayGeometry> m_Highway;
    Velmora::Ptr<Velmora::LaneGroup> m_Lanes;
    Velmora::Ptr<Velmora::Shader> m_HighwayShader;
    Velmora::Ptr<Velmora::Shader> m_ActiveShader;
    Velmora::Ptr<Velmora::Shader> m_InactiveShader;
    Velmora::Ptr<Velmora::Transform> m_GoodObstacle;
    Velmora::Ptr<Velmora::Transform> m_BadObstacle;
};
