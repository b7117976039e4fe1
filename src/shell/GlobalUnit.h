// The game state: the process-wide variables of the running game, shared by every module.
// GUI thread only (the run thread reads GameSpeed and NextRoom between hand-offs).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "game/ObjectClass.h"
#include "game/RoomClass.h"
#include "game/SoundClass.h"
#include "platform/Bitmap.h"
#include "platform/Services.h"
#include "runtime/Host.h"
#include "runtime/InstanceClass.h"
#include "script/VariableClass.h"

extern CObjectList TheObjects;
extern CRoomList TheRooms;
extern CSoundList TheSounds;
extern CInstanceList TheInstances;
extern int32_t MouseX;
extern int32_t MouseY;
extern int32_t MouseButton;
extern int32_t LastKeyPressed;
extern int32_t KeyPressed;
extern int32_t Score;
extern std::unique_ptr<CVariableList> TheGlobals;
extern bool Running;
extern bool Paused;
extern int32_t CurrentRoom;
extern int32_t NextRoom;
extern int32_t CellSize;
extern int32_t RoomWidth;
extern int32_t RoomHeight;
extern int32_t GameSpeed;
extern int32_t BackColor;
extern int32_t BackKind;
extern int32_t BackMode;
extern double BackHSpeed;
extern double BackVSpeed;
extern double BackX;
extern double BackY;
extern int32_t BackTileWidth;
extern int32_t BackTileHeight;
extern bool GameChanged;
extern std::string GamesDir;  // with a trailing separator
extern std::string GameName;

// Kept beside the game state.
extern std::unique_ptr<Bitmap> RoomBitmap;

// The game's random generator, seeded at game start (or by --seed).
extern std::mt19937 Random;
// A number in [0, 1).
double RandomUnit();

// The services, set once by main.cpp (or by a test) before a game loads.
struct GameServices {
    IGameHost* Host = nullptr;
    IDialogs* Dialogs = nullptr;
    IWavePlayer* Wave = nullptr;
    IMediaPlayer* Media = nullptr;
    IClock* Clock = nullptr;
    IJoystick* Joystick = nullptr;
};
extern GameServices Services;

// The folder of the game being played: GamesDir + GameName.
std::string GameFolder();
// The path of a file of the game folder, looked up safely (platform GameFilePath).
std::string GamePath(const std::string& fileName);
