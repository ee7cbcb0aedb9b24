#include "Velmora/App/App.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Velmora/System/System.h"
#include "tests/Support/ConsoleOnly.h"
#include "tests/Support/TestSupport.h"

#if defined(VELMORA_PLATFORM_HOST)
#include "host/engine/HostClock.h"
#endif

using namespace Velmora;
using namespace TestSupport;

namespace
{
typedef std::vector<std::string> Events;

// Devices that do nothing but note what the application asks of them.
class FakeRender : public Render
{
public:
    FakeRender(Events& events, bool initResult) : m_Events(events), m_InitResult(initResult) {}
    bool Init() override
    {
        m_Events.push_back("Render::Init");
        return m_InitResult;
    }
    void Exit() override { m_Events.push_back("Render::Exit"); }
    bool IsRenderable() const override { return true; }
    Fixed GetAspect() const override { return Fixed::FromRaw(0xC000); }
    void SetColorClearValue(Vector4T<float> const&) override {}
    void SetDepthClearValue(Fixed) override {}
    void Clear(int) override { m_Events.push_back("Render::Clear"); }
    void SetViewMatrix(Matrix4T<Fixed> const&) override {}
    void SetProjectionMatrix(Matrix4T<Fixed> const&) override {}
    void SetAmbientLight(Vector3T<float> const&) override {}
    void SetLights(short count) override { m_Events.push_back("Render::SetLights " + std::to_string(count)); }
    void SetLight(short, Light*, Matrix4T<Fixed> const&) override {}
    void SetFog(Fog*) override {}
    void SetShader(Shader*, Vector4T<float> const&) override {}
    void SetTarget(RenderTarget*) override {}
    void Draw(Drawable*, Matrix4T<Fixed> const&) override {}
    void SwapBuffers() override { m_Events.push_back("Render::SwapBuffers"); }
    void SetTexture(int, Texture*) override {}
    void Draw(Drawable*) override {}

private:
    Events& m_Events;
    bool m_InitResult;
};

class FakeInput : public Input
{
public:
    FakeInput(Events& events, bool initResult) : m_Events(events), m_InitResult(initResult) {}
    bool Init() override
    {
        m_Events.push_back("Input::Init");
        return m_InitResult;
    }
    void Exit() override { m_Events.push_back("Input::Exit"); }
    U32 GetButtonState() override
    {
        U32 word = m_Next < m_Words.size() ? m_Words[m_Next] : 0;
        ++m_Next;
        return word;
    }
    bool IsExitRequested() override { return m_ExitRequested; }

    std::vector<U32> m_Words;
    std::size_t m_Next = 0;
    bool m_ExitRequested = false;

private:
    Events& m_Events;
    bool m_InitResult;
};

class FakeAudioPlayer : public AudioPlayer
{
public:
    FakeAudioPlayer(Events& events, bool initResult) : m_Events(events), m_InitResult(initResult) {}
    bool Init() override
    {
        m_Events.push_back("AudioPlayer::Init");
        return m_InitResult;
    }
    void Exit() override { m_Events.push_back("AudioPlayer::Exit"); }
    Ptr<AudioSource> AddMusic(std::string const&) override { return Ptr<AudioSource>(); }
    Ptr<AudioSource> AddFX(std::string const&, int) override { return Ptr<AudioSource>(); }
    void SetVolume(int volume) override
    {
        m_Volume = volume;
        m_Events.push_back("AudioPlayer::SetVolume " + std::to_string(volume));
    }
    int GetVolume() override { return m_Volume; }

private:
    Events& m_Events;
    bool m_InitResult;
    int m_Volume = 100;
};

// Which device to fail, and how: a factory that gives none, or an Init that
// answers false.
enum Failure
{
    FailNone,
    FailRenderInit,
    FailRenderCreate,
    FailInputInit,
    FailInputCreate,
    FailAudioInit,
    FailAudioCreate
};

class TestApp : public App
{
public:
    // The devices, the phases and the clock, under the test's control.
    Events m_Events;
    Failure m_Failure = FailNone;
    Ptr<FakeInput> m_FakeInput;
    bool m_RecordPhases = false;
    int m_ExitAfter = -1; // RequestExit answers true on this call (0 = first)
    int m_RequestExitCalls = 0;

    bool m_FakeClock = false;
    U32 m_Ticks = 0;
    bool m_SleepAdvancesClock = true;
    std::vector<unsigned int> m_Sleeps;

