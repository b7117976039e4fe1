// Steps per second of rooms full of moving instances that bounce off walls.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "game/ObjectClass.h"
#include "platform/Clock.h"
#include "platform/Host.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "runtime/GameLifecycle.h"
#include "runtime/RunUnit.h"
#include "runtime/StepPhases.h"
#include "state/GlobalUnit.h"

namespace {

class NullHost : public IGameHost {
public:
    void SetCaption(const std::string&) override {}
    void SetClientSize(int, int) override {}
    void PresentRoom(const Bitmap& room) override { benchmark::DoNotOptimize(&room); }
    void Stop() override { State.Play.Running = false; }
    void ArmKillTimer() override {}
    void ShowGameInfo() override {}
    void SetCursorVisible(bool) override {}
    bool IsKeyHeld(int) override { return false; }
    void Synchronize(const std::function<void()>& fn) override { fn(); }
};

// An object with a size x size sprite of one colour, fully visible.
int32_t AddSpriteObject(int size, WinColor colour, bool solid) {
    auto object = std::make_unique<CObject>();
    Bitmap picture(size, size);
    picture.BrushColor = colour;
    picture.FillRect(0, 0, size, size);
    object->Image->SetSize(size, size);
    object->Image->Add(picture, 0xFFFFFF);
    object->Image->Width = size;
    object->Image->Height = size;
    object->BoxRight = object->BoxBottom = size - 1;
    object->Solid = solid;
    object->Active = true;
    State.Loaded.TheObjects.Items.push_back(std::move(object));
    return State.Loaded.TheObjects.Count();
}

// What balls do when they meet each other: nothing, an event that changes nothing, or code
// (which might change anything, so the collision phase cannot trust what it knew before).
enum class Pairs { None = 0, Exit = 1, Code = 2 };

// A 20 x 15 room of 32-pixel cells walled all round, with balls moving diagonally inside;
// a ball that meets a wall reverses both directions. With pairs, balls also have an event
// for meeting each other.
struct BouncingRoom {
    NullHost host;
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    SilentWavePlayer wave;
    SilentMediaPlayer media;

    BouncingRoom(int balls, bool drawing, Pairs pairs) {
        Services = GameServices{&host, &dialogs, &wave, &media, &clock, nullptr};
        State.Play.TheGlobals = std::make_unique<CVariableList>();
        State.Play.TheGlobals->SetValue("met", RValue{});
        State.Play.Running = true;
        int32_t wall = AddSpriteObject(32, 0x808080, true);
        int32_t ball = AddSpriteObject(16, 0x0000FF, false);
        CActionList& bounce = State.Loaded.TheObjects.Get(ball).CollisionEvent();
        for (int32_t kind : {102, 103}) {
            auto act = std::make_unique<CAction>();
            act->Kind = kind;
            bounce.Items.push_back(std::move(act));
        }
        if (pairs != Pairs::None) {
            auto act = std::make_unique<CAction>();
            if (pairs == Pairs::Exit) {
                act->Kind = 601;
            } else {
                act->Kind = 811;
                act->Arg1 = "global.met := global.met + 1";
                act->Arg1Tokens.Scan(act->Arg1);
            }
            State.Loaded.TheObjects.Get(ball).ObjectCollisionEvent(ball).Items.push_back(
                std::move(act));
        }
        auto room = std::make_unique<CRoom>();
        room->Name = "Bench";
        room->Width = 20;
        room->Height = 15;
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 15; ++y)
                if (x == 0 || y == 0 || x == 19 || y == 14) {
                    room->CellX.push_back(x);
                    room->CellY.push_back(y);
                    room->ObjectNumber.push_back(wall);
                }
        room->InstanceCount = static_cast<int32_t>(room->ObjectNumber.size());
        State.Loaded.TheRooms.Items.push_back(std::move(room));
        RoomStart(1);

        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(33, 640 - 33 - 16), y(33, 480 - 33 - 16);
        std::uniform_int_distribution<int> sign(0, 1);
        for (int i = 0; i < balls; ++i) {
            CInstance& inst = AddInstance(ball, x(random), y(random));
            inst.HDir = sign(random) ? 1 : -1;
            inst.VDir = sign(random) ? 1 : -1;
            inst.HSpeed = 3;
            inst.VSpeed = 2;
        }
        // Without a room bitmap the step draws nothing at all.
        if (!drawing) State.Room.RoomBitmap.reset();
    }
    ~BouncingRoom() {
        RoomEnd();
        State.Loaded.TheObjects.Clear();
        State.Loaded.TheRooms.Clear();
        State.Play.TheGlobals.reset();
        State.Play.Running = false;
        Services = GameServices{};
    }
};

void Steps(benchmark::State& state) {
    BouncingRoom room(static_cast<int>(state.range(0)), state.range(1) != 0,
                      static_cast<Pairs>(state.range(2)));
    for (auto _ : state) DoStep();
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Steps)
    ->ArgNames({"instances", "drawing", "pairs"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
