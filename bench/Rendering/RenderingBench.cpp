// Rendering realism on the CPU.
// Targets: a pouredConcrete bake at 128 × 128 under 2 ms; computeSceneBounceFill
// under 300 µs; queryRadiance under 100 ns with no allocation.
// Baselines measured in the same run: one value-noise evaluation per texel
// (the bake's floor), and the feature encoding alone (the query's floor).

#include <benchmark/benchmark.h>

#include <cmath>

#include "OrvaneNextKit/Rendering/OrvaneNeuralRadianceCache.h"
#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"
#include "bench/Support/AllocationCounter.h"

namespace {

using namespace orvane;

void BM_Bake(benchmark::State& state, WeatheringMaterialPreset preset) {
    const auto n = state.range(0);
    for (auto _ : state) {
        auto set = ProceduralWeatheringBaker::bake(preset, n, 4301);
        benchmark::DoNotOptimize(set.albedoRGBA.data());
    }
    state.counters["time/texel"] = benchmark::Counter(static_cast<double>(n * n) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Baseline: a single noise evaluation per texel over the same grid.
void BM_NoiseOnlyBaseline(benchmark::State& state) {
    const auto n = state.range(0);
    for (auto _ : state) {
        float sum = 0;
        for (std::int64_t r = 0; r < n; ++r) {
            for (std::int64_t c = 0; c < n; ++c) {
                sum += ProceduralWeatheringBaker::valueNoise(static_cast<float>(c) / static_cast<float>(n),
                                                             static_cast<float>(r) / static_cast<float>(n), 8, 4301);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ComputeSceneBounceFill(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvaneNeuralRadianceCache::computeSceneBounceFill(
            {0, 1.8f, -0.5f}, {0.95f, 0.8f, 0.56f}, {0.42f, 0.65f, 0.9f}, {0, 1.4f, 0}));
    }
}

void BM_QueryRadiance(benchmark::State& state) {
    const OrvaneNeuralRadianceCache cache(6191129159936ull);
    float x = 0;
    const auto before = bench::allocationCount();
    for (auto _ : state) {
        x += 0.001f;
        benchmark::DoNotOptimize(cache.queryRadiance({x, 1.4f, -x}));
    }
    state.counters["allocs/query"] = benchmark::Counter(
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}

// Baseline: the five sines and cosines of the feature encoding alone.
void BM_QueryFeatureBaseline(benchmark::State& state) {
    float x = 0;
    for (auto _ : state) {
        x += 0.001f;
        const float a = 0.08f * x, c = -0.08f * x, b = 0.12f * 1.4f;
        benchmark::DoNotOptimize(std::sin(2.1f * a) + std::cos(2.1f * a) + std::sin(2.1f * c) + std::cos(2.1f * c) +
                                 std::sin(2.6f * b));
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Bake, pouredConcrete, WeatheringMaterialPreset::pouredConcrete)
    ->Arg(128)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Bake, brushedTitanium, WeatheringMaterialPreset::brushedTitanium)
    ->Arg(128)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoiseOnlyBaseline)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeSceneBounceFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryRadiance);
BENCHMARK(BM_QueryFeatureBaseline);
BENCHMARK_MAIN();