    // Protected state the tests set up or inspect.
    using App::m_DeltaTime;
    using App::m_LastFrameMs;
    using App::m_PrevTime;
    using App::m_StartTicks;
    using App::ResetFrameClock;

    bool RequestExit() override
    {
        Note("RequestExit");
        bool const leave = m_RequestExitCalls++ == m_ExitAfter;
        return leave || App::RequestExit();
    }
    void ProcessInput() override
    {
        Note("ProcessInput");
        App::ProcessInput();
    }
    void ProcessFrame() override
    {
        Note("ProcessFrame");
        App::ProcessFrame();
    }
    void ProcessCamera() override
    {
        Note("ProcessCamera");
        App::ProcessCamera();
    }
    void ProcessAnimations() override
    {
        Note("ProcessAnimations");
        App::ProcessAnimations();
    }
    void ProcessDraw() override
    {
        Note("ProcessDraw");
        App::ProcessDraw();
    }
    void LimitFramerate() override
    {
        Note("LimitFramerate");
        App::LimitFramerate();
    }

protected:
    Ptr<Render> CreateRender() override
    {
        m_Events.push_back("CreateRender");
        if (m_Failure == FailRenderCreate)
            return Ptr<Render>();
        return NewObject<FakeRender>(m_Events, m_Failure != FailRenderInit);
    }
    Ptr<Input> CreateInput() override
    {
        m_Events.push_back("CreateInput");
        if (m_Failure == FailInputCreate)
            return Ptr<Input>();
        m_FakeInput = NewObject<FakeInput>(m_Events, m_Failure != FailInputInit);
        return m_FakeInput;
    }
    Ptr<AudioPlayer> CreateAudioPlayer() override
    {
        m_Events.push_back("CreateAudioPlayer");
        if (m_Failure == FailAudioCreate)
            return Ptr<AudioPlayer>();
        return NewObject<FakeAudioPlayer>(m_Events, m_Failure != FailAudioInit);
    }
    U32 GetTicks() override { return m_FakeClock ? m_Ticks : App::GetTicks(); }
    void SleepMS(unsigned int ms) override
    {
        m_Sleeps.push_back(ms);
        if (m_FakeClock && m_SleepAdvancesClock)
            m_Ticks += ms * 1000u;
    }

private:
    void Note(char const* phase)
    {
        if (m_RecordPhases)
            m_Events.push_back(phase);
    }
};

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VELMORA_SKIP_OFF_THE_CONSOLE();
        System::Init();
#if defined(VELMORA_PLATFORM_HOST)
        HostClock::SetVirtual(true);
#endif
        m_App = NewObject<TestApp>();
    }
    void TearDown() override
    {
        m_App = nullptr;
#if defined(VELMORA_PLATFORM_HOST)
        HostClock::SetVirtual(false);
#endif
        System::Exit();
        // Later tests of the process expect the tables.
        Fixed::InitLookupTables();
    }

    // Runs Init and forgets the events it caused.
    void StartApp()
    {
        ASSERT_TRUE(m_App->Init(0, nullptr));
        m_App->m_Events.clear();
    }

    Ptr<TestApp> m_App;
};

TEST_F(AppTest, ConstructionPreparesTablesAndClearsButtons)
{
    Fixed::ExitLookupTables();
    Ptr<TestApp> app = NewObject<TestApp>();
    EXPECT_NE(Fixed::GetSinTable(), nullptr);
    EXPECT_EQ(app->GetButtons(), 0u);
    EXPECT_EQ(app->GetPrevButtons(), 0u);
    EXPECT_EQ(app->GetRender(), nullptr);
    EXPECT_FALSE(app->RequestExit());
}

TEST_F(AppTest, InitStartsTheDevicesInOrderAndSetsTheVolume)
{
    LogCapture log;
    ASSERT_TRUE(m_App->Init(0, nullptr));
    Events const expected = {"CreateRender",
                             "Render::Init",
                             "CreateInput",
                             "Input::Init",
                             "CreateAudioPlayer",
                             "AudioPlayer::Init",
                             "AudioPlayer::SetVolume 20"};
    EXPECT_EQ(m_App->m_Events, expected);
    EXPECT_EQ(m_App->GetAudioPlayer()->GetVolume(), 20);
    std::string const text = log.Text();
    EXPECT_NE(text.find("[D] App::Init\n"), std::string::npos);
    EXPECT_NE(text.find("[D] App::Init: Creating scenetree.\n"), std::string::npos);
    EXPECT_NE(text.find("[D] App::Init: setup DrawTree\n"), std::string::npos);
    EXPECT_EQ(text.find("[E] "), std::string::npos);
}

