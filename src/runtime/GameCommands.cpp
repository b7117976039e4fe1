// The game commands: what built-ins and actions do to the game's world.
#include "runtime/GameCommands.h"

#include <algorithm>
#include <charconv>

#include "game/Instance.h"
#include "platform/Host.h"
#include "platform/StopFlag.h"
#include "runtime/ActionRunner.h"
#include "runtime/Targets.h"
#include "script/Builtins.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"

namespace {

// Turns the codes -1 and -2 into the object numbers of self and other. Every other number passes
// through unchecked, so a caller that indexes with the result must validate it first, as
// KnownObject does.
int32_t ObjectCode(const CInstance& self, const CInstance& other, int32_t object) {
    if (object == -1) return self.ObjectNumber;
    if (object == -2) return other.ObjectNumber;
    return object;
}

// Games name objects by number; one that names none must not reach the instance list.
bool KnownObject(int32_t object, const std::string& complaint) {
    if (State.Loaded.TheObjects.Valid(object)) return true;
    ReportError(complaint + std::to_string(object), false);
    return false;
}

// Stops at the first overlap in the 1-based list. Solid plays no part here, unlike in IsFree.
bool MeetsAny(const CInstance& inst) {
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i)
        if (inst.Overlaps(State.Room.TheInstances.Get(i))) return true;
    return false;
}

// Runs test with self placed at (x, y) and puts self back afterwards.
template <typename Test>
bool AtPosition(CInstance& self, double x, double y, Test test) {
    const double oldX = self.X;
    const double oldY = self.Y;
    self.X = x;
    self.Y = y;
    // The answer is held in a local because the old position has to be back before returning.
    bool result = test();
    self.X = oldX;
    self.Y = oldY;
    return result;
}

// A "#" in a game's dialog text is a line break; the platform's dialogs break lines at LF.
std::string ExpandLineBreaks(std::string text) {
    std::replace(text.begin(), text.end(), '#', '\n');
    return text;
}

const char* const kChangeComplaint = "Trying to change into non-existing object: ";

// Failed random draws, per cell of the room, before every cell is tried in order.
constexpr int64_t kDrawsPerCell = 10;

// Leaves inst on the tried cell even when that cell is taken, so the caller must put it back if
// the search fails. With a CellSize of 32, column 3 gives X = 96.
bool PlaceAtCell(CInstance& inst, int64_t column, int64_t row) {
    ++State.Room.InstanceChanges;
    inst.X = static_cast<double>(column * State.Room.CellSize);
    inst.Y = static_cast<double>(row * State.Room.CellSize);
    return !MeetsAny(inst);
}

}  // namespace

// The destroy event runs first, with inst as both self and other, and the mark is set only after
// its actions are done.
void DestroyInstance(CInstance& inst) {
    RunActionList(inst, inst, inst.ObjectDef->DestroyEvent());
    inst.MarkDestroyed();
}

void DestroyInstances(CInstance& self, CInstance& other, int32_t which) {
    ForEachTarget(self, other, which,
                  [](CInstance& target, CInstance&) { DestroyInstance(target); });
}

void DestroyAt(double x, double y) {
    // The count is taken once, so instances that the destroy events add beyond it are not visited.
    const int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (inst.ContainsPoint(x, y)) DestroyInstance(inst);
    }
}

// Keeps the instance and swaps its object: the old object's destroy event, then the new object and
// its box, then the new object's create event. X and Y are not set here.
void ChangeInstance(CInstance& inst, int32_t newObject) {
    RunActionList(inst, inst, inst.ObjectDef->DestroyEvent());
    ++State.Room.InstanceChanges;
    inst.SetObject(State.Loaded.TheObjects.Get(newObject), newObject);
    // The box is read through ObjectDef, so this must follow SetObject; earlier it would copy the
    // old object's box.
    inst.BBLeft = inst.ObjectDef->BoxLeft;
    inst.BBRight = inst.ObjectDef->BoxRight;
    inst.BBBottom = inst.ObjectDef->BoxBottom;
    inst.BBTop = inst.ObjectDef->BoxTop;
    RunActionList(inst, inst, inst.ObjectDef->CreateEvent());
    // Reset last, so a step count set by the create event does not survive the change.
    inst.StepCount = 0;
}

