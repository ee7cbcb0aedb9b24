/*
 * Keeps the ten entries in score order, fills them from HiscoreFile on Load and writes them back
 * on Save, and mirrors them into three columns of text nodes built on the first Refresh. AddScore
 * opens a row for typing by setting m_EditRow. The four editing calls then move m_EditPos and step
 * m_CharIndex through the alphabet, write the chosen character into that row's name and refresh
 * the rows. Update pulses and blinks only the edited row, so it does nothing until a score has
 * been added.
 */
#include "Menus/HiscoreTable.h"

#include <algorithm>
#include <cstdio>

#include "Menus/MenuText.h"

using namespace Velmora;

namespace
{
// Hangs a positioned Transform under `parent` with a new TextGeometry as its child; the geometry
// comes back through `text` so the caller can keep it and change its text later.
Transform* MakeText(Group* parent, Shader* shader, Fixed x, Fixed y, Ptr<TextGeometry>& text)
{
    Transform* transform = Transform::Create();
    transform->SetParent(parent);
    transform->SetTranslation(Vector3T<Fixed>(x, y, Fixed(0)));
    text = TextGeometry::Create();
    text->SetShader(shader);
    text->SetParent(transform);
    return transform;
}
} // namespace

HiscoreTable::HiscoreTable()
    : m_StartName(NameLength, ' '), m_EditRow(-1), m_EditPos(0), m_CharIndex(0), m_BlinkTime(0)
{
    Clear();
}

HiscoreTable::~HiscoreTable() {}

void HiscoreTable::Clear()
{
    m_Entries.assign(NumEntries, Entry{std::string(NameLength, '_'), 0});
}

int HiscoreTable::FindCharacter(char c)
{
    for (int i = AlphabetLength - 1; i >= 0; --i)
    {
        if (Alphabet[i] == c)
            return i;
    }
    return 0;
}

bool HiscoreTable::Load(std::string const& path)
{
    // Clearing first means that rows past the last stored entry keep the default name and score 0,
    // and so does every row when reading fails.
    Clear();
    m_FilePath = path;
    return HiscoreFile::Read(path, m_Entries);
}

bool HiscoreTable::Save()
{
    // Without a Load there is no path to write to.
    if (m_FilePath.empty())
        return false;
    return HiscoreFile::Write(m_FilePath, m_Entries);
}

bool HiscoreTable::AddScore(int score)
{
    if (score <= 0)
        return false;
    // Finds the first entry scoring below the new score, so equal scores already in the table stay
    // above it: with 500, 300, 300, 100 a new 300 goes in at index 3.
    auto const place = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [score](Entry const& entry) { return entry.m_Score < score; });
    if (place == m_Entries.end())
        return false;
    // The row index is taken before insert, which may invalidate `place`; pop_back then drops the
    // old tenth entry so the table keeps ten rows.
    m_EditRow = static_cast<int>(place - m_Entries.begin());
    m_Entries.insert(place, Entry{m_StartName, score});
    m_Entries.pop_back();
    m_EditPos = 0;
    // The cursor starts on the first character, and the alphabet index is made to match it so that
    // Next/PreviousCharacter step on from there.
    m_CharIndex = FindCharacter(m_StartName[0]);
    return true;
}

void HiscoreTable::SetStartName(std::string const& name)
{
    m_StartName.assign(NameLength, ' ');
    for (std::size_t i = 0; i < name.size() && i < m_StartName.size(); ++i)
    {
        // Lower case is raised to upper case. Then any character not in the alphabet becomes a
        // blank, because FindCharacter gives 0 ('A'), which differs from it: "ab-c" becomes "AB C"
        // followed by blanks.
        char const c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        m_StartName[i] = Alphabet[FindCharacter(c)] == c ? c : ' ';
    }
}