TEST_F(AppTest, InitBuildsTheSceneSkeleton)
{
    StartApp();
    Transform* root = m_App->GetSceneRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "SceneRoot");
    EXPECT_EQ(root->GetParent(), nullptr);

    struct Expected
    {
        Node* m_Node;
        char const* m_Name;
        Node* m_Parent;
    };
    Expected const nodes[] = {
        {m_App->GetSceneTransform(), "SceneTransform", root},
        {m_App->GetCameraTransform(), "CameraTransform", root},
        {m_App->GetCameraFixTransform(), "CameraFixTransform", m_App->GetCameraTransform()},
        {m_App->GetCamera(), "Camera", m_App->GetCameraFixTransform()},
        {m_App->GetLightTransform(), "LightTransform", root},
        {m_App->GetLight(), "Light", m_App->GetLightTransform()},
    };
    for (Expected const& e : nodes)
    {
        ASSERT_NE(e.m_Node, nullptr) << e.m_Name;
        EXPECT_EQ(e.m_Node->GetName(), e.m_Name);
        EXPECT_EQ(e.m_Node->GetParent(), e.m_Parent) << e.m_Name;
    }
    // The root's children in the order they were attached.
    ASSERT_EQ(root->GetNumChildren(), 3);
    EXPECT_EQ(root->GetChild(0), m_App->GetSceneTransform());
    EXPECT_EQ(root->GetChild(1), m_App->GetCameraTransform());
    EXPECT_EQ(root->GetChild(2), m_App->GetLightTransform());

    EXPECT_EQ(m_App->GetCameraTransform()->GetTranslation(), Vector3T<Fixed>(0, 0, 4));
    EXPECT_EQ(m_App->GetLightTransform()->GetTranslation(), Vector3T<Fixed>(0, 0, 0));
    EXPECT_EQ(m_App->GetLightTransform()->GetRotation(), Vector3T<Fixed>(0, 0, 0));
    EXPECT_EQ(m_App->GetLight()->GetType(), Light::Directional);
    EXPECT_EQ(m_App->GetLight()->GetColor(), Vector3T<float>(1.0f, 1.0f, 1.0f));

    DrawTree* tree = m_App->GetDrawTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRenderer(), m_App->GetRender());
    EXPECT_EQ(tree->GetSceneRoot(), root);
    EXPECT_EQ(tree->GetCamera(), m_App->GetCamera());

    EXPECT_EQ(m_App->GetTime(), Fixed::Zero);
    EXPECT_EQ(m_App->GetDeltaTime(), Fixed::Zero);
}

