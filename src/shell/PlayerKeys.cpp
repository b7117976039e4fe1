// The player's keys and what each does in the window.
#include "shell/PlayerKeys.h"

#include <algorithm>

#include "shell/MainWindow.h"

// Builds the table once, on the first call, and answers key lookups and the help text from it. A
// lookup first turns the key into an action and seeks the row with that action, then tries the
// rows' own key ranges. The rows live until the program ends, so callers may keep the pointers a
// lookup gives, as PlayerKeysDown does while a key is held. Rows found by action carry 0 for both
// keys.
const std::vector<PlayerKey>& PlayerKeys() {
    using W = TMainForm;
    // clang-format off
    static const std::vector<PlayerKey> rows = {
        {Qt::Key_F1, Qt::Key_F1, false, "F1", "the game's information (Escape closes it)",
         nullptr, nullptr},
        {Qt::Key_Return, Qt::Key_Enter, true, "Alt+Enter", "full screen and back",
         [](W& w, int) { w.ToggleFullScreen(); }, nullptr},
        {Qt::Key_P, Qt::Key_P, true, "Alt+P", "pause and go on",
         [](W& w, int) { w.TogglePause(); }, nullptr},
        {Qt::Key_S, Qt::Key_S, true, "Alt+S", "save the play's state in the slot",
         [](W& w, int) { w.Controls().SaveState(); }, nullptr},
        {Qt::Key_L, Qt::Key_L, true, "Alt+L", "load the slot's state",
         [](W& w, int) { w.Controls().LoadState(); }, nullptr},
        {Qt::Key_1, Qt::Key_9, true, "Alt+1 ... Alt+9", "choose the slot",
         [](W& w, int key) { w.Session().ChooseSlot(key - Qt::Key_0); }, nullptr},
        {Qt::Key_Backspace, Qt::Key_Backspace, true, "Alt+Backspace",
         "held: step the play back", [](W& w, int) { w.Controls().StartRewind(); },
         [](W& w) { w.Controls().StopRewind(); }},
        {Qt::Key_F, Qt::Key_F, true, "Alt+F", "fast-forward on and off",
         [](W& w, int) { w.Controls().ToggleFastForward(); }, nullptr},
        {0, 0, true, "Alt+C", "save a screenshot under Pictures/Kessary/", nullptr, nullptr,
         PlayerAction::Screenshot},
        {0, 0, true, "Alt+M", "sound off and on", nullptr, nullptr, PlayerAction::Mute},
        {0, 0, true, "Alt+Plus", "volume up by 10 %", nullptr, nullptr, PlayerAction::VolumeUp,
         true},
        {0, 0, true, "Alt+Minus", "volume down by 10 %", nullptr, nullptr,
         PlayerAction::VolumeDown, true},
    };
    // clang-format on
    return rows;
}

const PlayerKey* FindPlayerKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    // Ctrl+Alt chords belong to the desktop or the game.
    if (modifiers.testFlag(Qt::ControlModifier)) return nullptr;
    // An action without a row falls through to the ranges below.
    if (const PlayerAction action = ActionOfKey(qtKey, modifiers); action != PlayerAction::None)
        for (const PlayerKey& row : PlayerKeys())
            if (row.Action == action) return &row;
    // Without the Action test, key 0 with Alt would match the screenshot row. Alt must agree both
    // ways, so Alt+F1 finds no row, while Shift is not looked at. Return and Enter work as a range
    // because their Qt codes are neighbours.
    for (const PlayerKey& row : PlayerKeys())
        if (row.Action == PlayerAction::None && qtKey >= row.FirstKey && qtKey <= row.LastKey && row.Alt == alt) return &row;
    return nullptr;
}

std::string PlayerKeysText() {
    size_t column = 0;
    for (const PlayerKey& row : PlayerKeys())
        column = std::max(column, std::string(row.Keys).size());
    std::string text;
    for (const PlayerKey& row : PlayerKeys()) {
        std::string keys = row.Keys;
        // Pads and never cuts, as column is the longest name: "Alt+1 ... Alt+9" has 15 characters,
        // so "F1" gets 13 spaces.
        keys.resize(column, ' ');
        text += "  " + keys + "  " + row.Does + "\n";
    }
    return text;
}
