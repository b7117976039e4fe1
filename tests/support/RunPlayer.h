// Runs the built player as a separate process, headless, and collects what it did.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct PlayerRun {
    int ExitCode = -1;  // -1 when it did not exit normally
    bool TimedOut = false;
    std::string Out;
    std::string Err;
};

// Long enough for any run on a loaded machine: it only stops a player that hangs.
constexpr int kPlayerTimeout_ms = 180000;

// Runs exe (the built player by default) with args, QT_QPA_PLATFORM=offscreen and
// SDL_AUDIODRIVER=dummy; kills it after timeout_ms. Each entry of environment, NAME=VALUE,
// sets a variable after those; a NAME alone removes it.
PlayerRun RunPlayer(const std::vector<std::string>& args, int timeout_ms = kPlayerTimeout_ms,
                    const std::string& exe = "", const std::vector<std::string>& environment = {});

// Starts the player like RunPlayer, without waiting for it, its output thrown away: for tests
// that kill it part-way. -1 when it cannot be started.
pid_t StartPlayer(const std::vector<std::string>& args, const std::string& exe = "",
                  const std::vector<std::string>& environment = {});
// Waits for a started player; its status as waitpid gives it.
int WaitPlayer(pid_t pid);
// Waits at most timeout_ms, then kills the player (its status then says SIGKILL).
int WaitPlayer(pid_t pid, int timeout_ms);
