#include "Race/Race.h"

#include "Flow/DataPaths.h"
#include "Flow/Layout.h"
#include "Race/RaceColors.h"
#include "Velmora/App/Input.h"
#include "Velmora/Scene/Material.h"
#include "Velmora/Scene/ShaderHelpers.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/Platform.h"
#include "Velmora/System/Random.h"

using namespace Velmora;

namespace
{
typedef Vector3T<Fixed> V3;

// The chase camera sits 7 units behind the ship and 4 above the road, and
// looks at a point 1.5 above the road.
Fixed const CameraBack(7);
Fixed const CameraUp(4);
Fixed const CameraTargetUp(1.5f);
// The star field's frame lies 10 units behind and 1.5 above the camera.
Fixed const StarsBack(10);
Fixed const StarsUp(1.5f);
// Places the ship looks ahead to.
Fixed const LookAhead = Fixed::FromRaw(0x4000);
// An obstacle closer than about 2.24 units (squared 5) is touched.
Fixed const TouchDistanceSquared(5);
Fixed const TouchDistance = Fixed::FromRaw(146543); // the square root of 5, rounded up
Fixed const ShakeTime = Fixed::FromRaw(0x4000);
Fixed const ShakeAmplitude = Fixed::FromRaw(4915);
Fixed const SpeedFactor = Fixed::FromRaw(6553);
// Menu jumps the clock to this long before the end; the fade takes it.
Fixed const FadeTime(2);
int const CapsulePoints = 100;
int const MinePoints = 250;
int const PerfectBonus = 500;
int const MaxEnergy = 5;

Fixed TowardsZero(Fixed value, Fixed step)
{
    if (value > Fixed(0))
    {
        value -= step;
        if (value < Fixed(0))
            value = Fixed(0);
    }
    else if (value < Fixed(0))
    {
        value += step;
        if (value > Fixed(0))
            value = Fixed(0);
    }
    return value;
}

float FadeComponent(float c, Fixed step)
{
    float const f = TowardsZero(Fixed(c), step).ToFloat();
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}
} // namespace

Race::Race()
    : m_Finished(false), m_Score(0), m_Energy(0), m_PerfectPicks(0), m_Streak(0),
      m_PickupColor(0.0f, 0.0f, 0.0f, 0.0f), m_CapsulesCollected(0), m_MinesHit(0), m_Sounds(nullptr),
      m_HasTrackStamp(false)
{
}

Race::~Race() {}

bool Race::Enter(Scene const& scene, std::string const& songPath, AudioSource* music)
{
    m_Music = music;
    m_Sounds = scene.m_Sounds;

    if (!m_Track)
        m_Track = AudioTrack::Create();
    m_Track->Init(Platform::GetSongFilePath(songPath, ".trk", false), scene.m_SceneRoot);
    if (!m_Track->IsValid())
        return false;

    if (!m_Player)
        m_Player = Player::Create();
    if (!m_Player->Init(scene.m_SceneRoot) || !m_Player->HasShip())
        return false;

    m_Hud.Build(scene.m_HudGroup, scene.m_BigFontShader, scene.m_GuiShader);
    m_Hud.BuildFade(scene.m_HudGroup);
    BuildDecorations(scene);
    m_StarTransform->m_Enabled = 1;

    ResetScoring();

    m_Hud.ClearFade();

    m_Finished = false;
    m_SongTime = Fixed(0);
    m_SongDuration = m_Track->GetHighway()->GetDuration();

    TrackStamp track;
    m_HasTrackStamp = RunFile::StampTrack(Platform::GetSongFilePath(songPath, ".trk", false), track);
    LaneGroup const* lanes = m_Track->GetLanes();
    m_Recorder.Begin(track, m_SongDuration, lanes->GetGoodCount() + lanes->GetBadCount());
    if (m_HasTrackStamp)
        m_Ghost.Enter(Platform::GetSongFilePath(songPath, ".run", false), track, scene.m_SceneRoot,
                      m_Player->m_ModelShader ? m_Player->m_ModelShader->GetTexture(0) : nullptr);
    else
        m_Ghost.Leave();
    ShowDifference();
    return true;
}

