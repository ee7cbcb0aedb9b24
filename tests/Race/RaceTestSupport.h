#pragma once
// Shared by the race tests: track files written byte by byte, the scene a
// race hangs into (without a screen: the draw traversal runs on a recording
// renderer, so world matrices are written as the game's draw writes them), a
// clock that moves exactly 1/60 s per frame, and a race driven frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Flow/Interface.h"
#include "Race/Race.h"
#include "Velmora/App/Input.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/System/System.h"
#include "tests/Scene/RecordingRender.h"
#include "tests/Support/TestSupport.h"

namespace RaceTest
{
using Velmora::Fixed;
using Velmora::U32;

U32 const Left = Velmora::Input::ButtonLeft;
U32 const Right = Velmora::Input::ButtonRight;
U32 const A = Velmora::Input::ButtonA;
U32 const B = Velmora::Input::ButtonB;
U32 const Menu = Velmora::Input::ButtonMenu;

// Every test starts with the trigonometry tables and the timer's factors (a
// test that ran the whole engine has freed the tables on its way out).
class RaceTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Fixed::InitLookupTables();
        Velmora::System::Init();
    }
};

// ---- track files ----------------------------------------------------------

struct TrackRecord
{
    float m_X, m_Y, m_Z, m_Time;
};

inline std::vector<unsigned char> TrackBytes(int version, int count, std::vector<TrackRecord> const& records)
{
    std::vector<unsigned char> bytes;
    auto put = [&bytes](void const* p)
    {
        unsigned char const* b = static_cast<unsigned char const*>(p);
        bytes.insert(bytes.end(), b, b + 4);
    };
    put(&version);
    put(&count);
    for (TrackRecord const& r : records)
    {
        put(&r.m_X);
        put(&r.m_Y);
        put(&r.m_Z);
        put(&r.m_Time);
    }
    return bytes;
}

// A course of `seconds` with a record every 0.125 s: three band levels that
// rise and fall at different rates, so the lanes get capsules and mines.
inline std::vector<TrackRecord> WavyRecords(int seconds)
{
    std::vector<TrackRecord> records;
    for (int i = 1; i <= seconds * 8; ++i)
    {
        float const t = static_cast<float>(i) * 0.125f;
        records.push_back(TrackRecord{120.0f + 80.0f * std::sin(t * 3.4f),
                                      70.0f + 50.0f * std::sin(t * 5.0f + 1.0f),
                                      40.0f + 30.0f * std::sin(t * 8.2f + 2.0f), t});
    }
    return records;
}

// Writes songPath + ".trk" for a wavy course; returns songPath, which is what
// the race is given.
inline std::string WriteWavyTrack(std::string const& songPath, int seconds)
{
    std::vector<TrackRecord> const records = WavyRecords(seconds);
    EXPECT_TRUE(
        TestSupport::WriteBytes(songPath + ".trk", TrackBytes(1, static_cast<int>(records.size()), records)));
    return songPath;
}

// ---- the data set -----------------------------------------------------------

// A run folder of its own holding the data set (copied from the build's run
// folder, the working directory of the tests) without the named files of
// "Data/Sonavex"; a test works in it through TestSupport::WorkingDir.
class DataFolder
{
public:
    explicit DataFolder(std::vector<std::string> const& leaveOut = {}) : m_Dir("sonavex-race-data")
    {
        namespace fs = std::filesystem;
        fs::create_directories(m_Dir.File("Data/Sonavex"));
        for (auto const& entry : fs::directory_iterator("Data/Sonavex"))
        {
            std::string const name = entry.path().filename().string();
            bool left = false;
            for (std::string const& out : leaveOut)
                left = left || name == out;
            if (!left)
                fs::copy_file(entry.path(), m_Dir.File("Data/Sonavex/" + name));
        }
        fs::copy(fs::path("Data/Fonts"), m_Dir.File("Data/Fonts"));
    }
    std::string const& Path() const { return m_Dir.Path(); }
    std::string File(std::string const& name) const { return m_Dir.File(name); }

private:
    TestSupport::TempDir m_Dir;
};

// ---- the scene ------------------------------------------------------------

// The GUI shader as the title screen makes it.
inline Velmora::Shader* MakeGuiShader()
{
    Velmora::Shader* shader =
        Velmora::CreateTexturedShader("./Data/Sonavex/gui01.png", false, Velmora::Shader::BlendAlpha);
    if (!shader)
        return nullptr;
    shader->SetLayer(1);
    Velmora::Texture* texture = shader->GetTexture(0);
    texture->SetMipFilter(Velmora::Texture::FilterNearest);
    texture->SetMinFilter(Velmora::Texture::FilterNearest);
    texture->SetMagFilter(Velmora::Texture::FilterNearest);
    return shader;
}

// "SceneRoot" with "SceneTransform" and the game's interface, drawn by a draw
// traversal on a recording renderer through the race's camera.
class RaceStage
{
public:
    RaceStage()
        : m_Root(Velmora::Transform::Create()), m_SceneTransform(Velmora::Transform::Create()),
          m_Interface(Interface::Create()), m_Gui(MakeGuiShader()),
          m_Render(SceneTest::RecordingRender::Create()), m_Tree(Velmora::DrawTree::Create())
    {
        m_SceneTransform->SetParent(m_Root);
        EXPECT_TRUE(m_Interface->Build(m_Root, nullptr)) << "the fonts of the data set could not be read";
        EXPECT_TRUE(m_Gui) << "Data/Sonavex/gui01.png could not be read";
        m_Tree->SetRenderer(m_Render);
        m_Tree->SetSceneRoot(m_Root);
    }