// Each failure ends Init at once with its own line; the devices already
// started are shut down again, and nothing after the failing one is made.
TEST_F(AppTest, ADeviceFailureEndsInitAndShutsDownWhatWasStarted)
{
    struct Case
    {
        Failure m_Failure;
        char const* m_Line;
        Events m_Events;
    };
    Case const cases[] = {
        {FailRenderInit, "[E] App::Init: Render's Init failed.\n", {"CreateRender", "Render::Init"}},
        {FailRenderCreate, "[E] App::Init: Render's Init failed.\n", {"CreateRender"}},
        {FailInputInit,
         "[E] App::Init: Input's Init failed.\n",
         {"CreateRender", "Render::Init", "CreateInput", "Input::Init", "Render::Exit"}},
        {FailInputCreate,
         "[E] App::Init: Input's Init failed.\n",
         {"CreateRender", "Render::Init", "CreateInput", "Render::Exit"}},
        {FailAudioInit,
         "[E] App::Init: AudioPlayer's Init failed.\n",
         {"CreateRender", "Render::Init", "CreateInput", "Input::Init", "CreateAudioPlayer",
          "AudioPlayer::Init", "AudioPlayer::Exit", "Input::Exit", "Render::Exit"}},
        {FailAudioCreate,
         "[E] App::Init: AudioPlayer's Init failed.\n",
         {"CreateRender", "Render::Init", "CreateInput", "Input::Init", "CreateAudioPlayer", "Input::Exit",
          "Render::Exit"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Line);
        LogCapture log;
        Ptr<TestApp> app = NewObject<TestApp>();
        app->m_Failure = c.m_Failure;
        EXPECT_FALSE(app->Init(0, nullptr));
        EXPECT_EQ(app->m_Events, c.m_Events);
        EXPECT_EQ(app->GetSceneRoot(), nullptr);
        EXPECT_EQ(app->GetDrawTree(), nullptr);
        std::string const text = log.Text();
        EXPECT_NE(text.find(c.m_Line), std::string::npos) << text;
        EXPECT_EQ(text.find("Creating scenetree"), std::string::npos);
        // A later Exit (which a program should not call) touches no device twice.
        app->m_Events.clear();
        app->Exit();
        EXPECT_TRUE(app->m_Events.empty());
    }
}

TEST_F(AppTest, ExitDropsTheSceneThenShutsTheDevicesDownInOrder)
{
    StartApp();
    Ptr<Camera> camera = m_App->GetCamera();
    Transform* fix = m_App->GetCameraFixTransform();
    ASSERT_EQ(camera->GetParent(), fix);
    m_App->Exit();
    Events const expected = {"AudioPlayer::Exit", "Render::Exit", "Input::Exit"};
    EXPECT_EQ(m_App->m_Events, expected);
    EXPECT_EQ(m_App->GetSceneRoot(), nullptr);
    EXPECT_EQ(m_App->GetDrawTree(), nullptr);
    EXPECT_EQ(Fixed::GetSinTable(), nullptr);
    // The devices themselves live until the application goes.
    EXPECT_NE(m_App->GetRender(), nullptr);
    EXPECT_NE(m_App->GetInput(), nullptr);
    EXPECT_NE(m_App->GetAudioPlayer(), nullptr);

    // A second Exit shuts nothing down twice.
    m_App->m_Events.clear();
    m_App->Exit();
    EXPECT_TRUE(m_App->m_Events.empty());
}

TEST_F(AppTest, TheMainLoopCallsThePhasesInOrderAndLeavesAfterInput)
{
    StartApp();
    m_App->m_RecordPhases = true;
    m_App->m_ExitAfter = 2;
    m_App->RunMainLoop();
    Events expected;
    for (int i = 0; i < 2; ++i)
    {
        expected.insert(expected.end(),
                        {"ProcessInput", "RequestExit", "ProcessFrame", "ProcessCamera", "ProcessAnimations",
                         "ProcessDraw", "Render::Clear", "Render::SetLights 1", "Render::SwapBuffers"});
    }
    expected.insert(expected.end(), {"ProcessInput", "RequestExit"});
    EXPECT_EQ(m_App->m_Events, expected);
    // The frame limiter is no part of the loop.
    for (std::string const& e : m_App->m_Events)
        EXPECT_NE(e, "LimitFramerate");
}

TEST_F(AppTest, TheBaseLoopEndsWhenThePlatformAsksTheProgramToEnd)
{
    StartApp();
    EXPECT_FALSE(m_App->IsExitRequested());
    m_App->m_RecordPhases = true;
    m_App->ProcessInput();
    EXPECT_FALSE(m_App->App::RequestExit());
    m_App->m_FakeInput->m_ExitRequested = true;
    EXPECT_TRUE(m_App->IsExitRequested());
    EXPECT_TRUE(m_App->App::RequestExit());
    m_App->m_Events.clear();
    m_App->RunMainLoop();
    Events const expected = {"ProcessInput", "RequestExit"};
    EXPECT_EQ(m_App->m_Events, expected);
}

TEST_F(AppTest, ProcessInputKeepsThePreviousWordForEdges)
{
    StartApp();
    m_App->m_FakeInput->m_Words = {Input::ButtonA, Input::ButtonA | Input::ButtonB, Input::ButtonB, 0};
    m_App->ProcessInput();
    EXPECT_EQ(m_App->GetButtons(), Input::ButtonA);
    EXPECT_EQ(m_App->GetPrevButtons(), 0u);
    EXPECT_TRUE(m_App->IsPressed(Input::ButtonA));

    m_App->ProcessInput();
    EXPECT_EQ(m_App->GetPrevButtons(), Input::ButtonA);
    EXPECT_FALSE(m_App->IsPressed(Input::ButtonA));
    EXPECT_TRUE(m_App->IsHeld(Input::ButtonA));
    EXPECT_TRUE(m_App->IsPressed(Input::ButtonB));

    m_App->ProcessInput();
    EXPECT_TRUE(m_App->IsReleased(Input::ButtonA));
    EXPECT_FALSE(m_App->IsReleased(Input::ButtonB));

    m_App->ProcessInput();
    EXPECT_TRUE(m_App->IsReleased(Input::ButtonB));
    EXPECT_EQ(m_App->GetButtons(), 0u);
}

TEST_F(AppTest, ProcessInputWithoutADeviceChangesNothing)
{
    EXPECT_NO_FATAL_FAILURE(m_App->ProcessInput());
    EXPECT_EQ(m_App->GetButtons(), 0u);
    EXPECT_EQ(m_App->GetPrevButtons(), 0u);
}

TEST_F(AppTest, ProcessDrawDrawsTheSceneThenPresentsIt)
{
    StartApp();
    m_App->ProcessDraw();
    Events const expected = {"Render::Clear", "Render::SetLights 1", "Render::SwapBuffers"};
    EXPECT_EQ(m_App->m_Events, expected);
    EXPECT_EQ(m_App->GetDrawTree()->GetFrameNumber(), 1u);
}

// The clock counts from the end of Init in 16.16 seconds; the tick difference
// is unsigned, so the counter's wrap does not disturb it.
TEST_F(AppTest, TheFrameClockCountsFromTheEndOfInit)
{
    m_App->m_FakeClock = true;
    m_App->m_Ticks = 0xFFFFFE00u;
    StartApp();
    EXPECT_EQ(m_App->m_StartTicks, 0xFFFFFE00u);

    m_App->m_Ticks = 0x00000200u; // 1024 us later, across the wrap
    m_App->ProcessFrame();
    // 0.001024 s * 65536 = 67.1, truncated.
    EXPECT_EQ(m_App->GetTime().GetRaw(), 67);
    EXPECT_EQ(m_App->GetDeltaTime().GetRaw(), 67);

    m_App->m_Ticks = 0xFFFFFE00u + 2000000u; // 2 s after Init
    m_App->ProcessFrame();
    EXPECT_EQ(m_App->GetTime().GetRaw(), 2 * 65536);
    EXPECT_EQ(m_App->GetDeltaTime().GetRaw(), 2 * 65536 - 67);
}

// Frames of 1/60 s (16666 or 16667 us, as the host's virtual clock makes them)
// for ten hours and a little more, from a time base just before the counter's
// wrap: every frame's delta is its own time, 1092 or 1093 (16.16), also where
// the time since the base passes 2^32 us (every 71.6 minutes) and late in the
// run. Over the whole run the deltas add up to the time that passed, within a
// unit of truncation for each such wrap: the step does not drift.
TEST_F(AppTest, EveryFrameDeltaIsTheFramesOwnTimeHoweverLongTheRun)
{
    U32 const base = 0xFFF00000u; // about one second before the counter wraps
    U64 const frames = 10ull * 3600 * 60 + 600;
    m_App->m_FakeClock = true;
    m_App->m_Ticks = base;
    StartApp();

    std::vector<U64> outside;  // frames whose delta is not 1092 or 1093
    std::vector<U64> restarts; // frames at which m_Time started again
    I64 sum = 0;
    for (U64 frame = 1; frame <= frames; ++frame)
    {
        m_App->m_Ticks = base + static_cast<U32>((frame * 1000000u + 30u) / 60u);
        m_App->ProcessFrame();
        I32 const delta = m_App->GetDeltaTime().GetRaw();
        sum += delta;
        if (delta != 1092 && delta != 1093 && outside.size() < 10)
            outside.push_back(frame);
        if (m_App->GetTime() < m_App->m_PrevTime)
            restarts.push_back(frame);
        else if (m_App->GetTime() - m_App->m_PrevTime != m_App->GetDeltaTime() && outside.size() < 10)
            outside.push_back(frame);
    }
    EXPECT_TRUE(outside.empty()) << "first at frame " << outside.front();
    // m_Time is the time since the base as the 32-bit counter gives it.
    ASSERT_EQ(restarts.size(), 8u);
    U64 const wrapFrame = (((1ull << 32) * 60u) + 999999u) / 1000000u; // first frame at or past 2^32 us
    EXPECT_NEAR(static_cast<double>(restarts[0]), static_cast<double>(wrapFrame), 1.0);
    U64 const elapsed = (frames * 1000000u + 30u) / 60u;
    EXPECT_EQ(m_App->GetTime().GetRaw(), static_cast<I32>((elapsed % (1ull << 32)) * 65536u / 1000000u));
    I64 const expected = static_cast<I64>(elapsed * 65536u / 1000000u);
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(expected), 8.0);
}

