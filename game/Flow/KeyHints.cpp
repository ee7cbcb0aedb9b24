/*
 * Builds each screen's key-hint line from a static table of buttons and actions, turning each
 * button into its key name through the platform. Any key without a name empties the whole line, so
 * a screen shows either every hint or none.
 */
#include "Flow/KeyHints.h"

#include "Velmora/App/Input.h"
#include "Velmora/System/Platform.h"

using namespace Velmora;

namespace KeyHints
{
std::string Compose(Item const* items, int count)
{
    std::string line;
    for (int i = 0; i < count; ++i)
    {
        std::string key = Platform::GetButtonKeyName(items[i].m_Button);
        // A pair of buttons shows as both key names joined by "/"; if either key is unnamed, the
        // line is dropped.
        if (items[i].m_OtherButton)
        {
            std::string const other = Platform::GetButtonKeyName(items[i].m_OtherButton);
            if (other.empty())
                return std::string();
            key += "/" + other;
        }
        if (key.empty())
            return std::string();
        // The first item gets no separator; every later item is set off by two spaces.
        line += (line.empty() ? "" : "  ") + key + ": " + items[i].m_Action;
    }
    return line;
}

// Takes the count from the array's type, so no table's length has to be written out by hand.
template<int N>
std::string ComposeAll(Item const (&items)[N])
{
    return Compose(items, N);
}

std::string ForTitle()
{
    static Item const items[] = {
        {Input::ButtonSelect, 0, "start"}, {Input::ButtonR, 0, "help"}, {Input::ButtonMenu, 0, "quit"}};
    return ComposeAll(items);
}

std::string ForSongSelection()
{
    static Item const items[] = {{Input::ButtonUp, Input::ButtonDown, "choose"},
                                 {Input::ButtonB, 0, "play"},
                                 {Input::ButtonX, 0, "hiscores"},
                                 {Input::ButtonMenu, 0, "back"}};
    return ComposeAll(items);
}

std::string ForNameEntry()
{
    static Item const items[] = {{Input::ButtonUp, Input::ButtonDown, "letter"},
                                 {Input::ButtonLeft, Input::ButtonRight, "move"},
                                 {Input::ButtonMenu, 0, "done"}};
    return ComposeAll(items);
}

std::string ForHiscores()
{
    static Item const items[] = {{Input::ButtonMenu, 0, "back"}};
    return ComposeAll(items);
}
} // namespace KeyHints
