// Drawing the room: the background, then each visible instance by its sprite or draw event.
#include "runtime/RoomDrawing.h"

#include <string>

#include "platform/Host.h"
#include "platform/Numbers.h"
#include "runtime/DrawCommands.h"
#include "script/InterpretUnit.h"
#include "state/GlobalUnit.h"

namespace {

// The first tile position at or left of 0 for a scroll offset.
int TileStart(double offset, int tileSize) {
    int start = RoundToInt32(offset) % tileSize;
    return start > 0 ? start - tileSize : start;
}

void DrawBackground(Bitmap& room) {
    if (State.Room.BackKind == 1 && State.Room.BackTiles) {
        const TImageList& tiles = *State.Room.BackTiles;
        tiles.DrawTiled(room, TileStart(State.Room.BackX, tiles.Width),
                        TileStart(State.Room.BackY, tiles.Height), 0);
        return;
    }
    WinColor brush = room.BrushColor;
    room.BrushColor = static_cast<WinColor>(State.Room.BackColor);
    room.FillRect(0, 0, room.Width(), room.Height());
    room.BrushColor = brush;
}

}  // namespace

void ShowCaption(const std::string& text) {
    State.Play.Caption = text;
    Services.Host->SetCaption(text);
}

void DrawRoom() {
    if (!State.Room.RoomBitmap) return;
    DrawBackground(*State.Room.RoomBitmap);
    int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (!inst.Visible || inst.Destroyed) continue;
        CActionList& draw = inst.ObjectDef->DrawEvent();
        if (draw.Count() == 0) {
            DrawImage(inst, inst, -1, inst.X, inst.Y);
        } else {
            const CAction& code = draw.Get(1);
            RunCode(inst, inst, code.Arg1Tokens, code.Arg1);
        }
    }
    Services.Host->PresentRoom(*State.Room.RoomBitmap);
    if (State.Play.Score != State.Play.LastScoreShown)
        ShowCaption(State.Loaded.TheRooms.Get(State.Room.CurrentRoom).Name +
                                  "   score: " + std::to_string(State.Play.Score));
    State.Play.LastScoreShown = State.Play.Score;
}
