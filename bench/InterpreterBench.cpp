// Benchmarks of the interpreter on the kinds of code games run every step.
#include <benchmark/benchmark.h>

#include <string>

#include "game/GameObject.h"
#include "game/Instance.h"
#include "lang/Tokens.h"
#include "script/Interpreter.h"
#include "state/GameState.h"

namespace {

// One scanned piece of code with an instance to run it on, as an action holds it.
struct Script {
    // Scanning happens once, before any timing starts; RunCode and EvaluateExpression then take
    // the tokens together with the text they came from.
    explicit Script(const std::string& code) : Source(code) {
        Tokens.Scan(Source);
        // The globals live in State, so a list made by one benchmark stays for the next.
        if (!State.Play.TheGlobals) State.Play.TheGlobals = std::make_unique<CVariableList>();
    }
    std::string Source;
    CTokenList Tokens;
    CInstance Self;
};

// The same instance serves every iteration, so values the code stores in it can carry over; that
// is why each while script sets its counter back to 0 first. itemsPerRun is the number of passes
// the script makes by itself, so the reported rate is per pass and not per run.
void RunEach(benchmark::State& state, const std::string& code, int64_t itemsPerRun) {
    Script s(code);
    for (auto _ : state) RunCode(s.Self, s.Self, s.Tokens, s.Source);
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
}

void CountingLoop(benchmark::State& state) {
    RunEach(state, "begin i := 0; while i < 1000 do i += 1 end", 1000);
}
BENCHMARK(CountingLoop);

void Arithmetic(benchmark::State& state) {
    // With real division, x = 12 and y = 5 make this 31.5 * 7 / 4 + 24 = 79.125.
    Script s("(x * 3 + y / 2 - 7) * (x - y) / 4 + 2 * 3 * 4");
    s.Self.X = 12;
    s.Self.Y = 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateExpression(s.Self, s.Self, s.Tokens, s.Source));
}
BENCHMARK(Arithmetic);

void StringConcatenation(benchmark::State& state) {
    RunEach(state, "begin t := ''; repeat 100 t := t + 'ab' end", 100);
}
BENCHMARK(StringConcatenation);

void OwnVariables(benchmark::State& state) {
    Script s(
        "begin lives := 3; speed := 2; dist := 0; repeat 100 dist := dist + speed * lives end");
    // The script never names a or b; they are put in the instance's list before the script's own
    // variables join it.
    s.Self.Variables.SetValue("a", RValue{});
    s.Self.Variables.SetValue("b", RValue{});
    for (auto _ : state) RunCode(s.Self, s.Self, s.Tokens, s.Source);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(OwnVariables);

void BuiltinCall(benchmark::State& state) {
    RunEach(state, "repeat 100 y := max(abs(x - 3), sqrt(16))", 100);
}
BENCHMARK(BuiltinCall);

// The loops of scripts/bench's rows, in process: no start-up, and a profiler sees them alone.
void RowCountingLoop(benchmark::State& state) {
    RunEach(state, "begin i := 0; while i < 1000 do i += 1 end", 1000);
}
BENCHMARK(RowCountingLoop);

void RowArithmetic(benchmark::State& state) {
    RunEach(state,
            "begin i := 0; while i < 1000 do begin v := (i * 3 + 7) / 2 - (i - 4) * 0.5; "
            "i += 1 end end",
            1000);
}
BENCHMARK(RowArithmetic);

void RowBuiltinCalls(benchmark::State& state) {
    // abs(i - 3) reaches 4 at i = 7, so max yields the root's 4 up to there and the growing abs
    // afterwards.
    RunEach(state,
            "begin i := 0; while i < 1000 do begin v := max(abs(i - 3), sqrt(16)); i += 1 end "
            "end",
            1000);
}
BENCHMARK(RowBuiltinCalls);

void RowGlobalVariables(benchmark::State& state) {
    RunEach(state, "begin global.i := 0; while global.i < 1000 do global.i := global.i + 1 end",
            1000);
}
BENCHMARK(RowGlobalVariables);

// Objects ball (1) and runner (2); count balls and a runner in the room, the runner last.
struct Room {
    // Empties what an earlier run left, because AddInstance takes the object's number counted from
    // 1: ball must come first in the list and runner second.
    explicit Room(int balls) {
        State.Room.TheInstances.Clear();
        State.Loaded.TheObjects.Clear();
        for (const char* name : {"ball", "runner"}) {
            auto object = std::make_unique<CObject>();
            object->Name = name;
            State.Loaded.TheObjects.Items.push_back(std::move(object));
        }
        for (int i = 0; i < balls; ++i) AddInstance(1, 0, 0);
        Runner = &AddInstance(2, 0, 0);
    }
    ~Room() {
        State.Room.TheInstances.Clear();
        State.Loaded.TheObjects.Clear();
    }
    CInstance* Runner;
};

// The runner is both self and other here, and the Script's own instance stays idle. The room is
// built first, so it outlives the script.
void RunInRoom(benchmark::State& state, int balls, const std::string& code, int64_t items) {
    Room room(balls);
    Script s(code);
    for (auto _ : state) RunCode(*room.Runner, *room.Runner, s.Tokens, s.Source);
    state.SetItemsProcessed(state.iterations() * items);
}

void RowObjectPrefixWrites(benchmark::State& state) {
    RunInRoom(state, 1,
              "begin i := 0; while i < 1000 do begin ball.x := ball.x + 1; i += 1 end end", 1000);
}
BENCHMARK(RowObjectPrefixWrites);

void RowForall(benchmark::State& state) {
    // 10 repeats over 100 balls make the 1000 items.
    RunInRoom(state, 100, "repeat 10 forall ball do x += 1", 1000);
}
BENCHMARK(RowForall);

void RowStringBuilding(benchmark::State& state) {
    // t is emptied at the start of each run, so it grows from nothing to 2000 characters every
    // time.
    RunEach(state, "begin t := ''; i := 0; while i < 1000 do begin t := t + 'ab'; i += 1 end end",
            1000);
}
BENCHMARK(RowStringBuilding);

}  // namespace
