// Run-time error reports of a game, for every layer that finds one.
#pragma once

#include <string>

// Shown only while a game runs: "ERROR: " with Abort and Ignore, or "FATAL ERROR: " with
// Abort only. Abort stops the game.
void ReportError(const std::string& message, bool fatal);
