#pragma once
// The text form of button words shared by replay scripts and the recorder.
//
// A script holds one line per frame: the buttons held in that frame, by name
// or as a hexadecimal word, joined by '+' or blanks; "-" holds nothing. A
// trailing "*N" repeats the line for N frames. '#' starts a comment; blank and
// comment-only lines are not frames.
//
//   # walk left for half a second, then confirm
//   Left     *30
//   -
//   B
//   Left+A   *2
//   0x1000           # a line without a name
#include <string>

#include "Velmora/Types.h"

namespace Velmora
{
class ButtonScript
{
public:
    struct Name
    {
        char const* m_Name;
        U32 m_Mask;
    };
    // Every named button, in the order the recorder writes them.
    static Name const* GetNames(int& count);
    // The mask of a button name (any case), 0 when the name is unknown.
    static U32 FindMask(std::string const& name);

    // The longest run one line may ask for; larger counts are typing errors.
    static constexpr U32 MaxRepeat = 1000000u;

    // One line of a script. Returns false with a reason in `error` on bad
    // input; `frames` is 0 for blank and comment lines.
    static bool ParseLine(std::string const& line, U32& word, U32& frames, std::string& error);
    // The line for one frame, without the line feed: named buttons joined by
    // '+', the remaining bits as one hex word, "-" when nothing is held.
    static std::string FormatLine(U32 word);
};
} // namespace Velmora
