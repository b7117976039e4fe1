// Where the game's saves (iodata, values, scores) are read and written: the game folder, or
// the user's save folder when the game folder cannot be written.
#pragma once

#include <functional>
#include <string>

// Chooses the place for the loaded game's saves (the user's folder once it exists, or when the
// game folder cannot be written) and says so the first time it is the user's folder. A game
// whose place was never chosen keeps its saves in its folder.
void ChooseSaves();

// The path save name is read from: the user's folder's copy when saves go there and it has
// one, else the game folder's ("" when the name would leave the game folder).
std::string SaveReadPath(const std::string& name);

// Writes save name through write(path), which throws IOError when it cannot. A game folder
// that cannot be written hands the save, and every later one, to the user's folder. Throws
// when the save could not be written anywhere.
void WriteSave(const std::string& name, const std::function<void(const std::string& path)>& write);

// Keeps a copy of the damaged save at path before it is replaced, and gives message with a
// sentence added after separator that tells the player where it is (or why it could not be
// kept); message alone when there is no file at path.
std::string KeepDamagedSave(const std::string& message, const std::string& path,
                            const std::string& separator = " ");
