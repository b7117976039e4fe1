// --check: what a loaded game holds and what is wrong with it.
#include "runtime/GameCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/Files.h"
#include "runtime/ActionKinds.h"
#include "runtime/GameCommands.h"
#include "script/Interpreter.h"
#include "state/GameLoader.h"
#include "state/GameState.h"

namespace {

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The game's own name for a file path inside the game folder.
std::string InGame(const std::string& path) {
    const std::string folder = State.Loaded.Folder() + "/";
    // The slash keeps a sibling folder from matching: with the folder "/g/demo", "/g/demo/a.bmp"
    // becomes "a.bmp" while "/g/demo2/a.bmp" stays whole.
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Get is called without a Valid test, so n must be an existing object number.
std::string ObjectName(int32_t n) {
    return "object " + std::to_string(n) + " " + Quoted(State.Loaded.TheObjects.Get(n).Name);
}

std::string RoomName(int32_t n) {
    return "room " + std::to_string(n) + " " + Quoted(State.Loaded.TheRooms.Get(n).Name);
}

std::string EventName(size_t slot) {
    static const char* const named[] = {"create", "destroy", "alarm", "step", "collision",
                                        "mouse",  "",        "",      "",     "draw"};
    // Slots 6 to 8 have empty names and fall through to the tests below, ending as a bare "event
    // 6" if no base covers them.
    if (slot < std::size(named) && named[slot][0] != '\0')
        return std::string(named[slot]) + " event";
    // Tested before the key base, so a slot that reaches both bases is reported as an object
    // collision.
    if (slot >= evObjectCollisionBase)
        return "collision with object " + std::to_string(slot - evObjectCollisionBase) + " event";
    if (slot >= evKeyBase) return "key " + std::to_string(slot - evKeyBase) + " event";
    return "event " + std::to_string(slot);
}

// The sprite's file as the loader looked for it.
const std::string& SpriteFile(int32_t n) {
    return State.Loaded.TheObjects.Get(n).SpriteFile;
}

std::string ObjectLine(int32_t n) {
    CObject& object = State.Loaded.TheObjects.Get(n);
    std::string line = ObjectName(n) + ": ";
    const CImage& image = *object.Image;
    // An image without subimages has two explanations, told apart by the disk: the file is there
    // but gave no picture, or there is no file.
    if (image.Count() > 0)
        line += "sprite " + std::to_string(image.Width) + "x" + std::to_string(image.Height) +
                ", " + std::to_string(image.Count()) + " subimages";
    else if (FileExists(SpriteFile(n)))
        line += "sprite " + FileName(SpriteFile(n)) + " not shown";
    else
        line += "sprite " + FileName(SpriteFile(n)) + " missing";
    line += ", box " + std::to_string(object.BoxLeft) + ".." + std::to_string(object.BoxRight) +
            " x " + std::to_string(object.BoxTop) + ".." + std::to_string(object.BoxBottom);
    line += object.Solid ? ", solid" : ", not solid";
    line += object.Active ? ", active" : ", inactive";
    std::string slots;
    // Appended piece by piece: " " + std::to_string(s) makes GCC 12 warn (-Wrestrict)
    // about the insert it inlines, a false positive.
    for (size_t s = 0; s < object.Events.size(); ++s)
        if (object.Events[s]->Count() > 0) slots.append(" ").append(std::to_string(s));
    // Every slot number brings its own leading space, so slots 0 and 3 read ", actions in slots 0
    // 3".
    line += slots.empty() ? ", no actions" : ", actions in slots" + slots;
    return line;
}

std::string RoomLine(int32_t n) {
    const CRoom& room = State.Loaded.TheRooms.Get(n);
    std::string line = RoomName(n) + ": " + std::to_string(room.Width) + "x" +
                       std::to_string(room.Height) + " cells of " + std::to_string(room.CellSize) +
                       " pixels, speed " + std::to_string(room.Speed);
    if (room.BackKind == 1) {
        static const char* const modes[] = {"tiled", "stretched", "scrolling"};
        // A mode outside 0 to 2 would index past the table, so it is printed as a number, such as
        // "mode 5".
        const bool known = room.BackMode >= 0 && room.BackMode <= 2;
        line += ", background " + InGame(room.BackFile) + " " +
                (known ? modes[room.BackMode] : "mode " + std::to_string(room.BackMode));
    } else {
        // The longest result is "0x", eight hex digits and the closing zero, 11 characters, so 16
        // are enough. A colour of 255 prints as 0x0000FF.
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%06X", static_cast<unsigned>(room.BackColor));
        line += std::string(", colour ") + colour;
    }
    return line + ", " + std::to_string(room.InstanceCount) + " placements";
}

std::string SoundLine(int32_t n) {
    const CSound& sound = State.Loaded.TheSounds.Get(n);
    return "sound " + std::to_string(n) + " " + Quoted(sound.Name) + ": " + InGame(sound.FileName) +
           (sound.Exists ? ", exists" : ", missing");
}

// The first room that places object n, or 0.
int32_t RoomPlacing(int32_t n) {
    // Rooms are numbered from 1, which leaves 0 free to mean that no room places the object.
    for (int32_t r = 1; r <= State.Loaded.TheRooms.Count(); ++r) {
        const std::vector<int32_t>& placed = State.Loaded.TheRooms.Get(r).ObjectNumber;
        if (std::find(placed.begin(), placed.end(), n) != placed.end()) return r;
    }
    return 0;
}

// Gathers findings from three passes over the loaded game: Files, Placements and Actions. Each
// appends to Problems, or to Notes for a missing sprite, in the order it meets them, so the order
// of the calls is the order of the report. The passes do not depend on one another's results, but
// running one twice would list its findings twice.
class Checker {
public:
    // Starts as a copy of what the loader recorded, so those problems come first and count in the
    // verdict along with the ones found here.
    std::vector<std::string> Problems = State.Loaded.Problems;
    // What may be a mistake but need not be; they do not count in the verdict.
    std::vector<std::string> Notes;

    void Files() {
        for (int32_t n = 1; n <= State.Loaded.TheObjects.Count(); ++n)
            if (!FileExists(SpriteFile(n))) MissingSprite(n);
        for (int32_t r = 1; r <= State.Loaded.TheRooms.Count(); ++r) {
            const CRoom& room = State.Loaded.TheRooms.Get(r);
            // A missing background leaves the room its colour (the loader turns it off).
            if (!room.BackFile.empty() && !FileExists(room.BackFile))
                Add(RoomName(r) + ": background " + InGame(room.BackFile) + " is missing");
            // The loader refuses only room 1 for this: a play ends when it enters another.
            const std::string size = RoomSizeProblem(r);
            // RoomSizeProblem answers with an empty string when there is nothing to report;
            // otherwise its text is added as it stands.
            if (!size.empty()) Add(size);
        }
        // Sounds are judged by the Exists flag stored with them, whereas sprites and backgrounds
        // are looked up on disk again here.
        for (int32_t n = 1; n <= State.Loaded.TheSounds.Count(); ++n) {
            const CSound& sound = State.Loaded.TheSounds.Get(n);
            if (!sound.Exists)
                Add("sound " + std::to_string(n) + " " + Quoted(sound.Name) + ": " +
                    InGame(sound.FileName) + " is missing");
        }
    }

    void Placements() {
        const int32_t objects = State.Loaded.TheObjects.Count();
        for (int32_t r = 1; r <= State.Loaded.TheRooms.Count(); ++r) {
            const CRoom& room = State.Loaded.TheRooms.Get(r);
            for (int32_t i = 0; i < room.InstanceCount; ++i) {
                // A valid object number needs no report. The placement arrays count from 0 and the
                // message from 1, so index 0 is reported as placement 1.
                if (State.Loaded.TheObjects.Valid(room.ObjectNumber[i])) continue;
                Add(RoomName(r) + ", placement " + std::to_string(i + 1) + " at cell (" +
                    std::to_string(room.CellX[i]) + ", " + std::to_string(room.CellY[i]) +
                    ") names object " + std::to_string(room.ObjectNumber[i]) +
                    ", but the game has " + std::to_string(objects) + " objects");
            }
        }
    }

    void Actions() {
        for (int32_t n = 1; n <= State.Loaded.TheObjects.Count(); ++n) {
            CObject& object = State.Loaded.TheObjects.Get(n);
            for (size_t slot = 0; slot < object.Events.size(); ++slot) {
                CActionList& list = *object.Events[slot];
                for (int32_t a = 1; a <= list.Count(); ++a) {
                    // This prefix opens every message about the action, so a finding names its
                    // object, event and action number without the later checks having to know
                    // them.
                    const std::string where = ObjectName(n) + ", " + EventName(slot) + ", action " +
                                              std::to_string(a) + ": ";
                    // Slots count from 0 but actions from 1, so a == 1 is the first action in the
                    // draw event.
                    Action(where, list.Get(a), slot == evDraw && a == 1);
                }
            }
        }
    }

private:
    void Add(const std::string& problem) { Problems.push_back(problem); }

    // Objects without a sprite are common (controllers that draw or only count); one that is
    // placed in a room and draws nothing stands there unseen.
    void MissingSprite(int32_t n) {
        CObject& object = State.Loaded.TheObjects.Get(n);
        const int32_t room = RoomPlacing(n);
        // An object that no room places gets no note, though one might still be created during
        // play. One with draw actions can show itself without a sprite.
        if (room == 0 || object.DrawEvent().Count() > 0) return;
        Notes.push_back(ObjectName(n) + ": placed in " + RoomName(room) + " but has no sprite (" +
                        FileName(SpriteFile(n)) + " is missing) and no draw event, so it is never "
                        "seen");
    }

    void Script(const std::string& where, const CTokenList& tokens, const std::string& source,
                bool code) {
        // An empty result means that the script is sound. The code flag is true for a body of code
        // and false for a single expression.
        const std::string error = FindScriptError(tokens, source, code);
        if (!error.empty()) Add(where + error);
    }

    // The first action of a draw event runs as code, whatever its kind.
    void Action(const std::string& where, const CAction& action, bool drawCode) {
        // This comes before the test of the kind, so a draw event's first action is never reported
        // for having an unknown one.
        if (drawCode) {
            Script(where, action.Arg1Tokens, action.Arg1, true);
            return;
        }
        // Unknown kinds return here, so DescribeAction below is asked about known ones alone.
        if (!IsKnownAction(action.Kind)) {
            Add(where + "there is no action of kind " + std::to_string(action.Kind));
            return;
        }
        switch (DescribeAction(action.Kind).Arguments) {
            case ActionArguments::Code:
                Script(where, action.Arg1Tokens, action.Arg1, true);
                break;
            case ActionArguments::Position:
                // Both coordinates are checked separately, so one action can add two problems.
                Script(where, action.Arg1Tokens, action.Arg1, false);
                Script(where, action.Arg2Tokens, action.Arg2, false);
                break;
            case ActionArguments::Expression:
                Script(where, action.Arg1Tokens, action.Arg1, false);
                break;
            // Plain text is not a script, so there is nothing to parse. The sound number, which
            // needs a check of its own, is handled after the switch.
            case ActionArguments::Text:
                break;
        }
        if (action.Kind == static_cast<int32_t>(ActionKind::PlaySound)) Sound(where, action.Arg1);
    }

    // Sound 0 stops every sound; any other number must name one.
    void Sound(const std::string& where, const std::string& number) {
        int32_t n = 0;
        // With 3 sounds, numbers 0 to 3 pass, while -1 and 4 are reported. Text that TextToInteger
        // rejects gets its own message, as n then holds no usable number.
        const int32_t sounds = State.Loaded.TheSounds.Count();
        if (!TextToInteger(number, n))
            Add(where + "the sound to play, \"" + number + "\", is no number");
        else if (n < 0 || n > sounds)
            Add(where + "there is no sound " + std::to_string(n) + " (the game has " +
                std::to_string(sounds) + ")");
    }
};

}  // namespace

// Builds the whole report from State.Loaded, so a game must be loaded first. One line for each
// object, room and sound comes first, then the problems, the notes and the verdict.
GameCheck CheckLoadedGame() {
    GameCheck check;
    for (int32_t n = 1; n <= State.Loaded.TheObjects.Count(); ++n)
        check.Report += ObjectLine(n) + "\n";
    for (int32_t n = 1; n <= State.Loaded.TheRooms.Count(); ++n) check.Report += RoomLine(n) + "\n";
    for (int32_t n = 1; n <= State.Loaded.TheSounds.Count(); ++n)
        check.Report += SoundLine(n) + "\n";
    Checker checker;
    checker.Files();
    checker.Placements();
    checker.Actions();
    for (const std::string& problem : checker.Problems)
        check.Report += "problem: " + problem + "\n";
    for (const std::string& note : checker.Notes) check.Report += "note: " + note + "\n";
    // Notes are left out of this count, so a game with two notes and no problems still gets the
    // verdict "no problem".
    check.Problems = static_cast<int>(checker.Problems.size());
    check.Report += check.Problems == 0
                        ? "verdict: the game loads with no problem\n"
                        : "verdict: the game loads with " + std::to_string(check.Problems) +
                              (check.Problems == 1 ? " problem\n" : " problems\n");
    return check;
}
