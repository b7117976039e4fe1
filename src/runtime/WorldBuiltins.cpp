// The built-ins that change the game's world: instances, rooms, score, sound, dialogs and
// drawing. The run time registers them in the script's table.
#include "runtime/WorldBuiltins.h"

#include "platform/Host.h"
#include "runtime/DrawCommands.h"
#include "runtime/GameCommands.h"
#include "runtime/RoomDrawing.h"
#include "script/Builtins.h"
#include "state/GameState.h"

namespace {

// A draw event that calls redraw would draw the room inside its own drawing, and every
// instance's redraw there again: only a redraw that is not inside another one draws.
void Redraw() {
    // DoStep calls DrawRoom directly and does not go through this check, so the flag here only
    // tells one scripted redraw from another nested inside it.
    if (State.Draw.Redrawing) return;
    // Set before the drawing starts, because the nested calls it has to stop come from the events
    // run during DrawRoom.
    State.Draw.Redrawing = true;
    DrawRoom();
    // Cleared once the drawing is done; left set, it would turn every later redraw into a no-op.
    State.Draw.Redrawing = false;
}

// Each row is a name, an argument count and a function. The count is part of the key, so a call
// with another number of arguments does not find the row. The functions read a[0] up to a[count -
// 1] unchecked and rely on CallFunction to fill exactly that many. A row that leaves its RValue
// unnamed gives no result of its own; the caller then sees the number kind that CallFunction set
// beforehand.
const BuiltinReg kWorldBuiltins[] = {
    {"end_game", 0, [](CInstance&, CInstance&, const RValue*, RValue&) { EndGame(); }},
    {"redraw", 0, [](CInstance&, CInstance&, const RValue*, RValue&) { Redraw(); }},
    {"number", 1,
     [](CInstance& self, CInstance& other, const RValue* a, RValue& r) {
         SetNumber(r, CountInstances(self, other, Int(a[0])));
     }},
    {"move_random", 1,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         MoveRandom(self, other, Int(a[0]));
     }},
    {"destroy", 1,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         DestroyInstances(self, other, Int(a[0]));
     }},
    {"goto_room", 1, [](CInstance&, CInstance&, const RValue* a, RValue&) { GotoRoom(Int(a[0])); }},
    {"set_score", 1, [](CInstance&, CInstance&, const RValue* a, RValue&) { SetScore(Int(a[0])); }},
    {"sleep", 1, [](CInstance&, CInstance&, const RValue* a, RValue&) { SleepFor(Int(a[0])); }},
    {"sound", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { PlayGameSound(Int(a[0])); }},
    {"show_cursor", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { SetCursorVisible(Int(a[0]) != 0); }},
    {"set_brush_color", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         // This only stores the value, as given and without a range check; nothing is drawn here.
         // The pen and font settings below work the same way.
         State.Draw.DrawBrushColor = Int(a[0]);
     }},
    {"set_pen_color", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { State.Draw.DrawPenColor = Int(a[0]); }},
    {"set_font_color", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         State.Draw.DrawFontColor = Int(a[0]);
     }},
    {"set_font_size", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { State.Draw.DrawFontSize = Int(a[0]); }},
    {"set_font_style", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { SetFontStyle(Int(a[0])); }},
    {"set_font_align", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         State.Draw.DrawFontAlign = Int(a[0]);
     }},
    {"set_font_name", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         State.Draw.DrawFontName = Text(a[0]);
     }},
    {"show_message", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { ShowGameMessage(Text(a[0])); }},
    {"show_question", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         // The script receives the answer as a number: Truth converts the condition for SetNumber,
         // here and in the other tests of this table.
         SetNumber(r, Truth(ShowQuestion(Text(a[0]))));
     }},
    {"check_key", 1,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         SetNumber(r, Truth(CheckKey(Int(a[0]))));
     }},
    {"destroy_at", 2,
     [](CInstance&, CInstance&, const RValue* a, RValue&) { DestroyAt(Real(a[0]), Real(a[1])); }},
    {"change", 2,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         // Both numbers go on in script order, unlike change_at below, where the position comes
         // first in the script and the number last.
         ChangeInstances(self, other, Int(a[0]), Int(a[1]));
     }},
    {"nothing_at", 2,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         SetNumber(r, Truth(NothingAt(Real(a[0]), Real(a[1]))));
     }},
    {"is_free", 2,
     [](CInstance& self, CInstance&, const RValue* a, RValue& r) {
         // The test is made for the calling instance, so self goes along; nothing_at above passes
         // only the position.
         SetNumber(r, Truth(IsFree(self, Real(a[0]), Real(a[1]))));
     }},
    {"is_empty", 2,
     [](CInstance& self, CInstance&, const RValue* a, RValue& r) {
         SetNumber(r, Truth(IsEmpty(self, Real(a[0]), Real(a[1]))));
     }},
    {"get_integer", 2,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         SetNumber(r, GetInteger(Text(a[0]), Int(a[1])));
     }},
    {"get_string", 2,
     [](CInstance&, CInstance&, const RValue* a, RValue& r) {
         // Unlike get_integer, this reads its second argument as text and gives a text, so SetText
         // has to replace the number kind that CallFunction put in the result.
         SetText(r, GetString(Text(a[0]), Text(a[1])));
     }},
    {"create", 3,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         // Scripts give the position first and the object last, while the C++ function takes the
         // object first: create(32, 64, 5) becomes CreateInstance(self, other, 5, 32, 64). The
         // rows below that take a position and a number reorder in the same way.
         CreateInstance(self, other, Int(a[2]), Real(a[0]), Real(a[1]));
     }},
    {"change_at", 3,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         ChangeAt(self, other, Int(a[2]), Real(a[0]), Real(a[1]));
     }},
    {"object_at", 3,
     [](CInstance& self, CInstance& other, const RValue* a, RValue& r) {
         SetNumber(r, Truth(ObjectAt(self, other, Int(a[2]), Real(a[0]), Real(a[1]))));
     }},
    {"is_meeting", 3,
     [](CInstance& self, CInstance& other, const RValue* a, RValue& r) {
         SetNumber(r, Truth(IsMeeting(self, other, Int(a[2]), Real(a[0]), Real(a[1]))));
     }},
    {"draw_image", 3,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         DrawImage(self, other, Int(a[2]), Real(a[0]), Real(a[1]));
     }},
    {"draw_text", 3,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         // The value is handed over unconverted, so that DrawValueText can see whether it is a
         // number or a text; Text or Real here would lose that.
         DrawValueText(a[2], Real(a[0]), Real(a[1]));
     }},
    {"draw_subimage", 4,
     [](CInstance& self, CInstance& other, const RValue* a, RValue&) {
         // The third argument moves to the front and the fourth stays last: draw_subimage(10, 20,
         // 3, 1) calls DrawSubimage(self, other, 3, 10, 20, 1).
         DrawSubimage(self, other, Int(a[2]), Real(a[0]), Real(a[1]), Int(a[3]));
     }},
    {"draw_line", 4,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         DrawLine(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
     }},
    {"draw_ellipse", 4,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         DrawEllipse(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
     }},
    {"draw_rectangle", 4,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         DrawRectangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
     }},
    {"draw_roundrect", 4,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         DrawRoundRect(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]));
     }},
    {"draw_triangle", 6,
     [](CInstance&, CInstance&, const RValue* a, RValue&) {
         // This is the longest argument list in the table. MaxBuiltinArguments must be at least 6
         // for it, since the count indexes the built-in table and the copies in CallFunction have
         // that many slots.
         DrawTriangle(Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5]));
     }},
};

}  // namespace

// Until this has run, FindFunction returns nullptr for these names. Running it again only stores
// the same functions under the same keys.
void RegisterWorldBuiltins() {
    RegisterBuiltins(kWorldBuiltins);
}
