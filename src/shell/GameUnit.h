// Choosing and loading the game folder.
#pragma once

#include <string>

// GamesDir := Games/ beside the executable (created when missing), GameName "New Game",
// the lists emptied.
void SetUpGameFolder();
// Sets GamesDir and GameName from a folder given on the command line.
void SetGameFolder(const std::string& folder);
// The first game folder in sorted order; false when there is none.
bool ChooseGame();
// Loads objects, rooms and sounds (help text is the shell's); throws IOError and
// GameError.
void LoadGame();
