// The request that running game code give up.
#include "platform/StopFlag.h"

#include <chrono>

namespace {

constexpr int kChecksPerPoll = 4096;
constexpr auto kPollInterval = std::chrono::milliseconds(40);

std::function<void()> poll;
std::chrono::steady_clock::time_point lastPoll;

}  // namespace

namespace stop_flag {

// Lock-free, so that a signal handler may set it.
static_assert(std::atomic<bool>::is_always_lock_free);
Flag flag;

void Poll() {
    flag.ChecksBeforePoll = kChecksPerPoll;
    if (!poll) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll < kPollInterval) return;
    lastPoll = now;
    poll();
}

}  // namespace stop_flag

void RaiseStop() {
    stop_flag::flag.Raised.store(true, std::memory_order_relaxed);
}

void ClearStop() {
    stop_flag::flag.Raised.store(false, std::memory_order_relaxed);
}

void SetStopPoll(std::function<void()> newPoll) {
    poll = std::move(newPoll);
    lastPoll = std::chrono::steady_clock::now();
}
