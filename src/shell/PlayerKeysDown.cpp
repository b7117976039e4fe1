// The player's keys held down, and what their presses and releases do.
#include "shell/PlayerKeysDown.h"

#include "shell/MainWindow.h"
#include "shell/PlayerKeys.h"

bool PlayerKeysDown::Press(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    // Their repeats and release are the player's too (Alt itself is the game's, as it always
    // was).
    if (auto down = down_.find(qtKey); down != down_.end()) {
        if (down->second->Repeats) Do(*down->second, qtKey);
        return true;
    }
    const PlayerKey* key = FindPlayerKey(qtKey, modifiers);
    if (!key || (!key->Press && key->Action == PlayerAction::None)) return false;
    down_[qtKey] = key;
    if (!autoRepeat || key->Repeats) Do(*key, qtKey);
    return true;
}

bool PlayerKeysDown::Release(int qtKey, bool autoRepeat) {
    const auto down = down_.find(qtKey);
    if (down == down_.end()) return false;
    if (autoRepeat) return true;
    const PlayerKey* key = down->second;
    down_.erase(down);
    if (key->Release) key->Release(window_);
    return true;
}

void PlayerKeysDown::ReleaseAll() {
    for (const auto& [qtKey, key] : down_)
        if (key->Release) key->Release(window_);
    down_.clear();
}

void PlayerKeysDown::Do(const PlayerKey& key, int qtKey) {
    if (key.Press)
        key.Press(window_, qtKey);
    else
        window_.Do(key.Action);
}
