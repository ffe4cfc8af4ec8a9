// The cost of saving a build and of merging profiles.
//
//   makeBlueprint: encode + load both stores + merge + write both stores,
//                  on the embedded cloud store (target < 2 ms) and on a
//                  private redis-server on loopback (target < 5 ms).
//   mergeCRDT:     two studio profiles with 1,000 metrics and 1,000 entries
//                  in each set (target < 200 µs).
//
// Each figure is also given as a ratio to a baseline measured in the same
// run: the share-code encode alone for makeBlueprint, a plain copy of both
// profiles for the merge.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvaneStudioProfile.h"
#include "Trailwick3D/TrailwickStore.h"
#include "tests/Stores/Support/RedisServerProcess.h"
#include "tests/Stores/Support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Work>
double microsecondsPerRun(int runs, Work work) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

void reportAgainst(benchmark::State& state, double perRunUs, double baselineUs, const char* baselineName) {
    state.counters["us/op"] = perRunUs;
    state.counters[std::string("x ") + baselineName] = perRunUs / baselineUs;
}

void makeBlueprintOn(benchmark::State& state, const std::string& cloud) {
    orvane::testing::ScopedSettingsEnvironment environment(cloud);
    trailwick::TrailwickStore store;
    store.makeBlueprint();  // the first save creates the files
    const auto blueprint = store.makeBlueprint();
    const double encodeUs = microsecondsPerRun(200, [&] {
        benchmark::DoNotOptimize(orvane::OrvaneUGCShareCodec::encode(blueprint));
    });
    std::int64_t runs = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.makeBlueprint());
        ++runs;
    }
    const double perRunUs =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(runs);
    reportAgainst(state, perRunUs, encodeUs, "encode");
}

void BM_MakeBlueprintEmbedded(benchmark::State& state) { makeBlueprintOn(state, "embedded"); }

void BM_MakeBlueprintRedis(benchmark::State& state) {
    orvane::testing::RedisServerProcess redis;
    if (!redis.running()) {
        state.SkipWithError("redis-server could not be started");
        return;
    }
    makeBlueprintOn(state, redis.url());
}

orvane::OrvaneStudioProfile bigProfile(int offset) {
    orvane::OrvaneStudioProfile p = orvane::OrvaneStudioProfile::fresh(1000 + offset);
    for (int i = 0; i < 1000; ++i) {
        // Half of the keys are shared with the other profile, half its own.
        const std::string key = "key_" + std::to_string(i + offset);
        p.visitedApps.insert("com.orvane.app_" + key);
        p.milestones.insert("milestone_" + key);
        p.unlockedRewardIDs.insert("rw_" + key);
        p.bestMetrics[key] = i * 0.5 - offset;
    }
    p.sharedBlueprintCount = offset;
    return p;
}

void BM_MergeProfiles1000(benchmark::State& state) {
    const auto a = bigProfile(0);
    const auto b = bigProfile(500);
    const double copyUs = microsecondsPerRun(200, [&] {
        orvane::OrvaneStudioProfile ca = a;
        orvane::OrvaneStudioProfile cb = b;
        benchmark::DoNotOptimize(ca);
        benchmark::DoNotOptimize(cb);
    });
    std::int64_t runs = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvane::OrvaneStudioProfile::mergeCRDT(a, b));
        ++runs;
    }
    const double perRunUs =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(runs);
    reportAgainst(state, perRunUs, copyUs, "copy");
}

}  // namespace

BENCHMARK(BM_MakeBlueprintEmbedded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeBlueprintRedis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeProfiles1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
