#include "Menus/FileBrowser.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "Menus/MenuText.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
// Folders first, then files; each group by name ignoring case. Names that
// differ only in case are ordered by their bytes, so that sorting again on
// every move never swaps them under the selection.
bool IsListedBefore(FileBrowser::Entry const& a, FileBrowser::Entry const& b)
{
    if (a.m_IsFolder != b.m_IsFolder)
        return a.m_IsFolder;
    int const order = strcasecmp(a.m_Name.c_str(), b.m_Name.c_str());
    return order != 0 ? order < 0 : a.m_Name < b.m_Name;
}
} // namespace

FileBrowser::FileBrowser() : m_Selection(-1), m_HighlightTime(0) {}

FileBrowser::~FileBrowser()
{
    Logger::Instance()->p("[D] ").p("~FileBrowser").pLF();
}

void FileBrowser::AddExtension(std::string extension)
{
    if (std::find(m_Extensions.begin(), m_Extensions.end(), extension) == m_Extensions.end())
        m_Extensions.push_back(std::move(extension));
}

namespace
{
std::string ToLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

bool FileBrowser::IsAccepted(std::string const& name) const
{
    if (m_Extensions.empty())
        return true;
    // The first occurrence of the ending, in any case (old rippers write
    // A.OGG and A.MP3), must be the end of the name: a.ogg is a song, a.ogg.trk
    // (its track file) and b.ogg.ogg are not.
    std::string const lowerName = ToLower(name);
    for (auto it = m_Extensions.rbegin(); it != m_Extensions.rend(); ++it)
    {
        if (it->size() > name.size())
            continue;
        if (lowerName.find(ToLower(*it)) == name.size() - it->size())
            return true;
    }
    return false;
}

void FileBrowser::SetPath(std::string path)
{
    if (path.empty() || path == m_Path)
    {
        RefreshList();
        return;
    }
    char resolved[4096];
    if (::realpath(path.c_str(), resolved))
        path = resolved;
    if (path.back() != '/')
        path += '/';
    m_Path = path;
    RebuildFileList();
    RefreshList();
}

void FileBrowser::RebuildFileList()
{
    Logger::Instance()->p("[D] ").p("FileBrowser::RebuildFileList").pLF();
    m_Entries.clear();
    // The way back is there even when the folder cannot be listed (gone, or
    // not readable): EnterSelected finds the parent from the path itself.
    m_Entries.push_back(Entry{m_Path, "..", true});
    m_Selection = 0;
    DIR* dir = ::opendir(m_Path.c_str());
    if (!dir)
    {
        Logger::Instance()->p("[E] ").p("opendir failed on \"").p(m_Path).p("\"").pLF();
        return;
    }
    while (dirent* item = ::readdir(dir))
    {
        std::string const name = item->d_name;
        // The folder itself and its parent (already listed), and the hidden
        // names other systems leave behind ("._song.ogg" resource forks,
        // ".Trashes"), which are no songs and no folders of songs.
        if (name.empty() || name[0] == '.')
            continue;
        struct stat status;
        // Follows symbolic links: a link to a folder is a folder, a link to
        // nothing is skipped.
        if (::stat((m_Path + name).c_str(), &status) != 0)
        {
            Logger::Instance()
                ->p("[E] ")
                .p("FileBrowser: stat failed \"")
                .p(std::strerror(errno))
                .p("\"")
                .pLF();
            continue;
        }
        if (S_ISDIR(status.st_mode))
            m_Entries.push_back(Entry{m_Path, name, true});
        else if (IsAccepted(name))
            m_Entries.push_back(Entry{m_Path, name, false});
    }
    ::closedir(dir);
    // In list order already, so that an entry can be found by its place.
    std::sort(m_Entries.begin(), m_Entries.end(), IsListedBefore);
}

void FileBrowser::Reload()
{
    Entry const* selected = GetSelected();
    Entry const previous = selected ? *selected : Entry{m_Path, "..", true};
    // A folder that was missing may be there now.
    char resolved[4096];
    if (::realpath(m_Path.c_str(), resolved))
    {
        m_Path = resolved;
        if (m_Path.back() != '/')
            m_Path += '/';
    }
    RebuildFileList();
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].m_Name == previous.m_Name && m_Entries[i].m_IsFolder == previous.m_IsFolder)
        {
            m_Selection = static_cast<int>(i);
            break;
        }
    }
    RefreshList();
}

std::string FileBrowser::Enclose(Entry const& entry, std::string const& text)
{
    return entry.m_IsFolder ? "[" + text + "]" : text;
}

