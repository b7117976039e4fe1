// A game controller as keys, for games that read the keyboard: which key each control gives
// (a plain value, read from `name = value` settings), and the key-down and key-up events that
// follow from the controller's state. Back and Start held together are the player's chord:
// with it, A, B, X and Y give player actions instead of keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/InputEvent.h"
#include "platform/PadState.h"

// Whether the pad gives keys: Auto gives them for a game that does not read the joystick.
enum class PadKeysMode { Auto, On, Off };

struct PadBindings {
    PadKeysMode Mode = PadKeysMode::Auto;
    // The virtual-key code of each control, 0 for none: arrows for the directions, A Space,
    // B and Start Enter, Back F1.
    int32_t Key[PadControlCount] = {38, 40, 37, 39, 32, 13, 0, 0, 112, 13};
    int32_t KeyOf(PadControl c) const { return Key[static_cast<int>(c)]; }
    // Whether a game, reading the joystick or not, gets keys from the pad.
    bool GivesKeys(bool gameReadsJoystick) const {
        return Mode == PadKeysMode::On || (Mode == PadKeysMode::Auto && !gameReadsJoystick);
    }
};

// The settings' names: pad-keys (auto, on, off) and pad-up ... pad-start.
const char* PadControlName(PadControl c);
// Applies one setting. Names not starting with "pad-" belong to other settings and are left
// alone (true); a pad- name or a value this does not know gives false and a reason in problem.
bool ApplyPadSetting(PadBindings& bindings, const std::string& name, const std::string& value,
                     std::string& problem);
// What each control gives, for the player to read: "  up: Up, down: Down, ..., x: nothing",
// after a line saying when the pad gives keys at all.
std::string PadBindingsText(const PadBindings& bindings);
// Applies `name = value` lines (blank lines and ones starting with # or ; skipped); gives a
// line's number and reason for each line that could not be applied.
std::vector<std::string> ParsePadBindings(const std::string& text, PadBindings& bindings);

// What the player's chord asks for.
enum class SessionAction { Pause, SaveState, LoadState, Rewind };
// The action of a face button pressed while Back and Start are held: A pause, X save state,
// Y load state, B rewind.
bool ChordAction(PadControl c, SessionAction& action);

struct PadOutput {
    std::vector<InputEvent> Keys;  // key-down and key-up events, in order
    std::vector<SessionAction> Actions;
};

class PadKeys {
public:
    // keys false: the pad gives no keys, only the chord's actions.
    PadKeys(const PadBindings& bindings, bool keys) : bindings_(bindings), keys_(keys) {}
    // The change from the previous state to now, at now_ms on a steady clock. A held control
    // repeats its key as a held keyboard key does; Back and Start give their keys as a press
    // and release when let go, unless they made the chord meanwhile. A controller gone
    // releases every key it held.
    PadOutput Change(const PadState& now, uint32_t now_ms);

private:
    void Press(PadControl c, uint32_t held, PadOutput& out, uint32_t now_ms);
    void Release(PadControl c, PadOutput& out);
    void KeyDown(int32_t key, PadOutput& out);
    void KeyUp(int32_t key, PadOutput& out);

    PadBindings bindings_;
    bool keys_;
    uint32_t lastHeld_ = 0;
    uint32_t down_ = 0;           // controls whose key is down
    int32_t keyHolds_[256] = {};  // how many controls hold each key down
    bool chordMade_ = false;      // Back and Start were held together since both were up
    int32_t repeatKey_ = 0;       // the last key pressed, repeated while held
    uint32_t repeatAt_ = 0;
};
