// How much of a frame the bridge takes while 200 devices connect to one host
// at once and each sends a share code. Target: the longest frame's bridge
// work stays well inside the 16.7 ms frame of a 60 Hz loop. Printed as the
// share of that budget and as a ratio of the unavoidable work measured in
// the same run: decoding the 200 codes back to back.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "OrvaneNextKit/Sync/Bridge/OrvaneBonjourBridge.h"
#include "tests/Bridge/BridgeTestSupport.h"
#include "tests/Bridge/LoopbackServiceDiscovery.h"

using namespace orvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDevices = 200;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this thread: on a busy machine the wall time of a frame also
// holds the time other processes had the core.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_DecodeFramedPacket(benchmark::State& state) {
    const auto code = testing::framedCode("Bench Van");
    const std::vector<std::uint8_t> bytes(code.begin(), code.end());
    for (auto _ : state) benchmark::DoNotOptimize(OrvaneBonjourBridge::decodeFramedPacket(bytes));
}

void BM_FrameWorkWhile200DevicesConnect(benchmark::State& state) {
    std::vector<std::string> codes;
    for (int i = 0; i < kDevices; ++i) codes.push_back(testing::framedCode("Device " + std::to_string(i)));

    // The unavoidable work: every code decoded once, back to back.
    const auto decodeStart = Clock::now();
    for (const auto& code : codes) {
        const std::vector<std::uint8_t> bytes(code.begin(), code.end());
        benchmark::DoNotOptimize(OrvaneBonjourBridge::decodeFramedPacket(bytes));
    }
    const double decodeAllMs = msSince(decodeStart);

    double worstFrameMs = 0, worstFrameCpuMs = 0, totalWorkMs = 0, syncMs = 0;
    std::size_t frames = 0, synced = 0;
    for (auto _ : state) {
        platform::MainQueue queue;
        OrvaneBonjourBridge bridge(std::make_shared<testing::LoopbackServiceDiscovery>(), queue);
        std::size_t received = 0;
        bridge.startHost("Bench Host", [&](const Orvane3DBlueprint&) { ++received; });
        queue.runUntil([&] { return bridge.lastStatus.get() == "Hosting Live Sync (Bench Host)"; },
                       std::chrono::seconds(10));
        const auto port = bridge.listener->port();

        std::atomic<bool> finished{false};
        std::thread devices([&] {
            std::vector<std::unique_ptr<testing::LoopbackClient>> clients;
            for (int i = 0; i < kDevices; ++i) clients.push_back(std::make_unique<testing::LoopbackClient>(port));
            for (int i = 0; i < kDevices; ++i)
                clients[static_cast<std::size_t>(i)]->send(codes[static_cast<std::size_t>(i)]);
            while (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });

        // The frame loop: drain the queue, then wait for the next frame slot.
        const auto start = Clock::now();
        std::vector<double> work;
        while (received < kDevices && msSince(start) < 30'000) {
            const auto frameStart = Clock::now();
            const double cpuStart = threadCpuMs();
            queue.drain();
            worstFrameCpuMs = std::max(worstFrameCpuMs, threadCpuMs() - cpuStart);
            work.push_back(msSince(frameStart));
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16'667));
        }
        syncMs = msSince(start);
        finished = true;
        devices.join();
        bridge.stop();
        queue.drain();

        worstFrameMs = std::max(worstFrameMs, *std::max_element(work.begin(), work.end()));
        for (double w : work) totalWorkMs += w;
        frames += work.size();
        synced = received;
        state.SetIterationTime(syncMs / 1000.0);
    }
    state.counters["devices_synced"] = static_cast<double>(synced);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["worst_frame_ms"] = worstFrameMs;
    state.counters["mean_frame_ms"] = totalWorkMs / static_cast<double>(frames);
    state.counters["worst_frame_cpu_ms"] = worstFrameCpuMs;
    state.counters["worst_frame_of_budget"] = worstFrameMs / kFrameBudgetMs;
    state.counters["worst_frame_cpu_of_budget"] = worstFrameCpuMs / kFrameBudgetMs;
    state.counters["decode_all_200_ms"] = decodeAllMs;
    state.counters["worst_frame_x_decode_all"] = worstFrameMs / decodeAllMs;
}

}  // namespace

BENCHMARK(BM_DecodeFramedPacket);
BENCHMARK(BM_FrameWorkWhile200DevicesConnect)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
