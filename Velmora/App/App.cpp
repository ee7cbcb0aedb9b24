#include "Velmora/App/App.h"

#include "Velmora/System/Logger.h"
#include "Velmora/System/Random.h"
#include "Velmora/System/System.h"

namespace Velmora
{
App::App()
    : m_Buttons(0), m_PrevButtons(0), m_StartTicks(0), m_ClockTicks(0), m_LastFrameMs(0.0f),
      m_LastFrameTicks(0), m_HasLastFrame(false), m_RenderStarted(false), m_InputStarted(false),
      m_AudioStarted(false)
{
    // Virtual calls do not reach a derived class yet, so the system timer is
    // read directly; Init takes the time base again at its end.
    m_StartTicks = System::GetSystemTimerTicks();
    Fixed::InitLookupTables();
    Random::Seed(System::GetSystemTimerTicks());
}

App::~App() {}

bool App::Init(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    Logger::Instance()->p("[D] ").p("App::Init").pLF();

    m_Render = CreateRender();
    if (!m_Render || !m_Render->Init())
    {
        Logger::Instance()->p("[E] ").p("App::Init: Render's Init failed.").pLF();
        return false;
    }
    m_RenderStarted = true;

    m_Input = CreateInput();
    if (!m_Input || !m_Input->Init())
    {
        Logger::Instance()->p("[E] ").p("App::Init: Input's Init failed.").pLF();
        ExitStartedDevices();
        return false;
    }
    m_InputStarted = true;

    m_AudioPlayer = CreateAudioPlayer();
    if (!m_AudioPlayer || !m_AudioPlayer->Init())
    {
        Logger::Instance()->p("[E] ").p("App::Init: AudioPlayer's Init failed.").pLF();
        // The player counts every Init, failed or not, so it is given back too.
        if (m_AudioPlayer)
            m_AudioPlayer->Exit();
        ExitStartedDevices();
        return false;
    }
    m_AudioStarted = true;

    Logger::Instance()->p("[D] ").p("App::Init: Creating scenetree.").pLF();
    m_AudioPlayer->SetVolume(20);

    // Each node is created, attached to its parent, then named.
    m_SceneRoot = Transform::Create();
    m_SceneRoot->SetName("SceneRoot");

    m_SceneTransform = Transform::Create();
    m_SceneTransform->SetParent(m_SceneRoot);
    m_SceneTransform->SetName("SceneTransform");

    m_CameraTransform = Transform::Create();
    m_CameraTransform->SetParent(m_SceneRoot);
    m_CameraTransform->SetName("CameraTransform");

    m_CameraFixTransform = Transform::Create();
    m_CameraFixTransform->SetParent(m_CameraTransform);
    m_CameraFixTransform->SetName("CameraFixTransform");

    m_Camera = Camera::Create();
    m_Camera->SetParent(m_CameraFixTransform);
    m_Camera->SetName("Camera");

    m_LightTransform = Transform::Create();
    m_LightTransform->SetParent(m_SceneRoot);
    m_LightTransform->SetTranslation(Vector3T<Fixed>(0, 0, 0));
    m_LightTransform->SetRotation(Vector3T<Fixed>(0, 0, 0));
    m_LightTransform->SetName("LightTransform");

    m_Light = Light::Create();
    m_Light->SetParent(m_LightTransform);
    m_Light->SetColor(Vector3T<float>(1.0f, 1.0f, 1.0f));
    m_Light->SetType(Light::Directional);
    m_Light->SetName("Light");

    m_CameraTransform->SetTranslation(Vector3T<Fixed>(0, 0, 4));

    Logger::Instance()->p("[D] ").p("App::Init: setup DrawTree").pLF();
    m_DrawTree = DrawTree::Create();
    m_DrawTree->SetRenderer(m_Render);
    m_DrawTree->SetSceneRoot(m_SceneRoot);
    m_DrawTree->SetCamera(m_Camera);

    m_StartTicks = GetTicks();
    m_PrevTime = Fixed::Zero;
    m_Time = Fixed::Zero;
    m_DeltaTime = Fixed::Zero;
    m_ClockTicks = 0;
    m_LastFrameMs = 0.0f;
    m_LastFrameTicks = 0;
    m_HasLastFrame = false;
    return true;
}

void App::ExitStartedDevices()
{
    // A failed Init is not followed by Exit, so a device already running would
    // otherwise stay open (the window, the GL driver, the touchscreen).
    if (m_InputStarted)
        m_Input->Exit();
    if (m_RenderStarted)
        m_Render->Exit();
    m_InputStarted = false;
    m_RenderStarted = false;
}

void App::Exit()
{
    if (m_SceneRoot)
    {
        m_SceneRoot->SetParent(nullptr);
        m_SceneRoot = nullptr;
    }
    if (m_AudioPlayer && m_AudioStarted)
        m_AudioPlayer->Exit();
    m_AudioStarted = false;
    if (m_Render && m_RenderStarted)
        m_Render->Exit();
    m_RenderStarted = false;
    m_DrawTree = nullptr;
    if (m_Input && m_InputStarted)
        m_Input->Exit();
    m_InputStarted = false;
    Fixed::ExitLookupTables();
}

void App::ProcessInput()
{
    if (!m_Input)
        return;
    m_PrevButtons = m_Buttons;
    m_Buttons = m_Input->GetButtonState();
}

namespace
{
// The timer counts microseconds. Ticks become 16.16 seconds in integers,
// truncated: through a float the step of an hour-long run would be coarse.
// Up to 2^33 ticks (a reading and one frame beyond it) fit 64 bits and 32 bits
// of result.
I64 TicksToTime(U64 ticks)
{
    return static_cast<I64>(ticks * 65536u / 1000000u);
}
} // namespace

void App::ProcessFrame()
{
    m_PrevTime = m_Time;
    U32 const ticks = GetTicks() - m_StartTicks;
    // This frame's span, counted on from the previous reading as if the timer
    // had not wrapped. Measured against m_PrevTime, so that a program that
    // moved the clock (ResetFrameClock) has the difference in the next delta.
    U64 const reached = static_cast<U64>(m_ClockTicks) + static_cast<U32>(ticks - m_ClockTicks);
    m_DeltaTime = Fixed::FromRaw(static_cast<I32>(TicksToTime(reached) - m_PrevTime.GetRaw()));
    m_ClockTicks = ticks;
    m_Time = Fixed::FromRaw(static_cast<I32>(TicksToTime(ticks)));
}

void App::ResetFrameClock(Fixed delta)
{
    m_ClockTicks = GetTicks() - m_StartTicks;
    m_PrevTime = Fixed::FromRaw(static_cast<I32>(TicksToTime(m_ClockTicks)));
    m_Time = m_PrevTime + delta;
    m_DeltaTime = delta;
}

void App::ProcessCamera()
{
    if (!m_CameraTransform || !m_LightTransform)
        return;
    // 10 units and 90 degrees per second.
    Fixed const move = m_DeltaTime * Fixed(10);
    Fixed const turn = m_DeltaTime * Fixed(90);

    Transform* rig = m_CameraTransform;
    Matrix4T<Fixed> yaw;
    yaw.MakeRotationY(rig->GetRotation().y);
    Vector3T<Fixed> p = rig->GetTranslation();
    Vector3T<Fixed> r = rig->GetRotation();
    rig->SetRotationOrder(Transform::ZXY);

    // Strafing stays horizontal whatever the pitch.
    if (IsHeld(Input::ButtonLeft))
        p += Matrix4T<Fixed>::Transform(Vector3T<Fixed>::Left, yaw) * move;
    if (IsHeld(Input::ButtonRight))
        p += Matrix4T<Fixed>::Transform(Vector3T<Fixed>::Right, yaw) * move;

    if (IsHeld(Input::ButtonA))
        r.y -= turn;
    if (IsHeld(Input::ButtonB))
        r.y += turn;
    if (IsHeld(Input::ButtonX))
        r.x -= turn;
    if (IsHeld(Input::ButtonY))
        r.x += turn;

    // Moving forward and back follows the pitch of the rig as it stood at the
    // start of this frame.
    Matrix4T<Fixed> local;
    rig->GetLocalMatrix(local);
    if (IsHeld(Input::ButtonUp))
        p += Matrix4T<Fixed>::Rotate(Vector3T<Fixed>::Forward, local) * move;
    if (IsHeld(Input::ButtonDown))
        p += Matrix4T<Fixed>::Rotate(Vector3T<Fixed>::Backward, local) * move;

    rig->SetTranslation(p);
    rig->SetRotation(r);

    Vector3T<Fixed> r2 = m_LightTransform->GetRotation();
    if (IsHeld(Input::ButtonR))
        r2.y -= turn;
    if (IsHeld(Input::ButtonL))
        r2.y += turn;
    m_LightTransform->SetRotation(r2);
}

void App::ProcessAnimations() {}

void App::ProcessDraw()
{
    if (m_DrawTree)
        m_DrawTree->Draw();
    if (m_Render)
        m_Render->SwapBuffers();
}

void App::LimitFramerate()
{
    if (m_HasLastFrame)
    {
        float previous = FrameMs + 1.0f;
        for (;;)
        {
            U32 const elapsedTicks = GetTicks() - m_LastFrameTicks;
            float const elapsed =
                static_cast<float>(static_cast<double>(elapsedTicks) * System::TicksToMilliSeconds);
            float const remaining = FrameMs - elapsed;
            if (remaining < 1.0f)
                break;
            // A clock that did not move across a sleep (the host's virtual
            // clock only moves per frame) would keep us here for ever.
            if (remaining >= previous)
                break;
            previous = remaining;
            SleepMS(static_cast<unsigned int>(remaining));
        }
    }
    m_LastFrameTicks = GetTicks();
    m_LastFrameMs = static_cast<float>(static_cast<double>(m_LastFrameTicks) * System::TicksToMilliSeconds);
    m_HasLastFrame = true;
}

bool App::RequestExit()
{
    return IsExitRequested();
}

void App::RunMainLoop()
{
    for (;;)
    {
        ProcessInput();
        if (RequestExit())
            break;
        ProcessFrame();
        ProcessCamera();
        ProcessAnimations();
        ProcessDraw();
    }
}

bool App::IsExitRequested() const
{
    return m_Input && m_Input->IsExitRequested();
}

Ptr<Render> App::CreateRender()
{
    return Render::Create();
}

Ptr<Input> App::CreateInput()
{
    return Input::Create();
}

Ptr<AudioPlayer> App::CreateAudioPlayer()
{
    return AudioPlayer::Create();
}

U32 App::GetTicks()
{
    return System::GetSystemTimerTicks();
}

void App::SleepMS(unsigned int ms)
{
    System::SleepMS(ms);
}
} // namespace Velmora
