// A one-room game folder for shell and end-to-end tests, written from a few settings.
#pragma once

#include <string>

#include "support/ImageFiles.h"

// A room of 4 x 3 cells of 8 pixels in colour Back, holding at cell (1, 1) one active object
// with a 4 x 4 sprite of colour Sprite (its bottom-left pixel, the transparent one, Back).
// Create, Step and Draw are the code of its events (none when empty).
struct TinyGame {
    std::string Caption = "Room";
    TestColor Back = 0x000000;
    TestColor Sprite = 0xFFFFFF;
    std::string Create = {};
    std::string Step = {};
    std::string Draw = {};
};

// Writes the game into folder (created when missing), with CR LF line ends.
void WriteTinyGame(const std::string& folder, const TinyGame& game);
