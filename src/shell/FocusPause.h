// Pausing while the player is in another program (the setting pause-when-unfocused): the
// play pauses when the application loses the focus and goes on when it comes back, unless the
// player had paused it already or resumed it meanwhile.
#pragma once

#include <functional>
#include <utility>

class FocusPause {
public:
    // paused tells whether the play is paused now; toggle pauses or resumes it.
    FocusPause(std::function<bool()> paused, std::function<void()> toggle)
        : paused_(std::move(paused)), toggle_(std::move(toggle)) {}
    void SetEnabled(bool on) { enabled_ = on; }
    // The application became active (true) or inactive (false).
    void Active(bool active);

private:
    std::function<bool()> paused_;
    std::function<void()> toggle_;
    bool enabled_ = false;
    bool pausedByUs_ = false;
};
