// The high-score table of the game folder's scores file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Services.h"

extern HighScoreTable HighScores;  // scores, names and NewRank

void LoadHighScores();
void SaveHighScores();
void ShowHighScores(int32_t score);
