// One frame of the van model: step plus a read of every derived value.
// Target: under 200 ns and no heap allocation per frame.

#include <benchmark/benchmark.h>

#include "bench/Support/AllocationCounter.h"
#include "Trailwick3D/TrailwickStore.h"

namespace {

void readEverything(const trailwick::TrailwickStore& s) {
    benchmark::DoNotOptimize(s.waterMassKg());
    benchmark::DoNotOptimize(s.batteryMassKg());
    benchmark::DoNotOptimize(s.totalBuildMassKg());
    benchmark::DoNotOptimize(s.rearAxlePercent());
    benchmark::DoNotOptimize(s.frontAxlePercent());
    benchmark::DoNotOptimize(s.isAxleBalanced());
    benchmark::DoNotOptimize(s.liveSolarWatts());
    benchmark::DoNotOptimize(s.offGridDays());
}

void runFrames(benchmark::State& state, bool clouds) {
    trailwick::TrailwickStore store;
    if (clouds) store.toggleClouds();
    const auto before = orvane::bench::allocationCount();
    for (auto _ : state) {
        store.step(1.0f / 60.0f);
        readEverything(store);
    }
    const auto allocations = orvane::bench::allocationCount() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_StoreFrameClearSky(benchmark::State& state) { runFrames(state, false); }
void BM_StoreFrameClouds(benchmark::State& state) { runFrames(state, true); }

// Baseline: the derived values alone, without stepping.
void BM_DerivedReadsOnly(benchmark::State& state) {
    trailwick::TrailwickStore store;
    for (auto _ : state) readEverything(store);
}

}  // namespace

BENCHMARK(BM_StoreFrameClearSky);
BENCHMARK(BM_StoreFrameClouds);
BENCHMARK(BM_DerivedReadsOnly);
BENCHMARK_MAIN();
