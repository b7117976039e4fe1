// The game state: everything the running game holds, as one value a test or a new game makes
// fresh (State = {}). GUI thread only; the run thread reads GameSpeed and NextRoom between
// hand-offs.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/GameObject.h"
#include "game/Instance.h"
#include "game/Room.h"
#include "game/Sound.h"
#include "lang/Values.h"
#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "platform/SaveFolder.h"
#include "platform/Services.h"

// The game as loaded from its folder.
struct LoadedGame {
    CObjectList TheObjects;
    CRoomList TheRooms;
    CSoundList TheSounds;
    std::string GamesDir;  // with a trailing separator
    std::string GameName = "New Game";
    bool GameChanged = false;
    // Where iodata and scores are read and written (see Saves.h).
    SavePlace Saves;
    // What loading found and plays around, one line each (pictures that cannot be decoded).
    std::vector<std::string> Problems;

    // GamesDir + GameName.
    std::string Folder() const { return GamesDir + GameName; }
    // A file of the game folder, looked up safely (see GameFilePath).
    std::string Path(const std::string& fileName) const;
};

// The room being played: set whole when a room starts. Sizes start as a new room's.
struct RoomState {
    CInstanceList TheInstances;
    int32_t CurrentRoom = 0;
    int32_t NextRoom = 0;
    int32_t CellSize = 32;
    int32_t RoomWidth = 15;
    int32_t RoomHeight = 15;
    int32_t GameSpeed = 20;
    int32_t BackColor = 0;
    int32_t BackKind = 0;
    int32_t BackMode = 0;
    double BackHSpeed = 0;
    double BackVSpeed = 0;
    double BackX = 0;
    double BackY = 0;
    int32_t BackTileWidth = 0;
    int32_t BackTileHeight = 0;
    std::unique_ptr<TImageList> BackTiles = nullptr;
    std::unique_ptr<Bitmap> RoomBitmap = nullptr;
    // Bumped by every change to what the collision phases look at (an instance's position,
    // box, solidity or activity, its object, a new instance) made outside the step's own
    // moves: what those phases found stays true while it stands still. Whoever writes those
    // fields must bump it.
    uint64_t InstanceChanges = 0;
};

// Keys, mouse and joystick as the game sees them.
struct InputState {
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    int32_t MouseButton = 0;
    int32_t LastKeyPressed = 0;
    int32_t KeyPressed = 0;
    // The joystick direction (keypad layout, 5 centred) seen at the previous poll.
    int32_t LastJoyDirection = 5;
};

// The play as a whole, across its rooms.
struct PlayState {
    bool Running = false;
    bool Paused = false;
    int32_t Score = 0;
    int32_t LastScoreShown = 0;
    std::string Caption;  // the window's, as the game last set it
    std::unique_ptr<CVariableList> TheGlobals;
    // Seeded at game start from the clock, unless the shell seeded it (a reproducible run).
    std::mt19937 Random;
    bool SeedFromClock = true;
    // How deeply events run each other; Unwinding once that ran out (see ActionRunner).
    int32_t EventDepth = 0;
    bool Unwinding = false;
    // Why the stored values could not be saved anywhere at the end; "" when they were.
    std::string SaveError;
};

// The canvas settings the drawing commands use.
struct DrawState {
    int32_t DrawBrushColor = 0xFFFFFF;
    int32_t DrawPenColor = 0;
    int32_t DrawFontColor = 0;
    int32_t DrawFontSize = 10;
    std::string DrawFontName = "Times New Roman";
    int32_t DrawFontStyle = 0;
    int32_t DrawFontAlign = 0;
    bool Redrawing = false;  // inside redraw: a nested one draws nothing
};

// The script error record, shared by all runs (nested ones included): cleared when a run
// starts, set by its first error. Each entry point reports only the errors of its own run.
struct ScriptState {
    bool ErrorRaised = false;
    int32_t ErrorLine = 0;
    int32_t ErrorPos = 0;
    std::string ErrorMessage;
    // Nesting of expressions and statements across nested runs.
    int32_t NestingDepth = 0;
};

// The values read and write use, kept in iodata between plays.
struct StoredValueTable {
    std::vector<int32_t> StoredKeys;
    std::vector<RValue> StoredValues;
    int32_t StoredCount = 0;
    // Where each key's first entry is, so that read and write need not search.
    std::unordered_map<int32_t, int32_t> Index;
    // What the entries' lines take in iodata, which must stay within a file the next play reads.
    int64_t LineBytes = 0;
    bool FullReported = false;  // a write past that size was refused and said so
};

struct GameState {
    LoadedGame Loaded;
    RoomState Room;
    InputState Input;
    PlayState Play;
    DrawState Draw;
    ScriptState Script;
    StoredValueTable Stored;
    HighScoreTable HighScores;  // scores, names and NewRank
};

// The current game: the modules reach it from everywhere, so it is the one shared
// value of the core.
extern GameState State;

// A number in [0, 1) from the game's generator.
double RandomUnit();
// Adds an instance of object n (a number of the loaded game) to the room.
CInstance& AddInstance(int32_t objectNumber, double x, double y);
