#pragma once
// Where an installed PC program keeps its things, after the freedesktop
// conventions: the data set beside the program's own folder
// ("<bin>/../share/sonavex/"), the songs in the user's music folder, the
// settings in $XDG_CONFIG_HOME/sonavex/ and the files a read-only song folder
// cannot take in $XDG_DATA_HOME/sonavex/, under the song folder's own path.
// Every function reads the environment when it is called, so that tests can
// set HOME and the XDG variables per case.
#include <string>

namespace Velmora
{
namespace HostFolders
{
// $HOME, or "" when it is unset or not absolute.
std::string GetHome();
// An XDG base folder: the variable's value when it is an absolute path, else
// $HOME/<fallback>; "" without either.
std::string GetBaseFolder(char const* variable, char const* fallback);
// $XDG_CONFIG_HOME (~/.config) and $XDG_DATA_HOME (~/.local/share).
std::string GetConfigHome();
std::string GetDataHome();

// The user's music folder: XDG_MUSIC_DIR of <config home>/user-dirs.dirs
// ("$HOME/..." or an absolute path), else ~/Music; "" without a home.
std::string GetUserMusicFolder();
// The value of XDG_MUSIC_DIR in the text of a user-dirs.dirs file, with
// "$HOME" replaced by `home`; "" when the file names none.
std::string ParseMusicDir(std::string const& text, std::string const& home);

// The folder that holds the running program ("" when it cannot be told).
std::string GetProgramFolder();
// The installed data set for a program in `programFolder`:
// "<programFolder>/../share/sonavex/" when it holds the fonts, else "" (the
// working folder's "Data/", as in the build tree).
std::string FindDataFolder(std::string const& programFolder);

// The first of: `named` (a folder from the command line), "./Music/" when it
// exists, the user's music folder when it exists; else "./Music/". Always
// ends in '/'.
std::string FindMusicFolder(std::string const& named);

// A song's own file (song path + ending): beside the song when it is there
// or the song's folder can be written; otherwise
// <data home>/sonavex/<the song folder's absolute path>/<song name><ending>,
// whose folders are made when `forWriting`.
std::string GetSongFilePath(std::string const& songPath, char const* ending, bool forWriting);
// The same with the answer to "can the song's folder be written" given.
std::string GetSongFilePath(std::string const& songPath, char const* ending, bool forWriting,
                            bool folderWritable);

// Makes `folder` and the folders above it; true when it exists afterwards.
bool MakeFolders(std::string const& folder);
bool IsFolder(std::string const& path);
} // namespace HostFolders
} // namespace Velmora
