// The high-score table of the game folder's scores file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Services.h"

// Reads the scores file into HighScores (defaults when there is none). IOError 106 for a
// malformed score (rows read before it stay), GameError for a file far too large.
void LoadHighScores();
// Writes HighScores to the scores file, or tells the player the game folder is missing.
// IOError when the file cannot be written.
void SaveHighScores();
// Load, rank the offered score, show the dialog, take the typed name, save.
void ShowHighScores(int32_t score);
