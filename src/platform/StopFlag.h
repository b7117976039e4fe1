// The request that running game code give up: a stop (a signal, the window closed, a runaway
// game) raises it, and loops and long built-ins check it at each pass.
#pragma once

#include <atomic>
#include <functional>

namespace stop_flag {
struct Flag {
    std::atomic<bool> Raised{false};
    int ChecksBeforePoll = 0;  // on the thread that runs the game
};
extern Flag flag;
void Poll();
}  // namespace stop_flag

// Asks running code to give up. Safe in a signal handler and from any thread.
void RaiseStop();
// A new play starts with no request.
void ClearStop();

// The cheap check, one a loop pass: true once a stop was asked for. Every few thousand checks
// it also runs the poll set below, so that a window can see its close button while code runs.
inline bool StopRequested() {
    if (--stop_flag::flag.ChecksBeforePoll <= 0) stop_flag::Poll();
    return stop_flag::flag.Raised.load(std::memory_order_relaxed);
}

// What code that runs long calls now and then, at most every few tens of milliseconds (the
// window's pending events, say); nothing when empty. On the thread that runs the game.
void SetStopPoll(std::function<void()> poll);
