// Files and folders: existence, creating folders, listing games, safe lookup in a game folder,
// reading a whole file.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// A plain file (links followed): what a decoder may open without blocking on a pipe.
bool IsRegularFile(const std::string& path);
bool CreateFolders(const std::string& path);  // with missing parents; true when it exists after
// Names of the sub-folders of a folder (hidden ones excepted), sorted case-insensitively.
std::vector<std::string> ListSubFolders(const std::string& folder);
// The folder the running executable lies in, with a trailing separator.
std::string ExecutableFolder();
// Where an installed player's games lie (share/games/kessary/Games/ beside its bin/), found
// from the executable's folder; with a trailing separator.
std::string InstalledGamesFolder();
// The user's data folder of the player: $XDG_DATA_HOME/kessary/, or ~/.local/share/kessary/
// when that is unset or not absolute; with a trailing separator.
std::string UserDataFolder();
// True when this process may create files in the folder.
bool IsWritableFolder(const std::string& path);
// The whole file at path in bytes; false, and bytes untouched, when it cannot be opened or
// read to its end or holds more than limit bytes. A pipe is read to its end: a caller that
// must not wait on one asks IsRegularFile first.
bool ReadWholeFile(const std::string& path, std::string& bytes,
                   size_t limit = std::numeric_limits<size_t>::max());
// A..Z to a..z; game file names are compared this way.
std::string LowerCase(std::string s);
// The extension of the file name in path (from its last dot), in lower case; "" without one.
std::string LowerExtension(const std::string& path);

// The path of a file named by a game inside its folder. "\" counts as a separator. Each part
// of the name (Windows-1252 bytes) finds the entry with the same bytes, else the one with its
// UTF-8 form, else one equal to either ignoring case. A name that would leave the folder
// (absolute, "..", links out) gives "". A missing file gives the plain joined path, so that
// callers still see a path that does not exist.
std::string GameFilePath(const std::string& gameFolder, const std::string& name);
