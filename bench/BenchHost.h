// The host of a benchmark's game: no window; the room is only kept from being optimised away.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/Host.h"
#include "state/GameState.h"

class BenchHost : public IGameHost {
public:
    // The key held down for the whole run (0: none).
    explicit BenchHost(int heldKey = 0) : heldKey_(heldKey) {}
    void SetCaption(const std::string&) override {}
    void SetClientSize(int, int) override {}
    void PresentRoom(Bitmap& room) override { benchmark::DoNotOptimize(&room); }
    void Stop() override { State.Play.Running = false; }
    void ArmKillTimer() override {}
    void ShowGameInfo() override {}
    void SetCursorVisible(bool) override {}
    bool IsKeyHeld(int key) override { return heldKey_ != 0 && key == heldKey_; }
    void Synchronize(const std::function<void()>& fn) override { fn(); }

private:
    int heldKey_;
};
