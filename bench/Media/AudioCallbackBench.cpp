// What the audio device's callback costs: one 512-frame block of the foley
// chain (player → low-pass → medium-room reverb → mixer), as a share of the
// 11.6 ms that block lasts in real time (target under 5 %), with its heap
// allocations (none allowed). The player alone is the baseline.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "OrvaneNextKit/Media/Foley/SoundFab3FoleySynthesis.h"
#include "OrvaneNextKit/Media/Foley/SoundFabPlaybackChain.h"
#include "bench/Support/AllocationCounter.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kBlockFrames = 512;
constexpr double kBlockBudgetSeconds = kBlockFrames / 44100.0;

void runBlocks(benchmark::State& state, bool withEffects) {
    auto engine = platform::makeNullAudioEngine();
    std::shared_ptr<platform::AudioPlayerNode> player;
    if (withEffects) {
        player = buildSoundFabPlaybackChain(*engine, SoundFabAcousticSpace::studioIndoor).player;
    } else {
        player = std::make_shared<platform::AudioPlayerNode>();
        engine->attach(player);
        engine->connect(*player, engine->mainMixerNode(), *platform::AudioFormat::standard(44100, 2));
    }
    engine->start();
    player->play();

    std::vector<std::shared_ptr<const platform::PcmBuffer>> cues;
    for (auto cue : allCases<SoundFab3FoleyCue>()) cues.push_back(makeVariantBuffer(cue, 0));
    std::size_t next = 0;
    std::vector<float> left(kBlockFrames), right(kBlockFrames);

    std::uint64_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The main thread keeps the queue fed, as a busy user would.
        if (player->queuedBufferCount() < 2) player->scheduleBuffer(cues[next++ % cues.size()]);
        const auto before = bench::allocationCount();
        const auto start = Clock::now();
        engine->renderBlock(left.data(), right.data(), kBlockFrames);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += bench::allocationCount() - before;
        benchmark::DoNotOptimize(left.data());
    }
    const double perBlock = seconds / static_cast<double>(state.iterations());
    state.counters["us/block"] = 1e6 * perBlock;
    state.counters["realtime_share_%"] = 100.0 * perBlock / kBlockBudgetSeconds;
    state.counters["allocs/block"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_CallbackBlockFoleyChain(benchmark::State& state) { runBlocks(state, true); }
void BM_CallbackBlockPlayerOnlyBaseline(benchmark::State& state) { runBlocks(state, false); }

}  // namespace

BENCHMARK(BM_CallbackBlockFoleyChain);
BENCHMARK(BM_CallbackBlockPlayerOnlyBaseline);
BENCHMARK_MAIN();
