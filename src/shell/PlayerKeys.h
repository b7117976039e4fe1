// The player's own keys: one table, which the window acts on and --help, the chooser, the
// README and the manual page list. Their presses, repeats and releases never reach the game.
#pragma once

#include <Qt>
#include <string>
#include <vector>

#include "shell/PlayerActions.h"

class TMainForm;

struct PlayerKey {
    int FirstKey;  // Qt keys FirstKey to LastKey, with Alt when Alt is set
    int LastKey;
    bool Alt;
    const char* Keys;  // as the player reads them, "Alt+P"
    const char* Does;
    // On the press (not its repeats), with the Qt key; on the release, if any. A row without
    // a press is handled by the input component (F1) and listed here only.
    void (*Press)(TMainForm& window, int qtKey);
    void (*Release)(TMainForm& window);
    // Instead of the keys above, the Qt keys ActionOfKey gives this action for (Alt+Plus is
    // also Alt+= and the keypad's); done on the press, and on its repeats when Repeats.
    PlayerAction Action = PlayerAction::None;
    bool Repeats = false;
};

const std::vector<PlayerKey>& PlayerKeys();
// The player's key that a press of qtKey with modifiers is, or nullptr (a key of the game).
const PlayerKey* FindPlayerKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The table as lines "  KEYS  DOES", the keys in a column of their own.
std::string PlayerKeysText();
