// The session's keys in the window, and the rewind's pace.
#include "shell/SessionControls.h"

#include <algorithm>
#include <utility>

#include "runtime/RunThread.h"
#include "state/GameState.h"

SessionControls::SessionControls(GameInput& input, PlaySession& session, Overlay& overlay,
                                 std::function<void()> repaint)
    : input_(input), session_(session), overlay_(overlay), repaint_(std::move(repaint)) {
    QObject::connect(&rewindTimer_, &QTimer::timeout, &rewindTimer_, [this] { RewindTick(); });
    rewindRelease_.setSingleShot(true);
    rewindRelease_.setInterval(80);
    QObject::connect(&rewindRelease_, &QTimer::timeout, &rewindRelease_, [this] { EndRewind(); });
}

void SessionControls::SaveState() {
    input_.Act({.What = InputEvent::Kind::SaveState, .Code = session_.Slot()});
}

void SessionControls::LoadState() {
    input_.Act({.What = InputEvent::Kind::LoadState, .Code = session_.Slot()});
}

void SessionControls::StartRewind() {
    // A release the press follows at once was the key repeating, which X11 sends as a
    // release and a press that Qt does not always tell from real ones.
    rewindRelease_.stop();
    if (!State.Play.Running || !TheRunThread || rewinding_) return;
    rewinding_ = true;
    if (!State.Play.Paused) TheRunThread->Suspend();
    // Twice as fast as the room is played, so that holding the keys is never a chore.
    const int speed = std::max(State.Room.GameSpeed, 1);
    rewindTimer_.start(std::max(1, 500 / speed));
    repaint_();
}

void SessionControls::RewindTick() {
    // A step handed off before the keys went down must be over first: the ring's newest
    // moment is then the play's.
    if (!State.Play.Paused && !TheRunThread->Parked()) return;
    if (!session_.PreviewBack()) rewindTimer_.stop();
}

void SessionControls::StopRewind() {
    if (rewinding_) rewindRelease_.start();
}

void SessionControls::EndRewind() {
    if (!rewinding_) return;
    rewinding_ = false;
    rewindTimer_.stop();
    // The play goes on from the moment shown, through the input component so that a record
    // holds it as a rewind of that many steps. It is taken at once: steps back shown means
    // the run thread waits, and keys held again before its next step start from there.
    if (const int back = session_.PreviewDone(); back > 0)
        input_.Act({.What = InputEvent::Kind::Rewind, .Code = back}, true);
    if (!State.Play.Paused && TheRunThread) TheRunThread->Resume();
    repaint_();
}

void SessionControls::ToggleFastForward() {
    fastForward_ = !fastForward_;
    if (TheRunThread) TheRunThread->SetFastForward(fastForward_);
    // On, the overlay says so for as long as it lasts.
    overlay_.Show(fastForward_ ? "" : "Normal speed");
}

PlayModes SessionControls::Modes() const {
    PlayModes modes;
    modes.Paused = State.Play.Paused;
    if (rewinding_) modes.RewoundSteps = session_.Previewing();
    modes.FastForward = fastForward_;
    return modes;
}
