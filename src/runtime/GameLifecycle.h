// The game and room life cycle. GUI thread; the run thread hands these over.
#pragma once

#include <cstdint>
#include <memory>

class CRoom;
class TImageList;

// Score, globals, the random seed and the stored values, then room 1.
void GameStart();
// Sets up room n (1-based) and places and creates its instances; a number that names no
// room ends the game instead.
void RoomStart(int32_t n);
void RoomEnd();
// The pixel size room n's bitmap gets; false when it names no room a bitmap can hold.
bool RoomPixelSize(int32_t n, int& width, int& height);
// The background tile of image room n, or nullptr when there is none to draw: an
// undecodable picture, an unknown mode, or a tile without pixels (which tiling could not
// step through). A stretched picture is stretched to width_px x height_px.
std::unique_ptr<TImageList> PrepareBackTile(int32_t n, const CRoom& room, int width_px,
                                            int height_px);
// From the room that ends to NextRoom.
void RoomChange();
// The room ends, the stored values are written and the sound stops.
void GameEnd();
