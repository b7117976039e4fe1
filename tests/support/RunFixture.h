// The fixture of the run-time tests: a game with a folder, a thread host that stands in for
// the GUI thread, a scriptable joystick and helpers that build rooms and read the log.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "platform/Host.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameLifecycle.h"
#include "runtime/RoomDrawing.h"
#include "runtime/RunThread.h"
#include "runtime/StepPhases.h"
#include "state/GameState.h"
#include "state/StoredValues.h"
#include "support/GameFixture.h"
#include "support/ImageFiles.h"
#include "support/WorldBuilder.h"

// Stands in for the GUI thread: hand-offs run one at a time, under Gui.
class ThreadHost : public FakeHost {
public:
    std::mutex Gui;
    std::atomic<int> HandOffs{0};
    void Synchronize(const std::function<void()>& fn) override {
        std::lock_guard<std::mutex> lock(Gui);
        ++HandOffs;
        fn();
    }
};

class FakeJoystick : public IJoystick {
public:
    bool Present = true;
    uint32_t X = 32767, Y = 32767, Buttons = 0;
    bool GetPos(uint32_t& x, uint32_t& y, uint32_t& buttons) override {
        x = X;
        y = Y;
        buttons = Buttons;
        return Present;
    }
};

class RunFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseFolder();
        State.Play.Running = true;
        State.Play.SeedFromClock = false;
        State.Play.TheGlobals->SetValue("log", RValue{kindText, 0, ""});
    }

    // A room of width x height cells of 32 pixels.
    CRoom& AddRoom(const std::string& name, int32_t width = 4, int32_t height = 3) {
        auto room = std::make_unique<CRoom>();
        room->Name = name;
        room->Width = width;
        room->Height = height;
        State.Loaded.TheRooms.Items.push_back(std::move(room));
        return *State.Loaded.TheRooms.Items.back();
    }
    static void Place(CRoom& room, int32_t object, int32_t cellX, int32_t cellY) {
        room.CellX.push_back(cellX);
        room.CellY.push_back(cellY);
        room.ObjectNumber.push_back(object);
        room.InstanceCount = static_cast<int32_t>(room.ObjectNumber.size());
    }
    static void Code(CActionList& list, const std::string& code) {
        SetActions(list, {{811, -1, 0, code}});
    }
    // Code that appends the text expression what to the global log.
    static std::string Append(const std::string& what) {
        return "global.log := global.log + " + what;
    }
    static CObject& Object(int32_t n) { return State.Loaded.TheObjects.Get(n); }
    // An instance added during play, with a tag its event code can log.
    static CInstance& Put(int32_t object, double x, double y, const std::string& tag = "") {
        CInstance& inst = AddInstance(object, x, y);
        inst.Variables.SetValue("tag", RValue{kindText, 0, tag});
        return inst;
    }
    static std::string Log() {
        RValue v;
        if (!State.Play.TheGlobals || !State.Play.TheGlobals->GetValue("log", v)) return "<none>";
        return v.Text;
    }
    // An empty room 1, started, to step in.
    void StartEmptyRoom() {
        AddRoom("Room");
        RoomStart(1);
    }

    // Runs the thread until stopAfter steps have been made; gives the steps' count.
    int RunThread(int stopAfter) {
        Services.Host = &threadHost;
        std::atomic<int> steps{0};
        Hooks.AfterStep = [&] {
            if (++steps == stopAfter) Services.Host->Stop();
        };
        {
            std::lock_guard<std::mutex> lock(threadHost.Gui);
            TheRunThread = std::make_unique<CRunThread>(Hooks);
        }
        TheRunThread->Join();
        return steps;
    }

    ThreadHost threadHost;
    // What RunThread gives the thread.
    StepHooks Hooks;
};
