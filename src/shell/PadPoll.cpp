// The game controller's polling.
#include "shell/PadPoll.h"

#include <cstdint>
#include <utility>

namespace {

// How often the game controller is read: well within a step, so no press is lost.
constexpr int kPadPoll_ms = 10;
// With no game controller there is only one to look for, plugged in: a few times a second
// finds it, and an idle window wakes up less.
constexpr int kNoPadPoll_ms = 250;

}  // namespace

PadPoll::PadPoll(std::function<PadState()> read, const PadBindings& bindings, bool keys,
                 std::function<void(const InputEvent&)> key,
                 std::function<void(SessionAction)> action, std::function<void()> rewindUp)
    : read_(std::move(read)),
      keys_(bindings, keys),
      key_(std::move(key)),
      action_(std::move(action)),
      rewindUp_(std::move(rewindUp)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
    timer_.start(kPadPoll_ms);
}

void PadPoll::Poll() {
    const PadState state = read_();
    const int interval = state.Connected ? kPadPoll_ms : kNoPadPoll_ms;
    if (timer_.interval() != interval) timer_.setInterval(interval);
    const PadOutput out = keys_.Change(state, static_cast<uint32_t>(clock_.elapsed()));
    for (const InputEvent& e : out.Keys) key_(e);
    // The chord's rewind lasts while its button is held, as Alt+Backspace's does.
    if (rewinding_ && !state.IsHeld(PadControl::B)) {
        rewinding_ = false;
        rewindUp_();
    }
    for (SessionAction a : out.Actions) {
        if (a == SessionAction::Rewind) rewinding_ = true;
        action_(a);
    }
}
