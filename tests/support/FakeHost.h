// A main window stand-in for tests: records what the core asks of the window.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/Host.h"

class FakeHost : public IGameHost {
public:
    std::vector<std::string> Captions;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int Presented = 0;
    int Stops = 0;
    int KillTimerArmed = 0;
    int InfoShown = 0;
    bool CursorVisible = true;
    std::set<int> HeldKeys;

    void SetCaption(const std::string& text) override { Captions.push_back(text); }
    void SetClientSize(int width, int height) override {
        ClientWidth = width;
        ClientHeight = height;
    }
    void PresentRoom(Bitmap&) override { ++Presented; }
    void Stop() override;  // the main window's Stop: see GameFixture.cpp
    void ArmKillTimer() override { ++KillTimerArmed; }
    void ShowGameInfo() override { ++InfoShown; }
    void SetCursorVisible(bool visible) override { CursorVisible = visible; }
    bool IsKeyHeld(int key) override { return HeldKeys.count(key) != 0; }
    void Synchronize(const std::function<void()>& fn) override { fn(); }
};
