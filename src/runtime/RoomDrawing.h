// Drawing the room into the room bitmap and presenting it.
#pragma once

#include <string>

// Draws the room and shows it in the window, with the score in the caption when it changed.
// Nothing outside a room.
void DrawRoom();
// Sets the window's caption and keeps it in the play's state.
void ShowCaption(const std::string& text);
