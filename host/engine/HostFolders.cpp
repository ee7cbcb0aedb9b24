/*
 * Finds the program's data folder, the song folder and the folders for per-song files on a
 * Linux-style system. It uses HOME, the XDG variables, user-dirs.dirs and /proc/self/exe, and
 * looks them up again on every call. FindMusicFolder and FindDataFolder pick among candidate
 * folders. GetSongFilePath puts a song's file beside the song, or else in a mirror of the song
 * folder's absolute path under the data home, which the recursive MakeFolders creates when the
 * file is to be written.
 */
#include "host/engine/HostFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Velmora/System/Logger.h"

namespace Velmora
{
namespace HostFolders
{
namespace
{
// The folder is taken by value so the slash can be added to the copy; an empty string becomes "/".
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// This uses lstat, so a dangling symbolic link beside a song still counts as existing and is
// returned by GetSongFilePath.
bool Exists(std::string const& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// Returns the part before the last '/': "a/b.ogg" gives "a", "/b.ogg" gives "/", and a bare name
// gives "." for the working folder.
std::string FolderOf(std::string const& path)
{
    std::string::size_type const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

// stat follows links, so a link to a folder counts as a folder. An empty path is refused before
// any call.
bool IsFolder(std::string const& path)
{
    struct stat status;
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string GetHome()
{
    char const* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) : std::string();
}

std::string GetBaseFolder(char const* variable, char const* fallback)
{
    // Relative values are invalid by the convention and are ignored.
    char const* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    // Without a usable home, the empty string tells callers that there is no such base folder.
    std::string const home = GetHome();
    return home.empty() ? std::string() : home + "/" + fallback;
}

std::string GetConfigHome()
{
    return GetBaseFolder("XDG_CONFIG_HOME", ".config");
}

std::string GetDataHome()
{
    return GetBaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string ParseMusicDir(std::string const& text, std::string const& home)
{
    // Lines of the form XDG_MUSIC_DIR="$HOME/Music" (shell syntax, always
    // quoted); a path is either absolute or starts with $HOME.
    std::istringstream lines(text);
    std::string line;
    std::string found;
    while (std::getline(lines, line))
    {
        // Leading blanks are skipped, and a line whose first other character is '#' is a comment.
        std::string::size_type start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        static char const key[] = "XDG_MUSIC_DIR=";
        // Only this exact key counts; the other XDG_*_DIR entries in the same file are skipped.
        if (line.compare(start, sizeof(key) - 1, key) != 0)
            continue;
        std::string value = line.substr(start + sizeof(key) - 1);
        // Trailing blanks and the '\r' of CRLF line endings are trimmed before the quotes are
        // checked.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // "$HOME" counts only as a whole word. "$HOME/Music" becomes home + "/Music", while
        // "$HOMEX" is neither this nor absolute and is skipped. Without a home, the line is
        // skipped.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
        {
            if (home.empty())
                continue;
            value = home + value.substr(5);
        }
        else if (value.empty() || value[0] != '/')
            continue;
        found = value; // the last one counts, as in the shell
    }
    return found;
}

std::string GetUserMusicFolder()
{
    std::string const home = GetHome();
    std::string const config = GetConfigHome();
    if (!config.empty())
    {
        // If the file is missing or unreadable, or names no usable music folder, the result falls
        // back to ~/Music.
        std::ifstream file(config + "/user-dirs.dirs");
        if (file)
        {
            std::ostringstream text;
            text << file.rdbuf();
            std::string const music = ParseMusicDir(text.str(), home);
            if (!music.empty())
                return music;
        }
    }
    return home.empty() ? std::string() : home + "/Music";
}

std::string GetProgramFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so one byte of the buffer is kept free and the zero is
    // added at length.
    ssize_t const length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    return FolderOf(path);
}

std::string FindDataFolder(std::string const& programFolder)
{
    if (programFolder.empty())
        return std::string();
    // For example, a program in /usr/bin gives "/usr/bin/../share/sonavex/", which is accepted
    // only when its Fonts folder exists.
    std::string const installed = programFolder + "/../share/sonavex/";
    return IsFolder(installed + "Fonts") ? installed : std::string();
}

std::string FindMusicFolder(std::string const& named)
{
    if (!named.empty())
    {
        if (IsFolder(named))
            return WithSlash(named);
        Logger::Instance()
            ->p("[W] ")
            .p(named)
            .p(" is not a folder; the songs are looked for elsewhere.")
            .pLF();
    }
    if (IsFolder("./Music"))
        return "./Music/";
    // With none of them there, "./Music/" as in the build tree: the browser
    // reads it again on every visit, so it may be made while the game runs.
    std::string const user = GetUserMusicFolder();
    // A user folder that does not exist, or an empty string when there is no home, also ends at
    // "./Music/".
    return IsFolder(user) ? WithSlash(user) : "./Music/";
}

bool MakeFolders(std::string const& folder)
{
    if (folder.empty())
        return false;
    if (IsFolder(folder))
        return true;
    // Parents are made first, recursing until FolderOf reaches "." or a folder that already
    // exists. For example, "a/b/c" makes "a", then "a/b", then "a/b/c".
    std::string const parent = FolderOf(folder);
    if (parent != folder && parent != "." && !MakeFolders(parent))
        return false;
    // EEXIST alone is not enough: the path must then be a folder, so a plain file of that name
    // fails. A folder made by someone else in between still counts as success.
    return ::mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && IsFolder(folder));
}

std::string GetSongFilePath(std::string const& songPath, char const* ending, bool forWriting)
{
    // The system is asked whether the song's folder can be written, and that answer is passed to
    // the rule below.
    return GetSongFilePath(songPath, ending, forWriting, ::access(FolderOf(songPath).c_str(), W_OK) == 0);
}

std::string GetSongFilePath(std::string const& songPath, char const* ending, bool forWriting,
                            bool folderWritable)
{
    std::string const beside = songPath + ending;
    std::string const folder = FolderOf(songPath);
    // A file already beside the song wins even when the folder cannot be written.
    if (Exists(beside) || folderWritable)
        return beside;
    char real[PATH_MAX];
    std::string const dataHome = GetDataHome();
    // Without a data home, or when the song folder cannot be resolved, the path beside the song is
    // returned even though the folder cannot be written.
    if (dataHome.empty() || !::realpath(folder.c_str(), real))
        return beside;
    // realpath resolves links and relative parts. real[1] is 0 only for "/", so a song in the root
    // maps straight to <data home>/sonavex. For example, /media/cd/a.ogg with ending ".x" gives
    // <data home>/sonavex/media/cd/a.ogg.x.
    std::string const mirrorFolder = dataHome + "/sonavex" + (real[1] ? real : "");
    std::string::size_type const slash = songPath.find_last_of('/');
    std::string const mirror =
        mirrorFolder + "/" + (slash == std::string::npos ? songPath : songPath.substr(slash + 1)) + ending;
    // Folders are made only for writing; a reader gets the mirror path whether or not it exists.
    if (forWriting && !MakeFolders(mirrorFolder))
    {
        Logger::Instance()->p("[E] ").p("Cannot make the folder ").p(mirrorFolder).pLF();
        return beside;
    }
    return mirror;
}
} // namespace HostFolders
} // namespace Velmora
