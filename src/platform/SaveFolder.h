// Where a game's saves (iodata, scores) live, and keeping a damaged save before it is replaced.
#pragma once

#include <string>

// The user's save folder for a game folder: $XDG_DATA_HOME/kessary/NAME-HASH, with
// $HOME/.local/share when XDG_DATA_HOME is unset or relative. NAME is the folder's name, HASH
// 8 hex digits of the SHA-1 of its canonical path, so that two games of one name in different
// places keep apart. "" when there is no home folder to put it in.
std::string UserSaveFolder(const std::string& gameFolder);

// Whether a file can really be created, written and removed in folder: permission bits, ACLs,
// read-only mounts and a full disk all count, which a look at the permissions would miss.
bool CanWriteFolder(const std::string& folder);

struct SavePlace {
    std::string GameFolder;
    std::string UserFolder;     // UserSaveFolder(GameFolder)
    bool InUserFolder = false;  // saves are read first from, and written to, UserFolder
    bool FirstUse = false;      // UserFolder was made just now: the player says where saves go
    std::string Why;            // why a save left the game folder during the play; "" at start
    bool Installed = false;     // an installed game, whose folder is never written
    std::string Folder() const { return InUserFolder ? UserFolder : GameFolder; }
    // The save to read: the one in the user's folder when it is in use and holds one, else
    // the game folder's (a read-only game may ship its saves).
    std::string ReadPath(const std::string& name) const;
    // One line for the player, the first time saves go to the user's folder.
    std::string Notice() const;
};

// The user's save folder when it exists (it holds the newer saves) or the game is one of the
// installed games (never written, whoever plays), else the game folder when it can be
// written, else the user's save folder, created. Without a home folder, the game folder.
SavePlace ChooseSavePlace(const std::string& gameFolder);

// Whether two paths lie on one file system (for a path that does not exist yet, the nearest
// folder above it that does).
bool OnSameDevice(const std::string& a, const std::string& b);

// Removes what a killed player may have left in folder: write probes and the temporaries of
// saves, found by the player's own name patterns, plain files only.
void RemoveLeftovers(const std::string& folder);

struct KeptFile {
    std::string Path;   // the copy: path.damaged, or path.damaged.N when that one exists
    std::string Error;  // "" when kept
};

// Copies a damaged file, byte for byte, to the first free path.damaged, path.damaged.1, ...
// before it is replaced, and flushes the copy to disk. A link or a file that is not a plain
// file is not followed; an existing copy is never overwritten. A file identical to a kept copy
// is not copied again (Path names that copy), and only the last KeptCopies distinct copies
// stay: the oldest goes when a new one would pass them.
KeptFile KeepDamaged(const std::string& path);
inline constexpr int KeptCopies = 5;
