// The player's keys held down in the window: their press, repeats and release are the
// player's and never reach the game.
#pragma once

#include <Qt>
#include <map>

class TMainForm;
struct PlayerKey;

class PlayerKeysDown {
public:
    explicit PlayerKeysDown(TMainForm& window) : window_(window) {}
    // True when the press of qtKey is a player's key, or repeats one held: done here.
    bool Press(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // True when the release of qtKey is a player's key's.
    bool Release(int qtKey, bool autoRepeat);
    // Releases never come to a window without the focus: every key held is let go.
    void ReleaseAll();

private:
    void Do(const PlayerKey& key, int qtKey);

    TMainForm& window_;
    std::map<int, const PlayerKey*> down_;  // by Qt key
};
