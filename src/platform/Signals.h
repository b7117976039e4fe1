// SIGINT, SIGTERM and SIGHUP as a request to stop the game, delivered on the GUI thread.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// While it lives, the first of these signals calls onStop(signal) on the thread that made
// the object, from that thread's Qt event loop (nested dialog loops included); any further one
// ends the process at once with status 128 + signal, so that a stuck clean-up can always be
// cut short. One at a time per process: the handlers are process-wide.
class SignalStop {
public:
    explicit SignalStop(std::function<void(int signal)> onStop);
    ~SignalStop();  // restores the handlers that were there before
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;
    // False when the handlers could not be installed (no pipe to be had).
    bool Active() const { return notifier_ != nullptr; }

private:
    void Drain();
    std::function<void(int)> onStop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