// The reset a program makes on a change of state: the frame counts as the
// given delta and ends at the clock's reading now; the next frame pays that
// delta back, across the counter's wrap too.
TEST_F(AppTest, ResettingTheFrameClock)
{
    I32 const step = 1092;
    struct Case
    {
        char const* m_Name;
        U32 m_FrameAt; // ticks since Init of the frame before the reset
        U32 m_ResetAt; // ticks since Init of the reset
        U32 m_NextAt;  // ticks since Init of the frame after
        I32 m_NextDelta;
    };
    Case const cases[] = {
        // 16667 us = 1092.3 units: almost nothing is left for the next frame.
        {"one frame later", 1000000u, 1000000u, 1016667u, 0},
        {"half a second later", 1000000u, 1000000u, 1500000u, 32768 - step},
        // The time before the reset is not counted again.
        {"the reset two seconds after the frame", 1000000u, 3000000u, 4000000u, 65536 - step},
        // A span shorter than the given delta.
        {"5 ms later", 1000000u, 1000000u, 1005000u, 327 - step},
        // 8192 us from 2^32 - 4096 us: 281475245 - 281474708 units (truncated).
        {"across the wrap of the time since Init", 0xFFFF0000u, 0xFFFFF000u, 0x00001000u, 537 - step},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        U32 const base = 0xFFFFFF00u;
        Ptr<TestApp> app = NewObject<TestApp>();
        app->m_FakeClock = true;
        app->m_Ticks = base;
        ASSERT_TRUE(app->Init(0, nullptr));
        app->m_Ticks = base + c.m_FrameAt;
        app->ProcessFrame();

        app->m_Ticks = base + c.m_ResetAt;
        app->ResetFrameClock(Fixed::FromRaw(step));
        I32 const t = static_cast<I32>(c.m_ResetAt * 65536ull / 1000000u);
        EXPECT_EQ(app->m_PrevTime.GetRaw(), t);
        EXPECT_EQ(app->GetTime().GetRaw(), t + step);
        EXPECT_EQ(app->GetDeltaTime().GetRaw(), step);

        app->m_Ticks = base + c.m_NextAt;
        app->ProcessFrame();
        EXPECT_EQ(app->GetDeltaTime().GetRaw(), c.m_NextDelta);
        EXPECT_EQ(app->m_PrevTime.GetRaw(), t + step);
        // Later frames are measured as always.
        app->m_Ticks = base + c.m_NextAt + 1000000u;
        app->ProcessFrame();
        EXPECT_EQ(app->GetDeltaTime().GetRaw(), 65536);
    }
}

