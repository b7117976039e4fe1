// The game and room life cycle. GUI thread; the run thread hands these over.
#pragma once

#include <cstdint>

// Score, globals, the random seed and the stored values, then room 1.
void GameStart();
// Sets up room n (1-based) and places and creates its instances; a number that names no
// room ends the game instead.
void RoomStart(int32_t n);
void RoomEnd();
// From the room that ends to NextRoom.
void RoomChange();
// The room ends, the stored values are written and the sound stops.
void GameEnd();