std::string FileBrowser::GetLineText(Entry const& entry)
{
    std::string text = MenuText::MakeShowable(entry.m_Name);
    if (text.size() > static_cast<std::size_t>(MaxShownLength))
        text = text.substr(0, MaxShownLength) + "...";
    return Enclose(entry, text);
}

void FileBrowser::RefreshList()
{
    m_SelectedLine = nullptr;
    if (m_Lines.empty())
    {
        Fixed const height = MenuText::GetFontSize(m_Shader).y;
        for (int k = 0; k < NumLines; ++k)
        {
            Transform* line = Transform::Create();
            line->SetParent(this);
            line->SetTranslation(Vector3T<Fixed>(Fixed(0), -(Fixed(k) * height), Fixed(0)));
            TextGeometry* text = TextGeometry::Create();
            text->SetShader(m_Shader);
            text->SetParent(line);
            m_Lines.push_back(text);
        }
    }

    int const count = static_cast<int>(m_Entries.size());
    // Every move of the selection lays the list out again; a list that is
    // already in order (the order is total) is not sorted again.
    if (count >= 2 && !std::is_sorted(m_Entries.begin(), m_Entries.end(), IsListedBefore))
        std::sort(m_Entries.begin(), m_Entries.end(), IsListedBefore);

    if (count < 1)
    {
        for (Ptr<TextGeometry> const& line : m_Lines)
            line->GetParent()->m_Enabled = 0;
    }
    else if (static_cast<unsigned>(m_Selection) < static_cast<unsigned>(count))
    {
        // The selection sits on the middle line, except near either end of a
        // long list, where the window stops at the first or the last entry.
        int first = m_Selection - NumLines / 2;
        if (m_Selection + NumLines / 2 >= count)
            first = count - NumLines;
        int line = 0;
        for (int i = std::max(first, 0); i < count && line < NumLines; ++i, ++line)
        {
            TextGeometry* text = m_Lines[static_cast<std::size_t>(line)];
            text->GetParent()->m_Enabled = 1;
            text->SetText(GetLineText(m_Entries[static_cast<std::size_t>(i)]));
            if (i == m_Selection)
            {
                text->SetColorMul(Vector4T<float>(1.0f, 0.25f, 0.25f, 1.0f));
                m_SelectedLine = text;
            }
            else
            {
                text->SetColorMul(Vector4T<float>(1.0f, 1.0f, 1.0f, 1.0f));
            }
        }
        for (; line < NumLines; ++line)
            m_Lines[static_cast<std::size_t>(line)]->GetParent()->m_Enabled = 0;
    }
    m_HighlightTime = Fixed(0);
}

void FileBrowser::SelectNext()
{
    ++m_Selection;
    if (m_Selection >= static_cast<int>(m_Entries.size()))
        m_Selection = 0;
    RefreshList();
}

void FileBrowser::SelectPrevious()
{
    --m_Selection;
    if (m_Selection < 0)
        m_Selection = static_cast<int>(m_Entries.size()) - 1;
    RefreshList();
}

void FileBrowser::EnterSelected()
{
    Entry const* entry = GetSelected();
    if (!entry || !entry->m_IsFolder)
        return;
    if (entry->m_Name != "..")
    {
        SetPath(entry->m_Folder + "/" + entry->m_Name);
        return;
    }
    // The parent by the path's own words: a folder that is gone or cannot be
    // read has no ".." the system could resolve. A path that could be resolved
    // holds no links, so this is also the parent on the disk.
    std::string parent = entry->m_Folder;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    std::string::size_type const slash = parent.find_last_of('/');
    if (slash == std::string::npos)
        parent = parent == "." ? ".." : ".";
    else if (parent.compare(slash + 1, std::string::npos, "..") == 0 ||
             parent.compare(slash + 1, std::string::npos, ".") == 0)
        parent += "/..";
    else
        parent = slash == 0 ? "/" : parent.substr(0, slash);
    SetPath(parent);
}

FileBrowser::Entry const* FileBrowser::GetSelected() const
{
    if (static_cast<unsigned>(m_Selection) < static_cast<unsigned>(m_Entries.size()))
        return &m_Entries[static_cast<std::size_t>(m_Selection)];
    return nullptr;
}

void FileBrowser::Update(Fixed deltaTime)
{
    if (!m_SelectedLine)
        return;
    m_HighlightTime += deltaTime;
    m_SelectedLine->SetColorMul(MenuText::GetPulseColor(m_HighlightTime));

    Entry const* entry = GetSelected();
    if (!entry)
        return;
    std::string const name =
        MenuText::Marquee(MenuText::MakeShowable(entry->m_Name), m_HighlightTime, MaxShownLength);
    m_SelectedLine->SetText(Enclose(*entry, name));
}