    Race::Scene GetScene() const
    {
        return Race::Scene{m_Root, m_SceneTransform, m_Interface->m_HudGroup, m_Interface->m_BigFontShader,
                           m_Gui,  m_Sounds};
    }
    // The sound effects the next race plays; none by default.
    void SetSounds(SoundEffects* sounds) { m_Sounds = sounds; }

    // One frame of the draw traversal through the race's camera.
    void Draw(Race const& race)
    {
        m_Tree->SetCamera(race.GetCamera());
        m_Render->Reset();
        m_Tree->Draw();
    }

    Velmora::Transform* GetRoot() const { return m_Root; }
    Velmora::Transform* GetSceneTransform() const { return m_SceneTransform; }
    Interface& GetInterface() const { return *m_Interface; }
    SceneTest::RecordingRender& GetRender() const { return *m_Render; }

    bool HasChild(Velmora::Group const* group, Velmora::Node const* node) const
    {
        for (Velmora::Ptr<Velmora::Node> const& child : group->GetChildren())
        {
            if (child.Get() == node)
                return true;
        }
        return false;
    }

private:
    Velmora::Ptr<Velmora::Transform> m_Root;
    Velmora::Ptr<Velmora::Transform> m_SceneTransform;
    Velmora::Ptr<Interface> m_Interface;
    Velmora::Ptr<Velmora::Shader> m_Gui;
    SoundEffects* m_Sounds = nullptr;
    Velmora::Ptr<SceneTest::RecordingRender> m_Render;
    Velmora::Ptr<Velmora::DrawTree> m_Tree;
};

// ---- the clock ------------------------------------------------------------

// The timer as the virtual clock moves it, exactly 1/60 s per frame (60 frames
// are 1,000,000 ticks; a long race may step coarser), and the frame clock read
// from it as the application reads it (microseconds to 16.16 seconds in
// integers, truncated). The timer wraps as the 32-bit one does.
class FrameClock
{
public:
    explicit FrameClock(U32 start = 0, int framesPerSecond = 60) : m_Start(start), m_Rate(framesPerSecond) {}

    void Next()
    {
        ++m_Frame;
        Velmora::I64 const previous = m_Time;
        m_Time = Read();
        m_Delta = Fixed::FromRaw(static_cast<Velmora::I32>(m_Time - previous));
    }
    // Jumps by whole frames without stepping anything.
    void Skip(long frames)
    {
        m_Frame += frames;
        m_Time = Read();
    }

    U32 GetTicks() const { return m_Start + static_cast<U32>(Ticks()); }
    long GetFrame() const { return static_cast<long>(m_Frame); }
    Fixed GetDelta() const { return m_Delta; }

private:
    Velmora::U64 Ticks() const
    {
        return static_cast<Velmora::U64>(m_Frame) * 1000000u / static_cast<unsigned>(m_Rate);
    }
    Velmora::I64 Read() const { return static_cast<Velmora::I64>(Ticks() * 65536u / 1000000u); }

    U32 m_Start;
    int m_Rate;
    long long m_Frame = 0;
    Velmora::I64 m_Time = 0;
    Fixed m_Delta;
};

// ---- a race ---------------------------------------------------------------

// A race on a stage, driven frame by frame: the race step with the frame's
// buttons, then the draw (which writes the world matrices the next step's
// collisions read).
class RaceRun
{
public:
    explicit RaceRun(int framesPerSecond = 60) : m_Race(Race::Create()), m_Clock(0, framesPerSecond) {}

    // Enters the race of the song and starts its clock; false when Enter failed.
    bool Enter(std::string const& songPath, Velmora::AudioSource* music = nullptr)
    {
        if (!m_Race->Enter(m_Stage.GetScene(), songPath, music))
            return false;
        m_Race->Start(m_Clock.GetTicks());
        m_Stage.Draw(*m_Race);
        return true;
    }

    // One frame with these buttons held; true when the race is over.
    bool Frame(U32 buttons = 0)
    {
        m_Clock.Next();
        bool const over = m_Race->Step(buttons, m_PrevButtons, m_Clock.GetDelta(), m_Clock.GetTicks());
        m_PrevButtons = buttons;
        m_Stage.Draw(*m_Race);
        return over;
    }

    Race& GetRace() { return *m_Race; }
    RaceStage& GetStage() { return m_Stage; }
    FrameClock& GetClock() { return m_Clock; }

private:
    RaceStage m_Stage;
    Velmora::Ptr<Race> m_Race;
    FrameClock m_Clock;
    U32 m_PrevButtons = 0;
};

// ---- obstacles ------------------------------------------------------------

inline bool IsCapsule(Velmora::LaneGroup const& lanes, Velmora::LookTransform const* obstacle)
{
    Velmora::Node* child = obstacle->GetChild(0);
    Velmora::Drawable* drawable = child ? child->Cast<Velmora::Drawable>() : nullptr;
    return drawable && drawable->GetShader() == lanes.GetActiveShader();
}

// The first capsule (or mine) of the course.
inline Velmora::LookTransform* FirstObstacle(Velmora::LaneGroup const& lanes, bool capsule)
{
    for (auto const& second : lanes.GetObstacles())
    {
        for (Velmora::Ptr<Velmora::LookTransform> const& obstacle : second)
        {
            if (IsCapsule(lanes, obstacle) == capsule)
                return obstacle;
        }
    }
    return nullptr;
}

// The sideways position of an obstacle across the road at its time: -4, 0 or 4.
inline int SidewaysPosition(Velmora::HighwayGeometry const& road, Velmora::LookTransform const* obstacle,
                            Fixed time)
{
    Velmora::Vector3T<Fixed> c, s, u, v;
    road.Eval(time, c, s, u, v);
    return static_cast<int>(std::lround((obstacle->GetTranslation() - s).Dot(v).ToFloat()));
}
} // namespace RaceTest