void ChangeInstances(CInstance& self, CInstance& other, int32_t which, int32_t newObject) {
    // Resolved once against the caller, before the loop: with -1 every target becomes self's
    // object, not its own. A bad number is reported once and no event runs.
    newObject = ObjectCode(self, other, newObject);
    if (!KnownObject(newObject, kChangeComplaint)) return;
    ForEachTarget(self, other, which,
                  [&](CInstance& target, CInstance&) { ChangeInstance(target, newObject); });
}

void ChangeAt(CInstance& self, CInstance& other, int32_t newObject, double x, double y) {
    newObject = ObjectCode(self, other, newObject);
    if (!KnownObject(newObject, kChangeComplaint)) return;
    // Fixed before the create events run, so an instance they add beyond it at this point is not
    // changed in turn.
    const int32_t n = State.Room.TheInstances.Count;
    for (int32_t i = 1; i <= n; ++i) {
        CInstance& inst = State.Room.TheInstances.Get(i);
        if (inst.ContainsPoint(x, y)) ChangeInstance(inst, newObject);
    }
}

void CreateInstance(CInstance& self, CInstance& other, int32_t object, double x, double y) {
    object = ObjectCode(self, other, object);
    if (!KnownObject(object, "Trying to create non-existing object: ")) return;
    CInstance& inst = AddInstance(object, x, y);
    // The new instance is already placed when its create event runs, and it is both self and other
    // there; the creator is not passed on.
    RunActionList(inst, inst, inst.ObjectDef->CreateEvent());
}

// Tries random cells first, then scans row by row. A room of 20 by 15 cells gets 10 * 20 * 15 =
// 3000 draws before the scan.
void MoveRandomInstance(CInstance& inst) {
    // RandomBelow needs a bound of at least 1, so a room without cells leaves the instance alone.
    if (State.Room.RoomWidth <= 0 || State.Room.RoomHeight <= 0) return;
    const double oldX = inst.X;
    const double oldY = inst.Y;
    // A full room has no free cell: after enough failed draws every cell is tried once, and
    // with none free the instance stays where it was.
    const int64_t draws = kDrawsPerCell * State.Room.RoomWidth * State.Room.RoomHeight;
    // A stop gives up the search: the instance stays.
    for (int64_t d = 0; d < draws && !StopRequested(); ++d) {
        // Drawn in its own statement: as two arguments of one call the draws could run in either
        // order, and one seed could then give different cells.
        int64_t column = RandomBelow(State.Room.RoomWidth);
        if (PlaceAtCell(inst, column, RandomBelow(State.Room.RoomHeight))) return;
    }
    for (int64_t row = 0; row < State.Room.RoomHeight && !StopRequested(); ++row)
        for (int64_t column = 0; column < State.Room.RoomWidth; ++column)
            if (PlaceAtCell(inst, column, row)) return;
    // Each failed try left inst on the cell it tested, so a full room or a stop has to restore the
    // position.
    inst.X = oldX;
    inst.Y = oldY;
}

void MoveRandom(CInstance& self, CInstance& other, int32_t which) {
    ForEachTarget(self, other, which,
                  [](CInstance& target, CInstance&) { MoveRandomInstance(target); });
}

int32_t CountInstances(CInstance& self, CInstance& other, int32_t object) {
    return State.Room.TheInstances.LiveCount(ObjectCode(self, other, object));
}

bool NothingAt(double x, double y) {
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i)
        if (State.Room.TheInstances.Get(i).ContainsPoint(x, y)) return false;
    return true;
}

bool ObjectAt(CInstance& self, CInstance& other, int32_t object, double x, double y) {
    // The number is not checked: one that no instance carries simply gives false, without a
    // report.
    object = ObjectCode(self, other, object);
    for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
        const CInstance& inst = State.Room.TheInstances.Get(i);
        if (inst.ObjectNumber == object && inst.ContainsPoint(x, y)) return true;
    }
    return false;
}

