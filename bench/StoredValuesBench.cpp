// Storing many values: what a game that writes a value under each of many keys costs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "state/GameState.h"
#include "state/StoredValues.h"

namespace {

// n distinct keys, each written once and read back once, from an empty table.
void WriteManyKeys(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    RValue value;
    value.Number = 1;
    for (auto _ : state) {
        ClearStoredValues();
        for (int32_t key = 0; key < n; ++key) SetStoredValue(key, value);
        for (int32_t key = 0; key < n; ++key) benchmark::DoNotOptimize(GetStoredValue(key));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(WriteManyKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