#if defined(VELMORA_PLATFORM_HOST)
// Under the virtual clock each input read is one 1/60 s frame: the frame
// clock then advances by 1092 or 1093 (16.16) per frame and reaches exactly
// one second after 60 frames, on every run.
TEST_F(AppTest, TheFrameClockUnderTheVirtualClock)
{
    // Time spent before Init ends is not counted.
    for (int i = 0; i < 5; ++i)
        HostClock::AdvanceFrame();
    StartApp();
    EXPECT_EQ(m_App->m_StartTicks, 83333u);
    std::vector<I32> deltas;
    for (int frame = 1; frame <= 60; ++frame)
    {
        HostClock::AdvanceFrame(); // what the host input does on each read
        m_App->ProcessFrame();
        deltas.push_back(m_App->GetDeltaTime().GetRaw());
    }
    EXPECT_EQ(deltas[0], 1092);
    for (I32 d : deltas)
    {
        EXPECT_GE(d, 1091);
        EXPECT_LE(d, 1093);
    }
    // 60 frames after the end of Init: exactly one second.
    EXPECT_NEAR(m_App->GetTime().GetRaw(), 65536, 1);
}

// The real host input device drives that clock itself.
TEST_F(AppTest, EveryInputReadOfTheHostDeviceIsOneFrame)
{
    struct HostApp : App
    {
        Ptr<Render> CreateRender() override { return NewObject<FakeRender>(m_Events, true); }
        Ptr<AudioPlayer> CreateAudioPlayer() override { return NewObject<FakeAudioPlayer>(m_Events, true); }
        Events m_Events;
    };
    Ptr<HostApp> app = NewObject<HostApp>();
    ASSERT_TRUE(app->Init(0, nullptr));
    for (int i = 0; i < 3; ++i)
    {
        app->ProcessInput();
        app->ProcessFrame();
    }
    EXPECT_EQ(app->GetTime().GetRaw(), 3276); // 0.05 s
    app->Exit();
}
#endif

