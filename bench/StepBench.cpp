// Steps per second of rooms full of moving instances that bounce off walls, and frames per
// second of drawing a room full of sprites.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>

#include "game/GameObject.h"
#include "platform/Clock.h"
#include "BenchHost.h"
#include "platform/Host.h"
#include "platform/ImageList.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "runtime/GameLifecycle.h"
#include "runtime/RoomDrawing.h"
#include "runtime/RunThread.h"
#include "runtime/StepPhases.h"
#include "state/GameState.h"

namespace {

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
    BenchHost host;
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

// What movers in the dense room do when they meet: count it by an action that leaves the
// instances alone, or by code, which the collision phase cannot see through.
enum class Meetings { Actions = 0, Code = 1 };

void AddAction(CActionList& list, int32_t kind, const std::string& arg, int32_t relative = 0) {
    auto act = std::make_unique<CAction>();
    act->Kind = kind;
    act->Relative = relative;
    act->Arg1 = arg;
    act->Arg1Tokens.Scan(act->Arg1);
    list.Items.push_back(std::move(act));
}

// The services every benchmark room runs with, and the state it leaves clean.
struct BenchServices {
    BenchHost host;
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    SilentWavePlayer wave;
    SilentMediaPlayer media;

    BenchServices() {
        Services = GameServices{&host, &dialogs, &wave, &media, &clock, nullptr};
        State = GameState{};
        State.Play.TheGlobals = std::make_unique<CVariableList>();
        State.Play.TheGlobals->SetValue("met", RValue{});
        State.Play.Running = true;
    }
    ~BenchServices() {
        RoomEnd();
        State = GameState{};
        Services = GameServices{};
    }
};

// Movers of 16 x 16 pixels at the density of 1000 in 640 x 480 (20 x 15 cells of 32
// pixels), in a room walled all round with a pillar in every fourth cell each way, so larger
// counts get a larger room. Movers bounce off walls and pillars and meet each other.
struct DenseRoom : BenchServices {
    DenseRoom(int movers, Meetings meetings) {
        const int32_t wall = AddSpriteObject(32, 0x808080, true);
        const int32_t mover = AddSpriteObject(16, 0x0000FF, false);
        CObject& object = State.Loaded.TheObjects.Get(mover);
        AddAction(object.CollisionEvent(), 102, "");
        AddAction(object.CollisionEvent(), 103, "");
        if (meetings == Meetings::Actions)
            AddAction(object.ObjectCollisionEvent(mover), 421, "1", 1);
        else
            AddAction(object.ObjectCollisionEvent(mover), 811, "global.met := global.met + 1");

        const double scale = std::sqrt(movers / 1000.0);
        const int columns = static_cast<int>(std::lround(20 * scale));
        const int rows = static_cast<int>(std::lround(15 * scale));
        auto room = std::make_unique<CRoom>();
        room->Name = "Dense";
        room->Width = columns;
        room->Height = rows;
        std::set<std::pair<int, int>> solid;
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rows; ++y)
                if (x == 0 || y == 0 || x == columns - 1 || y == rows - 1 ||
                    (x % 4 == 2 && y % 4 == 2)) {
                    room->CellX.push_back(x);
                    room->CellY.push_back(y);
                    room->ObjectNumber.push_back(wall);
                    solid.insert({x, y});
                }
        room->InstanceCount = static_cast<int32_t>(room->ObjectNumber.size());
        State.Loaded.TheRooms.Items.push_back(std::move(room));
        RoomStart(1);

        // Each mover starts clear of the walls and pillars.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> x(32, columns * 32 - 48), y(32, rows * 32 - 48);
        std::uniform_int_distribution<int> sign(0, 1), speed(1, 3);
        auto blocked = [&](double px, double py) {
            for (double cx : {px, px + 15})
                for (double cy : {py, py + 15})
                    if (solid.count({static_cast<int>(cx) / 32, static_cast<int>(cy) / 32}))
                        return true;
            return false;
        };
        for (int placed = 0; placed < movers;) {
            double px = x(random), py = y(random);
            if (blocked(px, py)) continue;
            CInstance& inst = AddInstance(mover, px, py);
            inst.HDir = sign(random) ? 1 : -1;
            inst.VDir = sign(random) ? 1 : -1;
            inst.HSpeed = speed(random);
            inst.VSpeed = speed(random);
            ++placed;
        }
    }
};

void DenseSteps(benchmark::State& state) {
    DenseRoom room(static_cast<int>(state.range(0)), static_cast<Meetings>(state.range(1)));
    for (auto _ : state) DoStep();
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DenseSteps)
    ->ArgNames({"instances", "code"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A disc of 16 x 16 pixels on white, which is its transparent colour.
int32_t AddDiscObject() {
    auto object = std::make_unique<CObject>();
    Bitmap picture(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 64)
                picture.SetPixel(x, y, static_cast<WinColor>(0x102030 + x * 0x0A0000 + y * 0x0A));
    object->Image->SetSize(16, 16);
    object->Image->Add(picture, 0xFFFFFF);
    object->BoxRight = object->BoxBottom = 15;
    object->Active = true;
    State.Loaded.TheObjects.Items.push_back(std::move(object));
    return State.Loaded.TheObjects.Count();
}

// The room's background: a 32 x 32 picture as tiles, scrolled by (backX, backY).
void TileBackground(double backX, double backY) {
    Bitmap tile(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            tile.SetPixel(x, y, static_cast<WinColor>(0x204000 + (x ^ y) * 0x030201));
    auto tiles = std::make_unique<TImageList>();
    tiles->Masked = false;
    tiles->SetSize(32, 32);
    tiles->Add(tile, 0);
    State.Room.BackTiles = std::move(tiles);
    State.Room.BackKind = 1;
    State.Room.BackX = backX;
    State.Room.BackY = backY;
}

// Drawing alone: sprites at rest over a 640 x 480 room tiled with a 32 x 32 picture.
void DrawSprites(benchmark::State& state) {
    BenchServices services;
    const int32_t disc = AddDiscObject();
    auto room = std::make_unique<CRoom>();
    room->Name = "Sprites";
    room->Width = 20;
    room->Height = 15;
    State.Loaded.TheRooms.Items.push_back(std::move(room));
    RoomStart(1);
    TileBackground(5, -7);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(-8, 632), y(-8, 472);
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
        AddInstance(disc, x(random), y(random));
    for (auto _ : state) DrawRoom();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DrawSprites)->ArgNames({"sprites"})->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Drawing the dense room alone: discs at rest, 1000 of them to every 640 x 480 pixels of a
// tiled room, so that 10000 fill a frame larger than a core's cache.
void DrawDenseRoom(benchmark::State& state) {
    BenchServices services;
    const int32_t disc = AddDiscObject();
    const double scale = std::sqrt(static_cast<double>(state.range(0)) / 1000);
    auto room = std::make_unique<CRoom>();
    room->Name = "Dense";
    room->Width = static_cast<int>(std::lround(20 * scale));
    room->Height = static_cast<int>(std::lround(15 * scale));
    State.Loaded.TheRooms.Items.push_back(std::move(room));
    RoomStart(1);
    TileBackground(0, 0);
    const Bitmap& frame = *State.Room.RoomBitmap;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, frame.Width() - 16), y(0, frame.Height() - 16);
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
        AddInstance(disc, std::floor(x(random)), std::floor(y(random)));
    for (auto _ : state) DrawRoom();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DrawDenseRoom)
    ->ArgNames({"sprites"})
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
