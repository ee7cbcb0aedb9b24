#pragma once
// What the kill test's writer does before a save, shared with the test itself,
// which works out the table an uninterrupted save writes from the same steps.
#include <string>

#include "Menus/HiscoreTable.h"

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
} // namespace KillTest