// The debug camera at one second per frame: 10 units and 90 degrees per held
// button, from the rig at (0, 0, 4) looking down -z.
TEST_F(AppTest, TheDebugCameraMovesAndTurnsTheRigs)
{
    struct Case
    {
        char const* m_Name;
        U32 m_Buttons;
        Vector3T<Fixed> m_Position;
        Vector3T<Fixed> m_Rotation;
        Fixed m_LightYaw;
    };
    Fixed const z(4);
    Case const cases[] = {
        {"nothing", 0, {0, 0, z}, {0, 0, 0}, 0},
        {"Left strafes", Input::ButtonLeft, {-10, 0, z}, {0, 0, 0}, 0},
        {"Right strafes", Input::ButtonRight, {10, 0, z}, {0, 0, 0}, 0},
        {"Left and Right cancel", Input::ButtonLeft | Input::ButtonRight, {0, 0, z}, {0, 0, 0}, 0},
        {"Up goes forward", Input::ButtonUp, {0, 0, -6}, {0, 0, 0}, 0},
        {"Down goes back", Input::ButtonDown, {0, 0, 14}, {0, 0, 0}, 0},
        {"A turns", Input::ButtonA, {0, 0, z}, {0, -90, 0}, 0},
        {"B turns", Input::ButtonB, {0, 0, z}, {0, 90, 0}, 0},
        {"A and B cancel", Input::ButtonA | Input::ButtonB, {0, 0, z}, {0, 0, 0}, 0},
        {"X pitches", Input::ButtonX, {0, 0, z}, {-90, 0, 0}, 0},
        {"Y pitches", Input::ButtonY, {0, 0, z}, {90, 0, 0}, 0},
        {"0x40 turns the light", Input::ButtonL, {0, 0, z}, {0, 0, 0}, 90},
        {"0x80 turns the light", Input::ButtonR, {0, 0, z}, {0, 0, 0}, -90},
        {"Select moves nothing", Input::ButtonSelect | Input::ButtonMenu, {0, 0, z}, {0, 0, 0}, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Ptr<TestApp> app = NewObject<TestApp>();
        ASSERT_TRUE(app->Init(0, nullptr));
        app->m_FakeInput->m_Words = {c.m_Buttons};
        app->ProcessInput();
        app->m_DeltaTime = Fixed(1);
        app->ProcessCamera();
        Transform* rig = app->GetCameraTransform();
        EXPECT_EQ(rig->GetTranslation(), c.m_Position);
        EXPECT_EQ(rig->GetRotation(), c.m_Rotation);
        EXPECT_EQ(rig->GetRotationOrder(), Transform::ZXY);
        EXPECT_EQ(app->GetLightTransform()->GetRotation(), Vector3T<Fixed>(0, c.m_LightYaw, 0));
    }
}

// Strafing follows the yaw only; going forward follows the pitch the rig had
// at the start of the frame.
TEST_F(AppTest, TheDebugCameraStrafesFlatAndFliesAlongThePitch)
{
    StartApp();
    Transform* rig = m_App->GetCameraTransform();
    auto step = [&](U32 buttons)
    {
        m_App->m_FakeInput->m_Words.push_back(buttons);
        m_App->ProcessInput();
        m_App->m_DeltaTime = Fixed(1);
        m_App->ProcessCamera();
    };
    auto near = [](Vector3T<Fixed> const& a, Vector3T<Fixed> const& b)
    {
        return std::abs(a.x.GetRaw() - b.x.GetRaw()) <= 64 && std::abs(a.y.GetRaw() - b.y.GetRaw()) <= 64 &&
               std::abs(a.z.GetRaw() - b.z.GetRaw()) <= 64;
    };

    // Turned 90 degrees to the left (looking down -x), Left strafes to +z.
    rig->SetRotation(Vector3T<Fixed>(0, 90, 0));
    step(Input::ButtonLeft);
    EXPECT_TRUE(near(rig->GetTranslation(), Vector3T<Fixed>(0, 0, 14)));

    // Pitched up 45 degrees, strafing stays level.
    rig->SetTranslation(Vector3T<Fixed>(0, 0, 4));
    rig->SetRotation(Vector3T<Fixed>(45, 0, 0));
    step(Input::ButtonRight);
    EXPECT_EQ(rig->GetTranslation(), Vector3T<Fixed>(10, 0, 4));

    // Pitched straight up, forward goes up.
    rig->SetTranslation(Vector3T<Fixed>(0, 0, 4));
    rig->SetRotation(Vector3T<Fixed>(90, 0, 0));
    step(Input::ButtonUp);
    EXPECT_TRUE(near(rig->GetTranslation(), Vector3T<Fixed>(0, 10, 4)));

    // Pitching and flying in one frame: the flight uses the old pitch.
    rig->SetTranslation(Vector3T<Fixed>(0, 0, 4));
    rig->SetRotation(Vector3T<Fixed>(0, 0, 0));
    step(Input::ButtonUp | Input::ButtonY);
    EXPECT_TRUE(near(rig->GetTranslation(), Vector3T<Fixed>(0, 0, -6)));
    EXPECT_EQ(rig->GetRotation(), Vector3T<Fixed>(90, 0, 0));
}

#if defined(VELMORA_PLATFORM_HOST)
// Held for one virtual second, a button moves the rig 10 units (give or take
// the per-frame truncation).
TEST_F(AppTest, TheDebugCameraMovesAtItsRateUnderTheVirtualClock)
{
    StartApp();
    for (int frame = 0; frame < 60; ++frame)
    {
        m_App->m_FakeInput->m_Words.push_back(Input::ButtonRight | Input::ButtonB);
        HostClock::AdvanceFrame();
        m_App->ProcessInput();
        m_App->ProcessFrame();
        m_App->ProcessCamera();
    }
    Vector3T<Fixed> const p = m_App->GetCameraTransform()->GetTranslation();
    Vector3T<Fixed> const r = m_App->GetCameraTransform()->GetRotation();
    // Turning while strafing: the path bends, so only the distance is checked.
    EXPECT_NEAR(r.y.ToFloat(), 90.0f, 0.01f);
    float const dx = p.x.ToFloat();
    float const dz = p.z.ToFloat() - 4.0f;
    EXPECT_GT(dx, 5.0f);
    EXPECT_LT(dz, 0.0f); // turned towards -z as it went
    // The arc of a quarter turn of length 10 has a chord of 10 * 2 * sqrt(2) / pi.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 9.003f, 0.1f);
}
#endif

// The limiter measured with an injected clock whose sleeps take exactly as
// long as asked.
TEST_F(AppTest, LimitFramerateSleepsTheRestOfTheFrame)
{
    struct Case
    {
        char const* m_Name;
        U32 m_First;  // ticks of the first call
        U32 m_Second; // ticks of the second call
        std::vector<unsigned int> m_Sleeps;
    };
    Case const cases[] = {
        {"5 ms apart", 1000000u, 1005000u, {11}},
        {"15.7 ms apart", 1000000u, 1015700u, {}},
        {"a whole frame apart", 1000000u, 1016667u, {}},
        {"at once", 1000000u, 1000000u, {16}},
        {"across the counter's wrap", 0xFFFFF000u, 0x00000800u, {10}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Ptr<TestApp> app = NewObject<TestApp>();
        app->m_FakeClock = true;
        app->m_Ticks = c.m_First;
        app->LimitFramerate();
        EXPECT_TRUE(app->m_Sleeps.empty()); // the first call only notes the time
        EXPECT_FLOAT_EQ(app->m_LastFrameMs, static_cast<float>(c.m_First * System::TicksToMilliSeconds));
        app->m_Ticks = c.m_Second;
        app->LimitFramerate();
        EXPECT_EQ(app->m_Sleeps, c.m_Sleeps);
    }
}

// A clock that stands still during a sleep (the host's virtual clock moves
// only per frame) ends the wait instead of sleeping for ever.
TEST_F(AppTest, LimitFramerateGivesUpOnAClockThatDoesNotMove)
{
    m_App->m_FakeClock = true;
    m_App->m_SleepAdvancesClock = false;
    m_App->m_Ticks = 5000000u;
    m_App->LimitFramerate();
    m_App->LimitFramerate();
    EXPECT_EQ(m_App->m_Sleeps, std::vector<unsigned int>({16}));
}

#if defined(VELMORA_PLATFORM_HOST)
// Once per virtual frame, the limiter never sleeps.
TEST_F(AppTest, LimitFramerateOncePerVirtualFrameDoesNotSleep)
{
    m_App->LimitFramerate();
    for (int i = 0; i < 10; ++i)
    {
        HostClock::AdvanceFrame();
        m_App->LimitFramerate();
    }
    EXPECT_TRUE(m_App->m_Sleeps.empty());
}
#endif
} // namespace
