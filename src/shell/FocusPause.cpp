// Pausing while the player is in another program.
#include "shell/FocusPause.h"

void FocusPause::Active(bool active) {
    if (!active) {
        if (!enabled_ || paused_()) return;
        toggle_();
        pausedByUs_ = paused_();
        return;
    }
    // A play the player resumed meanwhile stays as it is.
    if (pausedByUs_ && paused_()) toggle_();
    pausedByUs_ = false;
}