std::string HiscoreTable::GetTypedName() const
{
    if (m_EditRow < 0 || m_EditRow >= static_cast<int>(m_Entries.size()))
        return std::string();
    std::string name = m_Entries[static_cast<std::size_t>(m_EditRow)].m_Name;
    // A name of only blanks gives npos, hence the empty result.
    std::string::size_type const end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

void HiscoreTable::Refresh()
{
    // The text nodes are built only once, and the font size is read at that moment, which is why
    // the shader must be set before.
    if (m_ScoreLines.empty())
    {
        Vector2T<Fixed> const size = MenuText::GetFontSize(m_Shader);
        m_ScoreLines.resize(NumEntries);
        m_NameLines.resize(NumEntries);
        m_RankLines.resize(NumEntries);
        for (int k = 0; k < NumEntries; ++k)
        {
            std::size_t const row = static_cast<std::size_t>(k);
            // Rows go downward one font height apart; the rank sits four cells left of the name
            // and the score fifteen cells right of it.
            Fixed const y = -(Fixed(k) * size.y);
            MakeText(this, m_Shader, Fixed(15) * size.x, y, m_ScoreLines[row]);
            MakeText(this, m_Shader, Fixed(0), y, m_NameLines[row]);
            MakeText(this, m_Shader, Fixed(-4) * size.x, y, m_RankLines[row]);
        }
    }
    for (std::size_t k = 0; k < m_Entries.size() && k < static_cast<std::size_t>(NumEntries); ++k)
    {
        char text[16];
        // Ranks read "01." to "10.", and scores are zero-padded to five digits, so 42 shows as
        // "00042".
        std::snprintf(text, sizeof(text), "%02d.", static_cast<int>(k + 1));
        m_RankLines[k]->SetText(text);
        m_NameLines[k]->SetText(GetShownName(m_Entries[k].m_Name));
        std::snprintf(text, sizeof(text), "%05d", static_cast<int>(m_Entries[k].m_Score));
        m_ScoreLines[k]->SetText(text);
    }
}

void HiscoreTable::Update(Fixed deltaTime)
{
    if (m_EditRow < 0)
        return;
    // The edited row's nodes must exist before their colour is set.
    if (m_ScoreLines.empty())
        Refresh();
    m_BlinkTime += deltaTime;
    std::size_t const row = static_cast<std::size_t>(m_EditRow);
    Vector4T<float> const color = MenuText::GetPulseColor(m_BlinkTime);
    m_ScoreLines[row]->SetColorMul(color);
    m_RankLines[row]->SetColorMul(color);
    m_NameLines[row]->SetColorMul(color);

    // The cursor shows for the first 0.2 s of every second.
    std::string name = GetShownName(m_Entries[row].m_Name);
    if ((Fixed(5) * m_BlinkTime).ToInt() % 5 == 0 && static_cast<std::size_t>(m_EditPos) < name.size())
        name[static_cast<std::size_t>(m_EditPos)] = '_';
    m_NameLines[row]->SetText(name);
}

std::string& HiscoreTable::GetEditedName()
{
    // A table loaded while a name was being typed may hold a shorter name in
    // that row.
    std::string& name = m_Entries[static_cast<std::size_t>(m_EditRow)].m_Name;
    if (name.size() < static_cast<std::size_t>(NameLength))
        name.resize(NameLength, ' ');
    return name;
}

void HiscoreTable::TakeCharacterUnderCursor()
{
    std::string& name = GetEditedName();
    char& c = name[static_cast<std::size_t>(m_EditPos)];
    // A character outside the alphabet, such as the default '_', maps to index 0 and is replaced
    // by 'A', so the name always shows what m_CharIndex selects.
    m_CharIndex = FindCharacter(c);
    c = Alphabet[m_CharIndex];
}

void HiscoreTable::SetCharacterUnderCursor()
{
    GetEditedName()[static_cast<std::size_t>(m_EditPos)] = Alphabet[m_CharIndex];
}

void HiscoreTable::NextPosition()
{
    if (m_EditRow < 0)
        return;
    // The cursor stays on the last of the 20 positions.
    m_EditPos = std::min(m_EditPos + 1, NameLength - 1);
    TakeCharacterUnderCursor();
    Refresh();
}

void HiscoreTable::PreviousPosition(bool blank)
{
    if (m_EditRow < 0)
        return;
    if (blank)
        GetEditedName()[static_cast<std::size_t>(m_EditPos)] = ' ';
    m_EditPos = std::max(m_EditPos - 1, 0);
    TakeCharacterUnderCursor();
    Refresh();
}

void HiscoreTable::NextCharacter()
{
    if (m_EditRow < 0)
        return;
    // Wraps from the blank (index 36) back to 'A'.
    m_CharIndex = (m_CharIndex + 1) % AlphabetLength;
    SetCharacterUnderCursor();
    Refresh();
}

void HiscoreTable::PreviousCharacter()
{
    if (m_EditRow < 0)
        return;
    m_CharIndex = m_CharIndex == 0 ? AlphabetLength - 1 : m_CharIndex - 1;
    SetCharacterUnderCursor();
    Refresh();
}
