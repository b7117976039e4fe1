// Choosing and loading the game folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folders a player started without a game folder looks in, in order: Games/ beside the
// executable, Games/ in the user's data folder, the installed games.
std::vector<std::string> GamesFolderCandidates();
// GamesDir := the first candidate that holds a game, else Games/ beside the executable
// (created when no candidate exists and its folder can be written); GameName "New Game",
// the lists emptied.
void SetUpGameFolder();
// Sets GamesDir and GameName from a folder given on the command line.
void SetGameFolder(const std::string& folder);
// What keeps a folder named on the command line from being played, as words that can follow
// its name ("there is no such folder"); "" when it holds a game (an objects file).
std::string GameFolderProblem(const std::string& folder);
// Takes the game at position 2 of the sorted folder list, after the entries of GamesDir
// itself and its parent; false when there is none (or the position holds one of those two).
bool ChooseGame();
// Play refuses a game that places objects it does not have; Check loads it to name them.
enum class LoadMode { Play, Check };
// Loads objects, rooms and sounds (help text is the shell's), then checks that the game
// can be played; throws IOError and GameError (platform/TextFile.h). Sprites that cannot be
// decoded, and in a check backgrounds too, are named in State.Loaded.Problems and played as
// no picture.
void LoadGame(LoadMode mode = LoadMode::Play);
// Why room r (1-based) cannot be shown, its pixel size being out of what a room bitmap may be;
// "" when it can. Only room 1 is refused at load: another is reported when the play enters it.
std::string RoomSizeProblem(int32_t r);
// How a background of room r (1-based) that cannot be decoded is named, with the reason why.
std::string BackgroundProblem(int32_t r, const std::string& why);
