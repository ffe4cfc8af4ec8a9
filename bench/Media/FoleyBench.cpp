// The foley engine's two costs: synthesising every pool (target under
// 25 ms) and one play request once the chain runs (target under 1 µs, no
// heap allocation). A muted play, which returns at once, is the baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "bench/Support/AllocationCounter.h"

namespace {

using orvane::OrvaneSoundFab3Foley;
using orvane::SoundFab3FoleyCue;
using Clock = std::chrono::steady_clock;

// Fewer than the player's queue holds, so no request in a batch is refused.
constexpr int kPlaysPerBatch = 48;

std::unique_ptr<OrvaneSoundFab3Foley> makeFoley() {
    return std::make_unique<OrvaneSoundFab3Foley>(&orvane::platform::makeNullAudioEngine);
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Wall time and this thread's CPU time; on a shared machine the wall time
// includes waiting for a core, so the target is judged on CPU time.
void BM_BuildAllPools(benchmark::State& state) {
    auto foley = makeFoley();
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        benchmark::DoNotOptimize(foley->buildAllPools());
        cpu += threadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = 1e3 * wall / n;
    state.counters["cpu_ms"] = 1e3 * cpu / n;
    state.counters["cpu_share_of_25ms_target"] = 1e3 * cpu / n / 25.0;
}

void runPlays(benchmark::State& state, bool muted) {
    auto foley = makeFoley();
    foley->play(SoundFab3FoleyCue::uiGlassConfirm, std::nullopt);  // builds the chain, as the first play does
    foley->setMuted(muted);
    auto drain = orvane::platform::PcmBuffer::make(*orvane::platform::AudioFormat::standard(44100, 2), 1);
    const auto cues = orvane::allCases<SoundFab3FoleyCue>();

    std::uint64_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto before = orvane::bench::allocationCount();
        const auto start = Clock::now();
        for (int i = 0; i < kPlaysPerBatch; ++i) {
            foley->play(cues[static_cast<std::size_t>(i) % cues.size()], orvane::OrvaneHapticSignature::softClick);
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += orvane::bench::allocationCount() - before;
        // Empty the queue, as the audio thread would, outside the measurement.
        state.PauseTiming();
        foley->player()->stop();
        foley->engine()->renderOffline(*drain);
        state.ResumeTiming();
    }
    const double plays = static_cast<double>(state.iterations()) * kPlaysPerBatch;
    state.counters["ns/play"] = 1e9 * seconds / plays;
    state.counters["allocs/play"] = static_cast<double>(allocations) / plays;
    state.counters["share_of_1us_target"] = 1e6 * seconds / plays;
}

void BM_Play(benchmark::State& state) { runPlays(state, false); }
void BM_PlayMutedBaseline(benchmark::State& state) { runPlays(state, true); }

}  // namespace

BENCHMARK(BM_BuildAllPools)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Play);
BENCHMARK(BM_PlayMutedBaseline);
BENCHMARK_MAIN();
