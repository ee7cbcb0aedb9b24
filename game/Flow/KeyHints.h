#pragma once
// The one-line key hint at the foot of the title, the song selection, the
// name entry and the hiscores, where a keyboard stands in for the console's
// buttons: each of the screen's buttons by the name of its key (the
// platform's keyboard table) and what it does there, e.g.
// "Space: start  R: help  Esc: quit". Empty on the console, whose screens
// name its own buttons.
#include <string>

#include "Velmora/Types.h"

namespace KeyHints
{
struct Item
{
    Velmora::U32 m_Button;
    Velmora::U32 m_OtherButton; // a second key for the same thing ("Up/Down"), or 0
    char const* m_Action;
};

// The line for the items; "" when a button has no key name.
std::string Compose(Item const* items, int count);

// The screens' lines.
std::string ForTitle();
std::string ForSongSelection();
std::string ForNameEntry();
std::string ForHiscores();
} // namespace KeyHints
