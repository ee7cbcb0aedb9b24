#pragma once
// The song browser: one folder of the memory card as a column of 21 text
// lines, its sub-folders first (in brackets), then the files with an accepted
// name ending, each group sorted by name ignoring case. The selected line
// pulses in light blue and scrolls a name too long for the screen like a
// marquee. The song selection points it at "./Music/", forwards the player's
// moves and takes GetPath() + GetSelected()->m_Name as the chosen song.
#include <string>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Transform.h"

class FileBrowser : public Velmora::Transform
{
    VELMORA_CLASS_ID(Velmora::Transform, "FBR0")

public:
    struct Entry
    {
        std::string m_Folder; // the browser's path when the entry was read
        std::string m_Name;   // as the folder lists it
        bool m_IsFolder;
    };

    static constexpr int NumLines = 21;
    // Longer names are cut (with "...") or scrolled when selected.
    static constexpr int MaxShownLength = 40;

    static FileBrowser* Create() { return Velmora::NewObject<FileBrowser>(); }

    FileBrowser();
    ~FileBrowser() override;

    // The font shader of every line; set it before the first SetPath or
    // RefreshList, since the lines are built from its font size.
    void SetFontShader(Velmora::Shader* shader) { m_Shader = shader; }
    // Accepts files whose name ends in `extension`; none added: every file.
    void AddExtension(std::string extension);

    // Shows a folder: resolved to an absolute path ending in '/', read and laid
    // out with the first entry selected. An empty path, or the very string
    // given last time, only lays the list out again.
    void SetPath(std::string path);
    // Reads the folder again. The parent entry ".." is always listed first,
    // also for a folder that cannot be read (logged); names that begin with
    // '.' are hidden. The first entry is selected.
    void RebuildFileList();
    void RefreshList();
    // Reads the shown folder again and lays it out, keeping the selection on
    // the same entry when the folder still holds it (else on "..").
    void Reload();

    // Move the selection by one, wrapping at both ends.
    void SelectNext();
    void SelectPrevious();
    // Shows the selected folder (the parent for ".."); a selected file is
    // left to the caller.
    void EnterSelected();

    // The selected entry, or null when nothing is selected.
    Entry const* GetSelected() const;
    std::string GetPath() const { return m_Path; }
    Velmora::Array<Entry> const& GetEntries() const { return m_Entries; }
    int GetSelection() const { return m_Selection; }

    // Once per frame with the frame time in seconds: pulses and scrolls the
    // selected line.
    void Update(Velmora::Fixed deltaTime);

private:
    // True when `name` has one of the accepted endings.
    bool IsAccepted(std::string const& name) const;
    // The text of an entry's line: cut to 40 characters with "..." and, for a
    // folder, in brackets.
    static std::string GetLineText(Entry const& entry);
    static std::string Enclose(Entry const& entry, std::string const& text);

    Velmora::Array<std::string> m_Extensions;
    std::string m_Path;
    Velmora::Array<Entry> m_Entries;
    int m_Selection;
    Velmora::Ptr<Velmora::Shader> m_Shader;
    Velmora::Array<Velmora::Ptr<Velmora::TextGeometry>> m_Lines;
    Velmora::Ptr<Velmora::TextGeometry> m_SelectedLine;
    Velmora::Fixed m_HighlightTime;
};
