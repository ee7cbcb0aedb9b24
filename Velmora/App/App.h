#pragma once
// The engine's application base class. It owns the three devices (renderer,
// input, audio player), the draw traversal and a fixed skeleton of scene
// nodes, keeps the frame clock and offers one virtual operation per frame
// phase. A program derives its own class, allocates one instance with
// NewObject, calls Init, then the phases once per frame in this order:
//
//   ProcessInput, RequestExit (leave when true), ProcessFrame, ProcessCamera,
//   ProcessAnimations, ProcessDraw
//
// (RunMainLoop does exactly that), and finally Exit.
#include "Velmora/App/AudioPlayer.h"
#include "Velmora/App/Input.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Object.h"
#include "Velmora/Render/Render.h"
#include "Velmora/Scene/Camera.h"
#include "Velmora/Scene/DrawTree.h"
#include "Velmora/Scene/Light.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/Types.h"

namespace Velmora
{
class App : public Object
{
    VELMORA_CLASS_ID(Object, "APP0")

public:
    // The frame rate LimitFramerate holds a program to.
    static constexpr float FrameMs = 16.666666f;

    App();
    ~App() override;

    // Creates and starts the renderer, the input device and the audio player
    // (stopping at the first failure), then builds the scene skeleton and the
    // draw traversal and sets the clock to 0. The arguments are the program's
    // own business.
    virtual bool Init(int argc, char** argv);
    // Drops the scene and shuts the devices down.
    virtual void Exit();
    // Advances the frame clock: m_Time is the time since the end of Init as
    // the 32-bit timer counts it (so it starts again from 0 every 2^32 us,
    // 71.6 minutes), m_DeltaTime the time since the previous reading, which
    // no wrap of the timer disturbs.
    virtual void ProcessFrame();
    // Reads this frame's buttons, keeping the previous frame's beside them.
    virtual void ProcessInput();
    // The debug fly camera: d-pad, A/B/X/Y move and turn the camera rig, the
    // buttons 0x40/0x80 turn the light rig.
    virtual void ProcessCamera();
    virtual void ProcessAnimations();
    // Draws the scene and presents it.
    virtual void ProcessDraw();
    // Sleeps until 1/60 s has passed since the previous call.
    virtual void LimitFramerate();
    // True leaves the main loop. The base class answers true only when the
    // platform asks the program to end (the host window was closed), which
    // never happens on the console.
    virtual bool RequestExit();

    // Calls the phases in their order until RequestExit answers true.
    void RunMainLoop();

    // The platform asked the program to end (the host window was closed).
    // Programs with an exit of their own (a menu entry) can treat it like that.
    bool IsExitRequested() const;

    // Newly pressed: held in this frame, not in the previous one.
    bool IsPressed(U32 mask) const { return (m_Buttons & mask) != 0 && (m_PrevButtons & mask) == 0; }
    bool IsHeld(U32 mask) const { return (m_Buttons & mask) != 0; }
    bool IsReleased(U32 mask) const { return (m_Buttons & mask) == 0 && (m_PrevButtons & mask) != 0; }

    Render* GetRender() const { return m_Render; }
    Input* GetInput() const { return m_Input; }
    AudioPlayer* GetAudioPlayer() const { return m_AudioPlayer; }
    DrawTree* GetDrawTree() const { return m_DrawTree; }
    Transform* GetSceneRoot() const { return m_SceneRoot; }
    Transform* GetSceneTransform() const { return m_SceneTransform; }
    Transform* GetCameraTransform() const { return m_CameraTransform; }
    Transform* GetCameraFixTransform() const { return m_CameraFixTransform; }
    Camera* GetCamera() const { return m_Camera; }
    Transform* GetLightTransform() const { return m_LightTransform; }
    Light* GetLight() const { return m_Light; }
    U32 GetButtons() const { return m_Buttons; }
    U32 GetPrevButtons() const { return m_PrevButtons; }
    Fixed GetTime() const { return m_Time; }
    Fixed GetDeltaTime() const { return m_DeltaTime; }

protected:
    // The devices Init starts: the platform's by default. A program (or a
    // test) may supply its own.
    virtual Ptr<Render> CreateRender();
    virtual Ptr<Input> CreateInput();
    virtual Ptr<AudioPlayer> CreateAudioPlayer();
    // The clock the frame clock and the frame limiter read, and the limiter's
    // sleep: the system timer by default.
    virtual U32 GetTicks();
    virtual void SleepMS(unsigned int ms);

    // Makes the frame end now and count as `delta` seconds (a program calls it
    // after ProcessFrame, as on a change of state): m_PrevTime = t, m_Time =
    // t + delta and m_DeltaTime = delta, where t is the time since the end of
    // Init read from the clock now, as ProcessFrame reads it. The next frame's
    // delta is then the time from this call to its clock reading minus
    // `delta` (small, or even negative, when that span is shorter).
    void ResetFrameClock(Fixed delta);

    Ptr<Render> m_Render;
    Ptr<Input> m_Input;
    U32 m_Buttons;
    U32 m_PrevButtons;
    Ptr<AudioPlayer> m_AudioPlayer;
    Ptr<DrawTree> m_DrawTree;
    Ptr<Transform> m_SceneRoot;
    Ptr<Transform> m_SceneTransform;
    Ptr<Transform> m_CameraTransform;
    Ptr<Transform> m_CameraFixTransform;
    Ptr<Camera> m_Camera;
    Ptr<Transform> m_LightTransform;
    Ptr<Light> m_Light;
    U32 m_StartTicks;
    Fixed m_PrevTime;
    Fixed m_Time;
    Fixed m_DeltaTime;
    // Ticks from m_StartTicks to the last clock reading. The next frame is
    // measured from it by the unsigned difference, so its delta stays the time
    // it took across the timer's wrap and however long the program has run.
    U32 m_ClockTicks;
    // Milliseconds of the last LimitFramerate call; the wait itself is measured
    // on the tick counter, whose unsigned difference survives its wrap.
    float m_LastFrameMs;
    U32 m_LastFrameTicks;
    bool m_HasLastFrame;
    // Which devices Init started, so that each is shut down once.
    bool m_RenderStarted;
    bool m_InputStarted;
    bool m_AudioStarted;

private:
    App(App const&) = delete;
    App& operator=(App const&) = delete;

    // Shuts down the devices a failed Init had already started.
    void ExitStartedDevices();
};
} // namespace Velmora