bool Race::SaveRun(std::string const& songPath) const
{
    if (!IsRecordingComplete())
    {
        Logger::Instance()
            ->p("[W] ")
            .p("Race: this race's recording is incomplete; the best run stays.")
            .pLF();
        return false;
    }
    BestRun run = m_Recorder.GetRun();
    run.m_Score = m_Score;
    return RunFile::Write(Platform::GetSongFilePath(songPath, ".run", true), run);
}

void Race::Start(U32 ticks)
{
    m_Clock.Start(ticks);
    m_SongTime = m_Clock.GetTime();
    // Without this the first frame would show the ship and the camera where
    // the last race left them (or nowhere) and the last race's time.
    if (!m_Finished && m_Player && m_Player->HasShip())
    {
        m_Ghost.Follow(m_SongTime);
        Placement();
        CourseTime();
        m_Hud.ShowTime(m_Clock.GetMilliSeconds());
    }
}

void Race::Leave()
{
    m_PendingMiss = nullptr;
    m_Ghost.Leave();
    if (m_Track)
        m_Track->Exit();
    if (m_Player)
        m_Player->Exit();
    if (m_StarTransform)
        m_StarTransform->m_Enabled = 0;
    m_Music = nullptr;
}

void Race::BuildDecorations(Scene const& scene)
{
    if (!m_StarTransform)
    {
        m_StarTransform = LookTransform::Create();
        m_StarTransform->SetParent(scene.m_SceneTransform);
        m_StarShader = CreateTexturedShader(DataPaths::Get(DataPaths::Stars), false, Shader::BlendAdditive);
        if (m_StarShader)
        {
            m_StarShader->SetLayer(Layout::InterfaceImageLayer);
            m_StarShader->GetMaterial()->SetDiffuseColor(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
        }
        m_Starfield = Starfield::Create();
        m_Starfield->SetParent(m_StarTransform);
        m_Starfield->SetShader(m_StarShader);
        m_Starfield->Build(-1);
    }
    if (!m_Fog)
    {
        m_Fog = Fog::Create();
        m_Fog->SetParent(scene.m_SceneTransform);
        m_Fog->m_Density = Fixed::FromRaw(9830);
        m_Fog->m_Start = Fixed(50);
        m_Fog->m_End = Fixed(250);
    }
    if (!m_PickupEffect)
    {
        m_PickupEffect = PickupEffect::Create();
        m_PickupEffect->SetParent(m_StarTransform);
        m_PickupEffect->Init();
    }
    if (!m_PerfectEffect)
    {
        // Sparks and stars share one texture; the burst moves with the ship.
        m_PerfectEffect = PerfectEffect::Create();
        m_PerfectEffect->SetParent(m_Player->m_Ship);
        Shader* shader = m_Starfield->GetShader();
        m_PerfectEffect->Init(shader ? shader->GetTexture(0) : nullptr);
    }
}

void Race::ResetScoring()
{
    m_PerfectPicks = PerfectPicksFor(m_Track->GetLanes()->GetGoodCount());
    Logger::Instance()->p("[D] ").p("Perfect Picks=").p(m_PerfectPicks).pLF();
    m_Streak = 0;
    m_LastMissedTime = Fixed(0);
    m_PendingMiss = nullptr;
    m_Score = 0;
    m_Energy = 0;
    m_CapsulesCollected = 0;
    m_MinesHit = 0;
    ApplyPickup(nullptr);
}

int Race::PerfectPicksFor(int capsules)
{
    return ((capsules / 20) + 5) / 5 * 5;
}

bool Race::Step(U32 buttons, U32 prevButtons, Fixed deltaTime, U32 ticks)
{
    U32 const pressed = buttons & ~prevButtons;
    m_Clock.Advance(ticks);
    m_SongTime = m_Clock.GetTime();
    if (!m_Finished && m_Player)
    {
        LaneInput(pressed);
        GhostInput(buttons, pressed);
        m_Ghost.Follow(m_SongTime);
        SidewaysMotion(*m_Player, deltaTime);
        if (m_Ghost.HasRun())
            SidewaysMotion(*m_Ghost.GetPlayer(), deltaTime);
        Placement();
        CourseTime();
        Collisions();
        m_Recorder.Record(m_SongTime, m_Player->m_Lane, m_Score);
        ShowDifference();
        m_Hud.ShowTime(m_Clock.GetMilliSeconds());
    }

    // The decorations go on after the player gave up.
    Fixed const speed = m_Player ? m_Player->m_Speed : Fixed(0);
    if (m_Starfield)
        m_Starfield->Update(deltaTime * speed * Fixed(2), speed);
    FadePickupColor(deltaTime);
    if (m_PickupEffect)
        m_PickupEffect->Update(m_PickupColor);
    if (m_PerfectEffect)
        m_PerfectEffect->Update(speed, deltaTime);
    return EndCheck(pressed);
}

void Race::LaneInput(U32 pressed)
{
    int& lane = m_Player->m_Lane;
    // A direction together with its face button skips a lane.
    if (pressed & Input::ButtonLeft)
    {
        lane -= 1;
        if (pressed & Input::ButtonA)
            lane -= 1;
    }
    else if (pressed & Input::ButtonA)
    {
        lane -= 1;
    }
    else if (pressed & Input::ButtonRight)
    {
        lane += 1;
        if (pressed & Input::ButtonB)
            lane += 1;
    }
    else if (pressed & Input::ButtonB)
    {
        lane += 1;
    }
    if (lane < -2)
        lane = -2;
    if (lane > 2)
        lane = 2;
}

void Race::GhostInput(U32 buttons, U32 pressed)
{
    if ((buttons & GhostButtons) == GhostButtons && (pressed & GhostButtons) != 0)
    {
        m_Ghost.SetShown(!m_Ghost.IsShown());
        ShowDifference();
    }
}

void Race::ShowDifference()
{
    m_Hud.ShowDifference(m_Ghost.HasRun() && m_Ghost.IsShown(), GetScoreDifference());
}

// The ghost moves by the same rules as the player's ship.
void Race::SidewaysMotion(Player& p, Fixed deltaTime)
{
    HighwayGeometry const* highway = m_Track ? m_Track->GetHighway() : nullptr;
    Fixed const width = highway ? highway->GetWidth() : Fixed(10);
    // The outer positions lie further out than the obstacles' lanes.
    bool const outer = p.m_Lane == -2 || p.m_Lane == 2;
    Fixed const s = width * Fixed::FromRaw(outer ? 0xC000 : 0x7333);
    Fixed const half(0.5f);
    p.m_TargetOffset = Fixed::Clamp(s * Fixed(p.m_Lane), half - s, s - half);

    Fixed const move = p.m_LateralSpeed * deltaTime;
    if (p.m_Offset < p.m_TargetOffset)
    {
        p.m_BankTarget = -p.m_MaxBank;
        p.m_Offset += move;
        if (p.m_Offset > p.m_TargetOffset)
            p.m_Offset = p.m_TargetOffset;
    }
    else if (p.m_Offset > p.m_TargetOffset)
    {
        p.m_BankTarget = p.m_MaxBank;
        p.m_Offset -= move;
        if (p.m_Offset < p.m_TargetOffset)
            p.m_Offset = p.m_TargetOffset;
    }

    // The roll turns towards its target; having reached it, it heads back to
    // level, at once when the target was on the positive side.
    Fixed const step = p.m_BankRate * deltaTime;
    bool decrease = p.m_Bank > p.m_BankTarget;
    if (p.m_Bank <= p.m_BankTarget)
    {
        p.m_Bank += step;
        if (p.m_Bank > p.m_BankTarget)
        {
            Fixed const reached = p.m_BankTarget;
            p.m_Bank = reached;
            p.m_BankTarget = Fixed(0);
            decrease = reached >= Fixed(0);
        }
    }
    if (decrease)
    {
        p.m_Bank -= step;
        if (p.m_Bank < p.m_BankTarget)
        {
            p.m_Bank = p.m_BankTarget;
            p.m_BankTarget = Fixed(0);
        }
    }
    p.m_Bank = Fixed::Clamp(p.m_Bank, -p.m_MaxBank, p.m_MaxBank);
}

void Race::Placement()
{
    HighwayGeometry* highway = m_Track ? m_Track->GetHighway() : nullptr;
    if (!highway)
        return;
    Player& p = *m_Player;
    Fixed const t = m_SongTime;
    // On a road beyond the 16.16 range the world's origin follows the ship;
    // the lanes follow it in the course-time step.
    highway->Recentre(t);
    V3 c0, s0, u0, v0, c1, s1, u1, v1;
    // At or past the end of the road there is nothing to place on.
    if (!highway->Eval(t, c0, s0, u0, v0) || !highway->Eval(t + LookAhead, c1, s1, u1, v1))
        return;

    V3 const side = v0 * p.m_Offset;
    V3 shake;
    if (t < p.m_ShakeUntil)
    {
        shake.x = Random::GetFlt(-ShakeAmplitude, ShakeAmplitude);
        shake.y = Random::GetFlt(-ShakeAmplitude, ShakeAmplitude);
    }

    p.m_Ship->SetUp(u0);
    p.m_Ship->SetTranslation(s0 + side);
    p.m_Ship->SetLookAt(s1 + side);
    p.m_Model->SetRotation(V3(Fixed(0), Fixed(180), p.m_Bank));
    if (m_Ghost.HasRun())
    {
        Player& g = *m_Ghost.GetPlayer();
        V3 const ghostSide = v0 * g.m_Offset;
        g.m_Ship->SetUp(u0);
        g.m_Ship->SetTranslation(s0 + ghostSide);
        g.m_Ship->SetLookAt(s1 + ghostSide);
        g.m_Model->SetRotation(V3(Fixed(0), Fixed(180), g.m_Bank));
    }

    V3 const ahead = c1 - c0;
    V3 forward = ahead;
    forward.Normalize();
    m_Forward = forward;
    V3 const camera = c0 + side + u0 * CameraUp - forward * CameraBack;
    p.m_CameraRig->SetUp(u0);
    p.m_CameraRig->SetTranslation(camera);
    p.m_CameraRig->SetLookAt(c0 + side + u0 * CameraTargetUp + shake);

    if (m_StarTransform)
    {
        m_StarTransform->SetTranslation(camera + u0 * StarsUp - forward * StarsBack);
        m_StarTransform->SetLookAt(camera);
        m_StarTransform->SetUp(u0);
    }

    p.m_Speed = SpeedFactor * Fixed::Sqrt(ahead.LengthSquared());
}

void Race::CourseTime()
{
    if (!m_Track || !m_Track->IsValid())
        return;
    m_Track->GetHighway()->SetCurrentTime(m_SongTime);
    m_Track->GetLanes()->SetCurrentTime(m_SongTime);
}

void Race::Collisions()
{
    if (!m_Track || !m_Track->IsValid())
        return;
    LaneGroup* lanes = m_Track->GetLanes();
    Fixed distanceSquared;
    LookTransform* nearest = lanes->FindNearestObstacle(m_Player->m_Ship, distanceSquared);
    if (nearest && distanceSquared < TouchDistanceSquared)
    {
        if (m_PendingMiss.Get() == nearest)
            m_PendingMiss = nullptr; // collected after all
        else if (m_PendingMiss)
            CountPendingMiss(); // the clock passed that one first
        ApplyPickup(nearest);
        // May destroy the obstacle: it is not used after this.
        lanes->RemoveObstacle(nearest);
    }
    CountMisses();
}

// A capsule that passed the ship uncollected breaks the streak, once it can no
// longer be touched.
void Race::CountMisses()
{
    if (m_PendingMiss && !CanStillBeTouched(m_PendingMiss))
        CountPendingMiss();

    // The capsules of this second that the clock passed since the last one
    // counted, still shown and collectable.
    LaneGroup const* lanes = m_Track->GetLanes();
    int const second = m_SongTime.GetRaw() / 65536;
    if (second < 0 || static_cast<std::size_t>(second) >= lanes->GetObstacleTimes().size())
        return;
    Array<Ptr<LookTransform>> const& obstacles = lanes->GetObstacles()[static_cast<std::size_t>(second)];
    Array<Fixed> const& times = lanes->GetObstacleTimes()[static_cast<std::size_t>(second)];
    LookTransform* latest = nullptr;
    Fixed latestTime = m_LastMissedTime;
    int passed = 0;
    for (std::size_t k = 0; k < obstacles.size(); ++k)
    {
        LookTransform* obstacle = obstacles[k];
        if (times[k] >= m_SongTime || times[k] <= m_LastMissedTime || obstacle->m_Enabled != 1 ||
            Obstacle::KindOf(obstacle) != Obstacle::Good)
            continue;
        ++passed;
        if (times[k] > latestTime)
        {
            latestTime = times[k];
            latest = obstacle;
        }
    }
    if (!latest)
        return;
    m_LastMissedTime = latestTime;
    if (m_PendingMiss)
        CountPendingMiss();
    // Two passed in one frame: at least the earlier one was missed.
    if (passed > 1 || !CanStillBeTouched(latest))
        m_Streak = 0;
    else
        m_PendingMiss = latest;
}

// The touch test measures the ship's place as drawn in the frame before, so a
// capsule can be touched until the ship placed now is more than the touch
// distance past it along the road; the road never turns back on itself within
// the second in which a capsule can be touched. A capsule that is hidden (its
// second left) or taken out is never touched again.
bool Race::CanStillBeTouched(LookTransform const* capsule) const
{
    LaneGroup const* lanes = m_Track->GetLanes();
    if (capsule->m_Enabled != 1 || capsule->GetParent() != lanes || !m_Player)
        return false;
    V3 const apart = m_Player->m_Ship->GetTranslation() - (capsule->GetTranslation() + capsule->GetOffset());
    Fixed const past = apart.Dot(m_Forward);
    return past < TouchDistance;
}

void Race::CountPendingMiss()
{
    m_PendingMiss = nullptr;
    m_Streak = 0;
}

void Race::ApplyPickup(Transform* obstacle)
{
    if (obstacle)
    {
        if (Obstacle::KindOf(obstacle) == Obstacle::Good)
        {
            if (m_Energy < MaxEnergy)
                ++m_Energy;
            m_Score += CapsulePoints;
            ++m_Streak;
            m_PickupColor = RaceColors::Blue;
            ++m_CapsulesCollected;
            if (m_Sounds)
                m_Sounds->PlayPickup(m_Streak);
        }
        else
        {
            if (m_Player)
                m_Player->m_ShakeUntil = m_SongTime + ShakeTime;
            // A full bar absorbs the mine.
            bool const absorbed = m_Energy > MaxEnergy - 1;
            if (!absorbed)
                m_Score -= MinePoints;
            if (m_Sounds)
                m_Sounds->Play(absorbed ? SoundEffects::Shield : SoundEffects::Mine);
            m_PickupColor = RaceColors::Red;
            m_Streak = 0;
            m_Energy = 0;
            ++m_MinesHit;
        }
    }
    if (m_Score < 0)
        m_Score = 0;

    if (m_Streak > 0 && m_PerfectPicks > 0 && m_Streak % m_PerfectPicks == 0)
    {
        if (m_PerfectEffect)
            m_PerfectEffect->Trigger();
        if (m_Sounds)
            m_Sounds->Play(SoundEffects::Perfect);
        m_Score += PerfectBonus * (m_Streak / m_PerfectPicks);
    }
    m_Hud.ShowScoring(m_Score, m_Energy);
}

void Race::FadePickupColor(Fixed deltaTime)
{
    // Half a second from full colour to nothing.
    Fixed const step = deltaTime * Fixed(2);
    m_PickupColor.x = FadeComponent(m_PickupColor.x, step);
    m_PickupColor.y = FadeComponent(m_PickupColor.y, step);
    m_PickupColor.z = FadeComponent(m_PickupColor.z, step);
    m_PickupColor.w = FadeComponent(m_PickupColor.w, step);
}

bool Race::EndCheck(U32 pressed)
{
    bool const over = m_SongTime > m_SongDuration || m_Clock.IsBeyondRange();

    if (!m_Finished && (pressed & Input::ButtonMenu))
    {
        // From the next frame on the clock reads two seconds before the end, so
        // the race fades out and ends as it would at the end of the song. A
        // song shorter than the fade starts the fade at once; a race already
        // fading goes on from where it is.
        m_Finished = true;
        m_Clock.MoveForwardTo(m_SongDuration - FadeTime);
    }

    if (m_SongTime + FadeTime >= m_SongDuration)
    {
        if (m_Music)
            m_Music->FadeOut(1000);
        // Darkening during the second-last second, black in the last.
        m_Hud.ShowFade(2.0f - (m_SongDuration - m_SongTime).ToFloat());
    }
    return over;
}

Camera* Race::GetCamera() const
{
    return m_Player ? m_Player->m_ChaseCamera.Get() : nullptr;
}

int Race::GetLane() const
{
    return m_Player ? m_Player->m_Lane : 0;
}
