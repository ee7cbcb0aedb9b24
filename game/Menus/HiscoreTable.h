#pragma once
// A song's table of the ten best scores, stored beside the song as
// song path + ".scr". Shown as ten rows of rank, name and score; a new score is
// inserted at its place and gets a name of 20 characters typed with a blinking
// cursor. The Hiscore state decides when to load, insert, refresh and save and
// maps the buttons to the editing operations. The file is HiscoreFile's.
#include <string>

#include "Menus/HiscoreFile.h"

#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/Types.h"

class HiscoreTable : public Velmora::Transform
{
    VELMORA_CLASS_ID(Velmora::Transform, "HST0")

public:
    using Entry = HiscoreEntry;

    static constexpr int NumEntries = 10;
    static constexpr int NameLength = 20;
    // Longest stored name read back; the game writes 20 bytes.
    static constexpr int MaxStoredNameLength = HiscoreFile::MaxStoredNameLength;
    static constexpr char const* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    static constexpr int AlphabetLength = 37;

    static HiscoreTable* Create() { return Velmora::NewObject<HiscoreTable>(); }

    HiscoreTable();
    ~HiscoreTable() override;

    // The font shader of every text; set it before the first Refresh.
    void SetFontShader(Velmora::Shader* shader) { m_Shader = shader; }

    // Ten default entries: a name of 20 '_' and score 0.
    void Clear();
    // Reads a hiscore file and remembers its path for Save. False (with a
    // warning, the default table) when it cannot be opened or has a version
    // above 1; a short or damaged file gives the entries read before the damage.
    bool Load(std::string const& path);
    // Replaces the file of the last Load with the table, crash-safe (the old
    // file stays whole when the save fails). False when nothing was loaded or
    // the file could not be written.
    bool Save();
    // Places a score above every lower one and starts the name entry for it
    // with the start name; false when the score does not enter the table.
    bool AddScore(int score);
    // The name a new entry starts from (the last one entered, where the
    // platform keeps it): its characters outside the alphabet become blanks,
    // cut to NameLength. Blank by default.
    void SetStartName(std::string const& name);
    // The name of the row being typed, without trailing blanks; "" when none is.
    std::string GetTypedName() const;

    // Builds the rows (once) and shows the entries.
    void Refresh();
    // Once per frame with the frame time in seconds: pulses the edited row and
    // blinks the cursor.
    void Update(Velmora::Fixed deltaTime);

    // Name entry; none has an effect while no name is being typed.
    void NextPosition();
    void PreviousPosition(bool blank);
    void NextCharacter();
    void PreviousCharacter();

    Velmora::Array<Entry> const& GetEntries() const { return m_Entries; }
    std::string GetFilePath() const { return m_FilePath; }
    int GetEditRow() const { return m_EditRow; }
    int GetEditPos() const { return m_EditPos; }

    // Index of `c` in the alphabet, searched from the end; 0 ('A') when absent.
    static int FindCharacter(char c);
    // A stored name as its row shows it: at most the NameLength characters the
    // game writes (another program's table may hold longer ones).
    static std::string GetShownName(std::string const& name) { return name.substr(0, NameLength); }

private:
    // The name being typed, never shorter than the cursor's range.
    std::string& GetEditedName();
    // After the cursor moved: the character under it joins the alphabet.
    void TakeCharacterUnderCursor();
    void SetCharacterUnderCursor();

    std::string m_FilePath;
    std::string m_StartName;
    Velmora::Array<Entry> m_Entries;
    int m_EditRow;
    Velmora::Ptr<Velmora::Shader> m_Shader;
    Velmora::Array<Velmora::Ptr<Velmora::TextGeometry>> m_ScoreLines;
    Velmora::Array<Velmora::Ptr<Velmora::TextGeometry>> m_RankLines;
    Velmora::Array<Velmora::Ptr<Velmora::TextGeometry>> m_NameLines;
    int m_EditPos;
    int m_CharIndex;
    Velmora::Fixed m_BlinkTime;
};
