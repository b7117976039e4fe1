// The game controller, read every few milliseconds: its keys and its chord's player actions.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "input/PadKeys.h"

class PadPoll {
public:
    // Reading starts at once; each key event goes to key, each chord action to action, and
    // rewindUp when the button that started a rewind is let go.
    PadPoll(std::function<PadState()> read, const PadBindings& bindings, bool keys,
            std::function<void(const InputEvent&)> key, std::function<void(SessionAction)> action,
            std::function<void()> rewindUp);

private:
    void Poll();

    std::function<PadState()> read_;
    PadKeys keys_;
    std::function<void(const InputEvent&)> key_;
    std::function<void(SessionAction)> action_;
    std::function<void()> rewindUp_;
    bool rewinding_ = false;
    QTimer timer_;
    QElapsedTimer clock_;
};
