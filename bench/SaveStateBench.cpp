// Save states of the demo after 100 steps of walking: writing and reading a state, and a step
// of the rewind ring, with the sizes they come to as counters.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <string>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "BenchHost.h"
#include "platform/Host.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SilentSound.h"
#include "runtime/GameLifecycle.h"
#include "runtime/StepPhases.h"
#include "runtime/WorldBuiltins.h"
#include "session/RewindRing.h"
#include "session/Snapshot.h"
#include "session/StateFile.h"
#include "state/GameLoader.h"
#include "state/GameState.h"

namespace {

// The demo (beside the benchmark, as beside the player) started and walked for 100 steps.
struct WalkedDemo {
    BenchHost host{39};  // the right arrow, walking
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    SilentWavePlayer wave;
    SilentMediaPlayer media;

    WalkedDemo() {
        // The demo draws text: fonts need an application, on no screen.
        static int argc = 1;
        static char name[] = "kessary_bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
        Services = GameServices{&host, &dialogs, &wave, &media, &clock, nullptr};
        RegisterWorldBuiltins();
        State = GameState{};
        SetGameFolder(ExecutableFolder() + "/Games/LanternGarden");
        LoadGame();
        State.Play.SeedFromClock = false;
        State.Play.Random.seed(7);
        State.Play.Running = true;
        GameStart();
        for (int step = 1; step <= 100; ++step) {
            // Enter on the title, then the right arrow.
            State.Input.LastKeyPressed = State.Input.KeyPressed = step < 6 ? 13 : 39;
            DoStep();
            if (State.Room.NextRoom > 0) RoomChange();
        }
        game = GameFingerprint();
    }
    ~WalkedDemo() {
        RoomEnd();
        State = GameState{};
        Services = GameServices{};
    }
    std::string game;
};

void SaveState(benchmark::State& state) {
    WalkedDemo demo;
    std::string file;
    for (auto _ : state) {
        file = PackState(EncodeSnapshot({39}), demo.game);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["snapshot_bytes"] = static_cast<double>(EncodeSnapshot({39}).size());
}
BENCHMARK(SaveState)->Unit(benchmark::kMillisecond);

void LoadState(benchmark::State& state) {
    WalkedDemo demo;
    const std::string file = PackState(EncodeSnapshot({39}), demo.game);
    for (auto _ : state) {
        Snapshot s;
        std::string why;
        if (!UnpackState(file, demo.game, s, why)) state.SkipWithError(why.c_str());
        ApplySnapshot(s);
    }
}
BENCHMARK(LoadState)->Unit(benchmark::kMillisecond);

// A step of play kept in the ring (a snapshot and its difference from the one before), and
// the ring's memory once it holds 900 steps.
void RewindRingStep(benchmark::State& state) {
    WalkedDemo demo;
    RewindRing ring(900, 64u * 1024 * 1024);
    ring.Reset(EncodeSnapshot({39}));
    for (auto _ : state) {
        DoStep();
        if (State.Room.NextRoom > 0) RoomChange();
        ring.Push(EncodeSnapshot({39}));
    }
    state.counters["ring_steps"] = static_cast<double>(ring.Steps());
    state.counters["ring_bytes"] = static_cast<double>(ring.Bytes());
}
BENCHMARK(RewindRingStep)->Unit(benchmark::kMillisecond)->Iterations(900);

}  // namespace
