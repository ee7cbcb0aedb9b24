#pragma once
// What the kill test's writer does before a save, shared with the test itself,
// which works out the table an uninterrupted save writes from the same steps.
#include <string>

#include "Menus/HiscoreTable.h"
#include "Race/RunFile.h"

namespace KillTest
{
// The Hiscore state's part before the save: the song's table is loaded (a
// missing file gives the default table), the new score is placed and the
// player types `name` (letters, digits and spaces, at most 20) with the
// editing buttons.
inline void EnterScore(HiscoreTable& table, std::string const& path, int score, std::string const& name)
{
    table.Load(path);
    if (!table.AddScore(score))
        return;
    int const row = table.GetEditRow();
    for (std::size_t i = 0; i < name.size() && i < static_cast<std::size_t>(HiscoreTable::NameLength); ++i)
    {
        for (int step = 0; step < HiscoreTable::AlphabetLength; ++step)
        {
            if (table.GetEntries()[static_cast<std::size_t>(row)].m_Name[i] == name[i])
                break;
            table.NextCharacter();
        }
        table.NextPosition();
    }
}

// The best run the writer saves for a score: a lane change and a score change
// every few seconds of a race long enough that the file is more than a few
// blocks of the card, all following from the score.
inline BestRun MakeRun(int score)
{
    BestRun run;
    run.m_Track.m_Length = 4104;
    run.m_Track.m_Checksum = static_cast<Velmora::U32>(score) * 2654435761u;
    run.m_Score = score;
    int const changes = 500 + score % 1000;
    for (int i = 0; i < changes; ++i)
    {
        Velmora::Fixed const time = Velmora::Fixed::FromRaw(i * 40000 + score % 977);
        run.m_Lanes.push_back(LaneMark{time, (i + score) % 5 - 2});
        run.m_Scores.push_back(ScoreMark{time, score * i / changes});
    }
    return run;
}
} // namespace KillTest
