// The game and room life cycle: start, room changes, end.
#include "runtime/GameLifecycle.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/PictureFormats.h"
#include "platform/Host.h"
#include "platform/ShownText.h"
#include "runtime/ActionRunner.h"
#include "runtime/RoomDrawing.h"
#include "state/ErrorReport.h"
#include "state/GameLoader.h"
#include "state/GameState.h"
#include "state/StoredValues.h"

void GameStart() {
    State.Play.Score = 0;
    State.Play.LastScoreShown = 0;
    State.Play.TheGlobals = std::make_unique<CVariableList>();
    if (State.Play.SeedFromClock)
        State.Play.Random.seed(
            static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // A malformed iodata leaves the values read so far; the player may go on or abort.
    try {
        ReadStoredValues();
    } catch (const std::runtime_error& e) {
        ReportError(e.what(), false);
    }
    RoomStart(1);
}

std::unique_ptr<TImageList> PrepareBackTile(int32_t n, const CRoom& room, int roomWidth_px,
                                            int roomHeight_px) {
    if (room.BackMode < 0 || room.BackMode > 2) return nullptr;
    std::string why;
    std::unique_ptr<Bitmap> picture = LoadPicture(room.BackFile, 0xFFFFFF, &why);
    if (!picture) {
        // Said once, however often the room starts.
        std::vector<std::string>& problems = State.Loaded.Problems;
        const std::string problem = BackgroundProblem(n, why);
        if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
            problems.push_back(problem);
            std::fprintf(stderr, "kessary: %s\n", ShownText(problem).c_str());
        }
        return nullptr;
    }
    Bitmap tile;
    if (room.BackMode == 1) {
        tile = Bitmap(roomWidth_px, roomHeight_px);
        tile.StretchDraw(0, 0, roomWidth_px, roomHeight_px, *picture);
    } else {
        tile = Bitmap(picture->Width(), picture->Height());
        tile.Draw(0, 0, *picture);
    }
    if (tile.Width() <= 0 || tile.Height() <= 0) return nullptr;
    auto tiles = std::make_unique<TImageList>();
    tiles->Masked = false;
    tiles->SetSize(tile.Width(), tile.Height());
    tiles->Add(tile, 0);
    return tiles;
}

namespace {

// A pixel length of the room from cells; beyond the int range it saturates rather than
// overflow (no such room could be drawn anyway).
int PixelLength(int32_t cells, int32_t cellSize) {
    int64_t length = static_cast<int64_t>(cells) * cellSize;
    if (length > INT32_MAX) return INT32_MAX;
    if (length < INT32_MIN) return INT32_MIN;
    return static_cast<int>(length);
}

// Said on stderr for the game's maker and in the error box for the player; the game's end
// runs as after any stop, so its stored values are written.
void EndInUnshowableRoom(const std::string& problem) {
    std::fprintf(stderr, "kessary: %s\n", ShownText(problem).c_str());
    ReportError(problem + ". The game ends.", true);
    State.Room.NextRoom = -1;
    if (State.Play.Running) Services.Host->Stop();
}

}  // namespace

void RoomStart(int32_t n) {
    // Rooms are checked at load and room requests by go-to-room; this keeps any other
    // caller from indexing past the list: the game simply ends.
    if (n < 1 || n > State.Loaded.TheRooms.Count()) {
        State.Room.NextRoom = -1;
        return;
    }
    // A room no bitmap can hold ends the game where the play enters it; the load has only
    // refused such a room 1.
    const std::string unshowable = RoomSizeProblem(n);
    if (!unshowable.empty()) {
        EndInUnshowableRoom(unshowable);
        return;
    }
    const CRoom& room = State.Loaded.TheRooms.Get(n);
    ShowCaption(room.Name);
    State.Play.LastScoreShown = 0;
    State.Input.KeyPressed = 0;
    State.Input.MouseButton = 0;
    const bool scrolling = room.BackMode == 2;
    // Instances put in before the room starts stay in it.
    State.Room = RoomState{
        .TheInstances = std::move(State.Room.TheInstances),
        .CurrentRoom = n,
        .NextRoom = 0,
        .CellSize = room.CellSize,
        .RoomWidth = room.Width,
        .RoomHeight = room.Height,
        .GameSpeed = room.Speed,
        .BackColor = room.BackColor,
        .BackKind = room.BackKind,
        .BackMode = room.BackMode,
        .BackHSpeed = scrolling ? room.BackHSpeed : 0.0,
        .BackVSpeed = scrolling ? room.BackVSpeed : 0.0,
    };
    RoomState& r = State.Room;
    int width_px = PixelLength(r.RoomWidth, r.CellSize);
    int height_px = PixelLength(r.RoomHeight, r.CellSize);
    if (r.BackKind == 1) {
        r.BackTiles = PrepareBackTile(n, room, width_px, height_px);
        if (r.BackTiles) {
            r.BackTileWidth = r.BackTiles->Width;
            r.BackTileHeight = r.BackTiles->Height;
        } else {
            r.BackKind = 0;
        }
    }
    State.Room.RoomBitmap = std::make_unique<Bitmap>(width_px, height_px);
    Services.Host->SetClientSize(State.Room.RoomBitmap->Width(), State.Room.RoomBitmap->Height());

    size_t placements = std::min({static_cast<size_t>(std::max(room.InstanceCount, 0)),
                                  room.CellX.size(), room.CellY.size(), room.ObjectNumber.size()});
    for (size_t i = 0; i < placements; ++i) {
        if (!State.Loaded.TheObjects.Valid(room.ObjectNumber[i])) continue;
        AddInstance(room.ObjectNumber[i], static_cast<double>(room.CellX[i]) * State.Room.CellSize,
                    static_cast<double>(room.CellY[i]) * State.Room.CellSize);
    }
    int32_t count = State.Room.TheInstances.Count;
    for (int32_t j = 1; j <= count; ++j) {
        CInstance& inst = State.Room.TheInstances.Get(j);
        RunActionList(inst, inst, inst.ObjectDef->CreateEvent());
    }
    DrawRoom();
}

bool RoomPixelSize(int32_t n, int& width, int& height) {
    if (n < 1 || n > State.Loaded.TheRooms.Count() || !RoomSizeProblem(n).empty()) return false;
    const CRoom& room = State.Loaded.TheRooms.Get(n);
    width = PixelLength(room.Width, room.CellSize);
    height = PixelLength(room.Height, room.CellSize);
    return true;
}

void RoomEnd() {
    State.Room.TheInstances.Clear();
    State.Room.BackTiles.reset();
    State.Room.RoomBitmap.reset();
}

void RoomChange() {
    RoomEnd();
    RoomStart(State.Room.NextRoom);
}

void GameEnd() {
    RoomEnd();
    // The game is over and no dialog can be shown any more: say it where it can be seen, and
    // keep it for the shell, which tells the player and ends with its own status.
    try {
        WriteStoredValues();
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "kessary: %s\n", ShownText(e.what()).c_str());
        State.Play.SaveError = e.what();
    }
    State.Play.TheGlobals.reset();
    State.Loaded.TheSounds.StopAll();
}
