// The session's keys in the window: save and load a state, rewind while held, fast-forward.
#pragma once

#include <QTimer>
#include <functional>

#include "input/GameInput.h"
#include "session/PlaySession.h"
#include "shell/Overlay.h"

class SessionControls {
public:
    // repaint shows a change of the modes; overlay says what the keys did.
    SessionControls(GameInput& input, PlaySession& session, Overlay& overlay,
                    std::function<void()> repaint);

    void SaveState();
    void LoadState();
    // The rewind keys went down and up.
    void StartRewind();
    void StopRewind();
    void ToggleFastForward();
    bool Rewinding() const { return rewinding_; }
    PlayModes Modes() const;

private:
    void RewindTick();
    void EndRewind();

    GameInput& input_;
    PlaySession& session_;
    Overlay& overlay_;
    std::function<void()> repaint_;
    QTimer rewindTimer_;
    QTimer rewindRelease_;  // a release of the rewind keys, unless a press follows at once
    bool rewinding_ = false;
    bool fastForward_ = false;
};