bool IsFree(CInstance& self, double x, double y) {
    return AtPosition(self, x, y, [&] {
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            const CInstance& inst = State.Room.TheInstances.Get(i);
            // Only solid instances block; overlapping one that is not solid still counts as free.
            if (inst.Solid && self.Overlaps(inst)) return false;
        }
        return true;
    });
}

bool IsEmpty(CInstance& self, double x, double y) {
    return AtPosition(self, x, y, [&] { return !MeetsAny(self); });
}

bool IsMeeting(CInstance& self, CInstance& other, int32_t object, double x, double y) {
    object = ObjectCode(self, other, object);
    return AtPosition(self, x, y, [&] {
        for (int32_t i = 1; i <= State.Room.TheInstances.Count; ++i) {
            const CInstance& inst = State.Room.TheInstances.Get(i);
            if (inst.ObjectNumber == object && self.Overlaps(inst)) return true;
        }
        return false;
    });
}

// Only records the request; RoomChange later passes NextRoom to RoomStart. With 5 rooms, 6 or -2
// is reported and becomes -1, the same value EndGame sets.
void GotoRoom(int32_t n) {
    State.Room.NextRoom = n;
    if (n < -1 || n > State.Loaded.TheRooms.Count()) {
        ReportError("Unexisting room number: " + std::to_string(n), true);
        State.Room.NextRoom = -1;
    }
}

void EndGame() {
    State.Room.NextRoom = -1;
}

// The caption is not touched here: DrawRoom updates it when the score differs from the one last
// shown.
void SetScore(int32_t n) {
    State.Play.Score = n;
}

void SleepFor(int32_t ms) {
    if (ms > 0) Services.Clock->Sleep(ms);
}

void PlayGameSound(int32_t n) {
    if (!State.Loaded.TheSounds.Play(n))
        ReportError("Trying to play non-existing sound: " + std::to_string(n), false);
}

void ShowGameMessage(const std::string& text) {
    Services.Dialogs->Message(ExpandLineBreaks(text), "Kessary");
}

bool ShowQuestion(const std::string& text) {
    return Services.Dialogs->Question(ExpandLineBreaks(text));
}

int32_t GetInteger(const std::string& prompt, int32_t defaultValue) {
    std::string text = std::to_string(defaultValue);
    if (!Services.Dialogs->Input("", ExpandLineBreaks(prompt), text)) return defaultValue;
    int32_t value = defaultValue;
    // An answer that is not a whole number, such as "12a", gives the default, just as a refused
    // dialog does.
    return TextToInteger(text, value) ? value : defaultValue;
}

std::string GetString(const std::string& prompt, const std::string& defaultValue) {
    std::string text = defaultValue;
    // Returns defaultValue, not text, so nothing the dialog may have written to text gets through.
    if (!Services.Dialogs->Input("", ExpandLineBreaks(prompt), text)) return defaultValue;
    return text;
}

bool CheckKey(int32_t key) {
    return Services.Host->IsKeyHeld(key);
}

void SetCursorVisible(bool visible) {
    Services.Host->SetCursorVisible(visible);
}

// Scales a unit draw and cuts off the fraction: for n = 6, 0.5 gives 3, and a draw of 1 gives 6,
// which is capped to 5.
int32_t RandomBelow(int32_t n) {
    // generate_canonical may round up to 1 in some libraries; keep r below n regardless.
    return std::min(n - 1, static_cast<int32_t>(RandomUnit() * n));
}

// Writes value only on success, so a caller's default survives a failed parse.
bool TextToInteger(const std::string& text, int32_t& value) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and would count
    // as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) < 33; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // A text of blanks only, or an empty one, ends here, before first is dereferenced.
    if (first >= last) return false;
    const char* begin = &*first;
    const char* end = begin + (last - first);
    // from_chars accepts a minus but no plus, so the plus is skipped by hand. A digit must follow,
    // or "+-5" would pass as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin < '0' || *begin > '9') return false;
    }
    int32_t result = 0;
    auto [ptr, ec] = std::from_chars(begin, end, result);
    // ec catches numbers outside int32_t, such as 2147483648; ptr short of end means trailing
    // characters, as in "12a".
    if (ec != std::errc() || ptr != end) return false;
    value = result;
    return true;
}
