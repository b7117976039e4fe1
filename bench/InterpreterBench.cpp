// Benchmarks of the interpreter on the kinds of code games run every step.
#include <benchmark/benchmark.h>

#include <string>

#include "game/InstanceClass.h"
#include "lang/TokenClass.h"
#include "script/InterpretUnit.h"
#include "state/GlobalUnit.h"

namespace {

// One scanned piece of code with an instance to run it on, as an action holds it.
struct Script {
    explicit Script(const std::string& code) : Source(code) {
        Tokens.Scan(Source);
        if (!State.Play.TheGlobals) State.Play.TheGlobals = std::make_unique<CVariableList>();
    }
    std::string Source;
    CTokenList Tokens;
    CInstance Self;
};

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

}  // namespace
