// The game controller's polling.
#include "shell/PadPoll.h"

#include <cstdint>
#include <utility>

namespace {

// How often the game controller is read: well within a step, so no press is lost.
constexpr int kPadPoll_ms = 10;

}  // namespace

PadPoll::PadPoll(std::function<PadState()> read, const PadBindings& bindings, bool keys,
                 std::function<void(const InputEvent&)> key,
                 std::function<void(SessionAction)> action)
    : read_(std::move(read)),
      keys_(bindings, keys),
      key_(std::move(key)),
      action_(std::move(action)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Poll(); });
    timer_.start(kPadPoll_ms);
}

void PadPoll::Poll() {
    const PadOutput out = keys_.Change(read_(), static_cast<uint32_t>(clock_.elapsed()));
    for (const InputEvent& e : out.Keys) key_(e);
    for (SessionAction a : out.Actions) action_(a);
}
