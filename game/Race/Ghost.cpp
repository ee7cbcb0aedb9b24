/*
 * Replays a recorded best run by walking two forward-only cursors through its lane changes and
 * score samples as song time advances; these drive a ghost Player's lane and a remembered score.
 */
#include "Race/Ghost.h"

#include "Velmora/System/Logger.h"

using namespace Velmora;

bool Ghost::Enter(std::string const& runPath, TrackStamp const& track, Group* parent, Texture* shipTexture)
{
    // Resets the cursors and score of any earlier race before the new run is read.
    Leave();
    if (!RunFile::Read(runPath, m_Run))
        return false;
    if (m_Run.m_Track != track)
    {
        Logger::Instance()
            ->p("[I] ")
            .p("\"" + runPath + "\"")
            .p(" was raced on another track file; no ghost.")
            .pLF();
        m_Run = BestRun();
        return false;
    }
    if (!m_Player)
        m_Player = Player::Create();
    if (!m_Player->InitGhost(parent, shipTexture) || !m_Player->HasShip())
    {
        m_Run = BestRun();
        return false;
    }
    m_HasRun = true;
    // Applies the visibility chosen earlier to the new ship.
    SetShown(m_Shown);
    return true;
}

void Ghost::Leave()
{
    if (m_Player)
        m_Player->Exit();
    m_Run = BestRun();
    m_NextLane = 0;
    m_NextScore = 0;
    m_Score = 0;
    m_HasRun = false;
}

void Ghost::SetShown(bool shown)
{
    m_Shown = shown;
    if (m_Player && m_Player->m_Ship)
        m_Player->m_Ship->m_Enabled = m_Shown && m_HasRun ? 1 : 0;
}

void Ghost::Follow(Fixed time)
{
    if (!m_HasRun)
        return;
    // Every event due by `time` is applied, so after a long frame only the latest counts: with
    // lane changes at 1.0 and 1.5 s, following at 2.0 s leaves the 1.5 s lane.
    while (m_NextLane < m_Run.m_Lanes.size() && m_Run.m_Lanes[m_NextLane].m_Time <= time)
    {
        m_Player->m_Lane = m_Run.m_Lanes[m_NextLane].m_Lane;
        ++m_NextLane;
    }
    while (m_NextScore < m_Run.m_Scores.size() && m_Run.m_Scores[m_NextScore].m_Time <= time)
    {
        m_Score = m_Run.m_Scores[m_NextScore].m_Score;
        ++m_NextScore;
    }
}

int Ghost::GetLane() const
{
    return m_Player && m_HasRun ? m_Player->m_Lane : 0;
}
