// The real app on a virtual X display of its own (Xvfb; the GL driver is
// then Mesa's CPU rasteriser).
//
// Start: from starting the process to the window's first presented frame,
// against the first picture drawn at full quality. Target: under 600 ms
// with the shader cache warm, under 1.2 s cold (an empty cache folder of its
// own for every start), on a quiet machine.
//
// Left alone: the window for 10 s once its picture is at rest, its CPU
// time read from /proc. Target: under 25 % of one core. Baseline: the same
// window while its 3D picture is drawn for every frame at full quality, as
// every frame of an idle window was drawn before (clouds on, so the drift
// changes the picture each frame, and the lowered drawing of a moving
// picture turned off).
//
// `load1` is the machine's load average at the end: the figures are only
// comparable between runs on an equally quiet machine.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/App/RealWindowSession.h"

namespace {

using orvane::testing::AppUnderTest;
using orvane::testing::VirtualDisplay;

constexpr double kPatience = 180;
constexpr double kMeasureSeconds = 10;

// utime + stime of a process, seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
        if (i == 15) break;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

auto contains(std::string text) {
    return [text](const std::string& line) { return line.find(text) != std::string::npos; };
}

enum class Mode { leftAlone, redrawnEveryFrame };

void runWindow(benchmark::State& state, Mode mode) {
    if (mode == Mode::redrawnEveryFrame) {
        ::setenv("ORVANE_ADAPTIVE_QUALITY", "0", 1);
    } else {
        ::unsetenv("ORVANE_ADAPTIVE_QUALITY");
    }
    for (auto _ : state) {
        VirtualDisplay display(1280, 900);
        if (!display.running()) {
            state.SkipWithError(display.error().c_str());
            break;
        }
        AppUnderTest app(display, {"--size", "960x680"});
        if (!app.started() || !app.waitForLine(contains("trailwick3d: window ready"), kPatience)) {
            state.SkipWithError("the window did not open");
            break;
        }
        std::string id = display.xdotoolOutput("search --sync --name '^Trailwick 3D$'");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        if (mode == Mode::redrawnEveryFrame) {
            const std::size_t from = app.lineCount();
            display.xdotool("mousemove --window " + id + " 480 300 key 2");
            if (!app.waitForLine(contains("cloud deck"), kPatience, from)) {
                state.SkipWithError("the clouds did not turn on");
                break;
            }
        }
        // The pointer leaves the window, as a person's does.
        display.xdotool("mousemove 2 2");
        if (mode == Mode::leftAlone) {
            // Once the opening settle has come to rest, and stays so.
            std::size_t from = 0;
            for (;;) {
                const auto rest = app.waitForLine(contains("trailwick3d: scene at rest"), kPatience, from);
                if (!rest) {
                    state.SkipWithError("the scene did not come to rest");
                    return;
                }
                if (!app.waitForLine(contains("trailwick3d: scene moving"), 1.0, *rest + 1)) break;
                from = *rest + 1;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        const double cpuBefore = cpuSeconds(app.pid());
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
        const double cpu = cpuSeconds(app.pid()) - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        state.SetIterationTime(wall);
        state.counters["cpu_%_of_one_core"] = 100.0 * cpu / wall;
        state.counters["load1"] = loadAverage();
    }
    ::unsetenv("ORVANE_ADAPTIVE_QUALITY");
}

// From starting the process to the window's first presented frame (the
// app says "window ready" right after it), on the same virtual display.
// Baseline: the first picture drawn at full quality (adaptation off).
// Cold: Mesa's shader cache (~/.cache/mesa_shader_cache unless
// MESA_SHADER_CACHE_DIR says otherwise) starts empty every time.
void startToFirstWindowFrame(benchmark::State& state, bool fullQualityFirst, bool coldShaderCache = false) {
    if (fullQualityFirst) {
        ::setenv("ORVANE_ADAPTIVE_QUALITY", "0", 1);
    } else {
        ::unsetenv("ORVANE_ADAPTIVE_QUALITY");
    }
    const std::string cache = "/tmp/orvane-bench-window-shader-cache-" + std::to_string(::getpid());
    const char* previousCache = std::getenv("MESA_SHADER_CACHE_DIR");
    const std::string keptCache = previousCache ? previousCache : "";
    for (auto _ : state) {
        state.PauseTiming();
        VirtualDisplay display(1280, 900);
        if (coldShaderCache) {
            std::filesystem::remove_all(cache);
            ::setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
        }
        state.ResumeTiming();
        if (!display.running()) {
            state.SkipWithError(display.error().c_str());
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        AppUnderTest app(display, {"--size", "960x680"});
        if (!app.started() || !app.waitForLine(contains("trailwick3d: window ready"), kPatience)) {
            state.SkipWithError("the window did not open");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["load1"] = loadAverage();
    }
    ::unsetenv("ORVANE_ADAPTIVE_QUALITY");
    if (coldShaderCache) {
        std::filesystem::remove_all(cache);
        if (previousCache) {
            ::setenv("MESA_SHADER_CACHE_DIR", keptCache.c_str(), 1);
        } else {
            ::unsetenv("MESA_SHADER_CACHE_DIR");
        }
    }
}
void BM_StartToFirstWindowFrame(benchmark::State& s) { startToFirstWindowFrame(s, false); }
void BM_StartToFirstWindowFrame_ColdShaderCache(benchmark::State& s) { startToFirstWindowFrame(s, false, true); }
void BM_Baseline_StartToFirstWindowFrame_FullQualityFirst(benchmark::State& s) { startToFirstWindowFrame(s, true); }

void BM_WindowLeftAlone_10s(benchmark::State& s) { runWindow(s, Mode::leftAlone); }
void BM_Baseline_WindowDrawnEveryFrame_10s(benchmark::State& s) { runWindow(s, Mode::redrawnEveryFrame); }

BENCHMARK(BM_StartToFirstWindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartToFirstWindowFrame_ColdShaderCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_StartToFirstWindowFrame_FullQualityFirst)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WindowLeftAlone_10s)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Baseline_WindowDrawnEveryFrame_10s)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
