// The game state.
#include "shell/GlobalUnit.h"

#include "platform/Files.h"

// Keeps the running game's state in plain globals, whose numbers start at zero and pointers at
// null, and joins GamesDir and GameName into the folder its files are looked up in.
CObjectList TheObjects;
CRoomList TheRooms;
CSoundList TheSounds;
CInstanceList TheInstances;
int32_t MouseX = 0;
int32_t MouseY = 0;
int32_t MouseButton = 0;
int32_t LastKeyPressed = 0;
int32_t KeyPressed = 0;
int32_t Score = 0;
std::unique_ptr<CVariableList> TheGlobals;
bool Running = false;
bool Paused = false;
int32_t CurrentRoom = 0;
int32_t NextRoom = 0;
int32_t CellSize = 0;
int32_t RoomWidth = 0;
int32_t RoomHeight = 0;
int32_t GameSpeed = 0;
int32_t BackColor = 0;
int32_t BackKind = 0;
int32_t BackMode = 0;
double BackHSpeed = 0;
double BackVSpeed = 0;
double BackX = 0;
double BackY = 0;
int32_t BackTileWidth = 0;
int32_t BackTileHeight = 0;
bool GameChanged = false;
std::string GamesDir;
std::string GameName;

std::unique_ptr<Bitmap> RoomBitmap;

std::mt19937 Random;

double RandomUnit() {
    // 53 bits fill a double's mantissa and take two 32-bit draws from Random, so each call moves
    // the shared sequence on by two.
    return std::generate_canonical<double, 53>(Random);
}

GameServices Services;

std::string GameFolder() {
    return GamesDir + GameName;
}

std::string GamePath(const std::string& fileName) {
    return GameFilePath(GameFolder(), fileName);
}
