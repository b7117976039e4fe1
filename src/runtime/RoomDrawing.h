// Drawing the room into the room bitmap and presenting it.
#pragma once

// Draws the room and shows it in the window, with the score in the caption when it changed.
// Nothing outside a room.
void DrawRoom();
