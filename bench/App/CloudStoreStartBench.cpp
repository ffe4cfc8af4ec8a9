// The window and --screenshot with a cloud store that accepts connections
// and never answers (rediss:// at a port that only accepts, as a plain
// Redis given TLS or a stuck proxy behaves), against the same with no cloud
// setting (the embedded store), in one run.
//
// Target: the silent store delays the window's first presented frame, and
// a --screenshot run from start to exit, by no more than 100 ms. Starts with
// and without the store alternate; the counters give the medians of both,
// the median of the pairs' differences (`over_baseline_ms`) and the ratio
// of the medians. `load1` is the machine's load average at the end of the
// run: on a busy machine one start varies by a few hundred milliseconds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/App/RealWindowSession.h"
#include "tests/Stores/Support/SilentServer.h"

namespace {

using orvane::testing::AppUnderTest;
using orvane::testing::SilentServer;
using orvane::testing::VirtualDisplay;

constexpr double kPatience = 180;

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

enum class Run { firstFrame, screenshot };

// One start of the app on a fresh display: seconds to its first presented
// frame, or to the end of a --screenshot run; nothing if it failed.
std::optional<double> startOnce(Run run, const std::string& shot) {
    VirtualDisplay display(1280, 900);
    if (!display.running()) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    if (run == Run::firstFrame) {
        AppUnderTest app(display, {"--size", "960x680"});
        const auto ready = [](const std::string& line) {
            return line.find("trailwick3d: window ready") != std::string::npos;
        };
        if (!app.started() || !app.waitForLine(ready, kPatience)) return std::nullopt;
    } else {
        AppUnderTest app(display, {"--screenshot", shot, "--size", "960x680", "--frames", "2"});
        const auto status = app.started() ? app.waitForExit(kPatience) : std::nullopt;
        if (!status || *status != 0) return std::nullopt;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration starts the app twice, with no cloud setting and then with
// the silent store, so both see the same load; the iteration's time is the
// silent start's.
void measure(benchmark::State& state, Run run) {
    SilentServer server;
    if (!server.running()) {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string silent = "rediss://127.0.0.1:" + std::to_string(server.port()) + "/0";
    const std::string shot = "/tmp/orvane-bench-cloud-start-" + std::to_string(::getpid()) + ".png";
    std::vector<double> baseline, withSilentStore, differences;
    for (auto _ : state) {
        ::unsetenv("ORVANE_CLOUD_KV");
        const auto plain = startOnce(run, shot);
        ::setenv("ORVANE_CLOUD_KV", silent.c_str(), 1);
        const auto slowed = startOnce(run, shot);
        if (!plain || !slowed) {
            state.SkipWithError("the app did not start or the screenshot was not taken");
            break;
        }
        state.SetIterationTime(*slowed);
        baseline.push_back(*plain);
        withSilentStore.push_back(*slowed);
        differences.push_back(*slowed - *plain);
    }
    ::unsetenv("ORVANE_CLOUD_KV");
    std::filesystem::remove(shot);
    if (baseline.empty()) return;
    state.counters["baseline_median_ms"] = 1000 * median(baseline);
    state.counters["silent_median_ms"] = 1000 * median(withSilentStore);
    state.counters["over_baseline_ms"] = 1000 * median(differences);
    state.counters["ratio"] = median(withSilentStore) / median(baseline);
    state.counters["load1"] = loadAverage();
}

void BM_FirstWindowFrame_SilentCloudStore_vs_NoCloudSetting(benchmark::State& s) { measure(s, Run::firstFrame); }
void BM_Screenshot_SilentCloudStore_vs_NoCloudSetting(benchmark::State& s) { measure(s, Run::screenshot); }

BENCHMARK(BM_FirstWindowFrame_SilentCloudStore_vs_NoCloudSetting)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_Screenshot_SilentCloudStore_vs_NoCloudSetting)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
