/*
 * Converts between one-frame button words and script text. ParseLine splits a line into tokens and
 * builds a word and a frame count from button names (case-insensitive, from the s_Names table),
 * hexadecimal words, '-' and a final '*N'. FormatLine goes the other way: it writes a word as the
 * table's names in table order, with any bits no name covers as one hex word. FindMask and
 * GetNames read the same table.
 */
#include "host/engine/ButtonScript.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Velmora/App/Input.h"

namespace Velmora
{
namespace
{
// FormatLine writes names in this order, so the table order decides how recorded lines look.
ButtonScript::Name const s_Names[] = {
    {"Left", Input::ButtonLeft},
    {"Right", Input::ButtonRight},
    {"Up", Input::ButtonUp},
    {"Down", Input::ButtonDown},
    {"A", Input::ButtonA},
    {"B", Input::ButtonB},
    {"X", Input::ButtonX},
    {"Y", Input::ButtonY},
    {"L", Input::ButtonL},
    {"R", Input::ButtonR},
    {"Select", Input::ButtonSelect},
    {"Menu", Input::ButtonMenu},
    {"VolUp", Input::ButtonVolumeUp},
    {"VolDown", Input::ButtonVolumeDown},
};
int const s_NameCount = static_cast<int>(sizeof(s_Names) / sizeof(s_Names[0]));

// Compares whole words without regard to case: both strings must end at the same index, so "Le"
// does not match "Left".
bool SameName(std::string const& a, char const* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && !b[i];
}

bool IsSeparator(char c)
{
    return c == '+' || std::isspace(static_cast<unsigned char>(c));
}

// Digits only, no sign, no blanks; false on overflow of `limit`.
bool ParseNumber(std::string const& text, int base, unsigned long long limit, unsigned long long& value)
{
    // The per-character check turns away the sign, blanks and "0x" prefix that strtoull would
    // otherwise accept.
    if (text.empty())
        return false;
    for (char c : text)
    {
        if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(c))
                       : !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    // Text longer than 20 digits is refused without parsing, even when it is all leading zeros.
    if (text.size() > 20)
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, base);
    // errno catches 64-bit overflow, and the limit check catches the rest; for example "1000001"
    // against MaxRepeat fails.
    return errno == 0 && *end == 0 && value <= limit;
}
} // namespace

ButtonScript::Name const* ButtonScript::GetNames(int& count)
{
    count = s_NameCount;
    return s_Names;
}

U32 ButtonScript::FindMask(std::string const& name)
{
    for (Name const& n : s_Names)
    {
        if (SameName(name, n.m_Name))
            return n.m_Mask;
    }
    return 0;
}

bool ButtonScript::ParseLine(std::string const& line, U32& word, U32& frames, std::string& error)
{
    word = 0;
    frames = 0;
    // Everything from the first '#' on is a comment, so a comment-only line leaves text empty and
    // ends with frames 0.
    std::string text = line.substr(0, line.find('#'));
    bool held = false;     // a name, a word or "-" was seen
    bool repeated = false; // "*N" was seen; it must come last
    U32 repeat = 1;
    std::size_t i = 0;
    while (i < text.size())
    {
        if (IsSeparator(text[i]))
        {
            ++i;
            continue;
        }
        // A token runs to the next separator, and a '*' past the token's first character also ends
        // it, so a '*' can only start a token.
        std::size_t start = i;
        // "B*2" reads as "B *2".
        while (i < text.size() && !IsSeparator(text[i]) && !(i > start && text[i] == '*'))
            ++i;
        std::string token = text.substr(start, i - start);
        // Any token after '*N' is an error, which keeps the count last on the line.
        if (repeated)
        {
            error = "'" + token + "' after the repeat count";
            return false;
        }
        if (token == "-")
        {
            held = true;
        }
        else if (token[0] == '*')
        {
            unsigned long long n = 0;
            // "*0" is refused along with counts over MaxRepeat, so it cannot be used to drop a
            // line.
            if (!ParseNumber(token.substr(1), 10, MaxRepeat, n) || n == 0)
            {
                error = "bad repeat count '" + token + "' (1 to " + std::to_string(MaxRepeat) + ")";
                return false;
            }
            repeat = static_cast<U32>(n);
            repeated = true;
        }
        else if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        {
            // At least one digit must follow "0x" (size > 2). A bare "0x" goes to the name lookup
            // and fails there as an unknown button.
            unsigned long long n = 0;
            if (!ParseNumber(token.substr(2), 16, 0xFFFFFFFFull, n))
            {
                error = "bad button word '" + token + "'";
                return false;
            }
            // Hex words and names are ORed together, so "A+0x1000" holds both.
            word |= static_cast<U32>(n);
            held = true;
        }
        else
        {
            U32 mask = FindMask(token);
            if (!mask)
            {
                error = "unknown button '" + token + "'";
                return false;
            }
            word |= mask;
            held = true;
        }
    }
    // Without this check, "*5" alone would give five frames holding nothing. An empty frame has to
    // be written as '-'.
    if (repeated && !held)
    {
        error = "repeat count without buttons (use '-' for none)";
        return false;
    }
    // For example, "Left *30" gives Left's mask with frames 30, while a blank line gives frames 0.
    frames = held ? repeat : 0;
    return true;
}

std::string ButtonScript::FormatLine(U32 word)
{
    // Zero is written as "-", which ParseLine reads back as one frame with word 0.
    if (!word)
        return "-";
    std::string line;
    U32 rest = word;
    for (Name const& n : s_Names)
    {
        if (word & n.m_Mask)
        {
            if (!line.empty())
                line += '+';
            line += n.m_Name;
            // Removing each named mask from rest leaves only the bits that no table entry covers.
            rest &= ~n.m_Mask;
        }
    }
    if (rest)
    {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%x", static_cast<unsigned int>(rest));
        if (!line.empty())
            line += '+';
        line += hex;
    }
    return line;
}
} // namespace Velmora
