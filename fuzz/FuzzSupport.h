// Shared set-up of the fuzz targets: a Qt application, silent services and a scratch game
// folder the inputs are written into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: offscreen Qt, scripted dialogs, silent sound, a scripted clock, a host
// that only records, and an empty game folder that GamesDir and GameName point at.
void SetUpFuzzing();
// Clears the game state between inputs; a fresh set of dialogs keeps their log short.
void ResetFuzzState();
// Writes bytes as the file name of the scratch game folder; gives its path.
std::string WriteGameFile(const std::string& name, const uint8_t* data, size_t size);
// Removes a file written before, so that the next input does not see it.
void RemoveGameFile(const std::string& name);
