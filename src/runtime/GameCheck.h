// --check: what a loaded game holds and, one line each, what is wrong with it, for the game's
// maker. Nothing of the game runs.
#pragma once

#include <string>

struct GameCheck {
    std::string Report;  // the summary, the problems, the notes, and last a verdict line
    int Problems = 0;    // notes do not count
};

// Of the game loaded with LoadGame(LoadMode::Check).
GameCheck CheckLoadedGame();
