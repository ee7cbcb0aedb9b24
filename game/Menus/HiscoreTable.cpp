#include "Menus/HiscoreTable.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "Menus/MenuText.h"
#include "Storage/DurableFile.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

namespace
{
// Reads one little-endian int32; false on a short read.
bool ReadI32(FILE* file, I32& value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes))
        return false;
    value = static_cast<I32>(static_cast<U32>(bytes[0]) | static_cast<U32>(bytes[1]) << 8 |
                             static_cast<U32>(bytes[2]) << 16 | static_cast<U32>(bytes[3]) << 24);
    return true;
}

void PutI32(Array<unsigned char>& out, I32 value)
{
    U32 const bits = static_cast<U32>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(bits >> shift));
}

std::string Quoted(std::string const& path)
{
    return "\"" + path + "\"";
}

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

HiscoreTable::HiscoreTable() : m_EditRow(-1), m_EditPos(0), m_CharIndex(0), m_BlinkTime(0)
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
    Clear();
    m_FilePath = path;
    FILE* file = RegularFile::OpenStream(path);
    if (!file)
    {
        Logger::Instance()->p("[W] ").p(Quoted(path)).p(" failed to open for reading.").pLF();
        return false;
    }
    I32 version = 0;
    if (!ReadI32(file, version) || version > 1)
    {
        Logger::Instance()->p("[W] ").p(Quoted(path)).p(" failed to read version.").pLF();
        std::fclose(file);
        return false;
    }

    // A name is never longer than what is left of the file: a damaged length
    // ends the reading instead of asking for memory the file cannot fill.
    struct stat status;
    long long left = ::fstat(::fileno(file), &status) == 0 ? static_cast<long long>(status.st_size) - 4 : 0;
    int count = 0;
    bool damaged = false;
    for (; count < NumEntries; ++count)
    {
        // The stored entries end where the file ends.
        int const next = std::fgetc(file);
        if (next == EOF)
            break;
        std::ungetc(next, file);
        I32 score = 0;
        I32 length = 0;
        damaged = !ReadI32(file, score) || !ReadI32(file, length);
        if (damaged)
            break;
        left -= 8;
        damaged = length <= 0 || length > MaxStoredNameLength || length > left;
        if (damaged)
            break;
        std::string name(static_cast<std::size_t>(length), '\0');
        damaged = std::fread(&name[0], 1, name.size(), file) != name.size();
        if (damaged)
            break;
        left -= length;
        m_Entries[static_cast<std::size_t>(count)] = Entry{name, score};
    }
    std::fclose(file);
    if (damaged)
        Logger::Instance()
            ->p("[W] ")
            .p(Quoted(path))
            .p(" is damaged after ")
            .p(count)
            .p(" hiscore entries.")
            .pLF();
    Logger::Instance()->p("[D] ").p(Quoted(path)).p(" ").p(count).p(" hiscore entries.").pLF();
    return true;
}

bool HiscoreTable::Save()
{
    if (m_FilePath.empty())
        return false;
    Array<unsigned char> data;
    PutI32(data, 1);
    for (Entry const& entry : m_Entries)
    {
        if (entry.m_Score <= 0)
            break;
        PutI32(data, entry.m_Score);
        PutI32(data, static_cast<I32>(entry.m_Name.size()));
        data.insert(data.end(), entry.m_Name.begin(), entry.m_Name.end());
    }
    // Written aside and renamed over the old table: a full card, a power loss
    // or a kill in the middle never costs the song its table.
    if (DurableFile::Write(m_FilePath, data.data(), data.size()) != DurableFile::Written)
    {
        Logger::Instance()->p("[E] ").p(Quoted(m_FilePath)).p(" failed top open for writing.").pLF();
        return false;
    }
    return true;
}

bool HiscoreTable::AddScore(int score)
{
    if (score <= 0)
        return false;
    auto const place = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [score](Entry const& entry) { return entry.m_Score < score; });
    if (place == m_Entries.end())
        return false;
    m_EditRow = static_cast<int>(place - m_Entries.begin());
    m_Entries.insert(place, Entry{std::string(NameLength, ' '), score});
    m_Entries.pop_back();
    m_EditPos = 0;
    m_CharIndex = FindCharacter(' ');
    return true;
}

void HiscoreTable::Refresh()
{
    if (m_ScoreLines.empty())
    {
        Vector2T<Fixed> const size = MenuText::GetFontSize(m_Shader);
        m_ScoreLines.resize(NumEntries);
        m_NameLines.resize(NumEntries);
        m_RankLines.resize(NumEntries);
        for (int k = 0; k < NumEntries; ++k)
        {
            std::size_t const row = static_cast<std::size_t>(k);
            Fixed const y = -(Fixed(k) * size.y);
            MakeText(this, m_Shader, Fixed(15) * size.x, y, m_ScoreLines[row]);
            MakeText(this, m_Shader, Fixed(0), y, m_NameLines[row]);
            MakeText(this, m_Shader, Fixed(-4) * size.x, y, m_RankLines[row]);
        }
    }
    for (std::size_t k = 0; k < m_Entries.size() && k < static_cast<std::size_t>(NumEntries); ++k)
    {
        char text[16];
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
