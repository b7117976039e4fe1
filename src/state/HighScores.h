// The high-score table of the game folder's scores file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Services.h"

class TextReader;

// Reads the scores file into HighScores (defaults when there is none). IOError 106 for a
// malformed score (rows read before it stay), GameError for a file far too large.
void LoadHighScores();
// The rows of a scores file already open into HighScores, over what it holds.
void ReadHighScores(TextReader& reader);
// Writes HighScores to the scores file, or tells the player the game folder is missing.
// IOError when the file cannot be written.
void SaveHighScores();
// Load, rank the offered score, show the dialog, take the typed name, save.
void ShowHighScores(int32_t score);
