// The frame quality gate.
//
//  - auditPhotorealism on a 1080 × 1920 portrait frame (target under 5 ms),
//    beside drawing its thumbnail alone (the Cairo scaling it cannot avoid).
//  - runFullAudit on a frame of the application rendered by
//    `trailwick3d --screenshot` (target under 400 ms), beside the `tesseract`
//    command-line tool reading the same PNG with the same settings, and
//    beside runFullAudit with a recogniser made afresh (model loading
//    included, as the command-line tool must).
//
// Wall time and processor time are both reported: on a shared machine the
// processor time says more.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"
#include "Platform/Canvas/Canvas.h"
#include "Platform/Ocr/TextRecognizer.h"

namespace {

namespace fs = std::filesystem;
namespace gate = orvane::OrvaneRealismAndOCRGate;
using orvane::platform::CanvasImage;

// ---------------------------------------------------------------------------
// [SECTION] Frames and clocks
// ---------------------------------------------------------------------------

const fs::path& scratchDir() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("bench_audit_" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A portrait frame with a sky-like gradient, a dark floor and fine noise, so
// no stage of the audit sees a trivially uniform picture.
const CanvasImage& portraitFrame() {
    static const CanvasImage image = [] {
        constexpr int w = 1080, h = 1920;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        std::uint32_t seed = 12345;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = static_cast<int>(seed >> 28) - 8;
                const double t = static_cast<double>(y) / h;
                const int base = y < h * 2 / 3 ? static_cast<int>(230 - 150 * t) : 40;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(std::clamp(base - 30 + noise, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(base - 10 + noise, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(base + 10 + noise, 0, 255));
                p[3] = 255;
            }
        }
        return *CanvasImage::fromRGBA(rgba, w, h, false);
    }();
    return image;
}

// The application's window as it renders, written by its own screenshot
// command. Nothing when the application cannot render here.
const std::optional<fs::path>& appFramePath() {
    static const std::optional<fs::path> path = []() -> std::optional<fs::path> {
        const fs::path out = scratchDir() / "app-frame.png";
        const std::string command =
            std::string("'") + TRAILWICK3D_BINARY + "' --screenshot '" + out.string() + "' --frames 30 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(out)) return std::nullopt;
        return out;
    }();
    return path;
}

std::optional<CanvasImage> appFrame() {
    if (!appFramePath()) return std::nullopt;
    return CanvasImage::readFile(*appFramePath());
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Best wall and processor seconds per named measurement, for the ratios.
struct Best {
    double wall = 0;
    double cpu = 0;
};
std::map<std::string, Best>& bestByName() {
    static std::map<std::string, Best> table;
    return table;
}

void record(const std::string& name, benchmark::State& state, double wall, double cpu) {
    state.SetIterationTime(wall);
    auto& best = bestByName()[name];
    best.wall = best.wall == 0 ? wall : std::min(best.wall, wall);
    best.cpu = best.cpu == 0 ? cpu : std::min(best.cpu, cpu);
    state.counters["cpu_ms"] = cpu * 1000;
}

template <typename Work>
void timeEach(benchmark::State& state, const std::string& name, int who, Work&& work) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(who);
        if (!work()) {
            state.SkipWithError((name + " failed").c_str());
            return;
        }
        record(name, state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
               cpuSeconds(who) - cpuStart);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Image statistics
// ---------------------------------------------------------------------------

void BM_AuditPhotorealism_1080x1920(benchmark::State& state) {
    const CanvasImage& frame = portraitFrame();
    timeEach(state, "photorealism", RUSAGE_SELF, [&] {
        benchmark::DoNotOptimize(gate::auditPhotorealism(frame, 1.0));
        return true;
    });
}

void BM_ThumbnailDrawingOnly_1080x1920(benchmark::State& state) {
    const CanvasImage& frame = portraitFrame();
    const auto size = gate::thumbnailSize(frame.width(), frame.height());
    timeEach(state, "thumbnail", RUSAGE_SELF, [&] {
        CanvasImage thumbnail(static_cast<int>(size.width), static_cast<int>(size.height));
        auto canvas = orvane::platform::Canvas::onImage(thumbnail, orvane::platform::CanvasOrigin::topLeft);
        canvas->drawImage(frame, {0, 0, static_cast<double>(size.width), static_cast<double>(size.height)},
                          orvane::platform::ScalingQuality::medium);
        canvas->flush();
        benchmark::DoNotOptimize(thumbnail.data());
        return true;
    });
}

// ---------------------------------------------------------------------------
// [SECTION] Full audit of an application frame
// ---------------------------------------------------------------------------

void BM_RunFullAudit_AppFrame(benchmark::State& state) {
    const auto frame = appFrame();
    if (!frame) {
        state.SkipWithError("trailwick3d --screenshot did not produce a frame");
        return;
    }
    // The first run loads the model; the gate keeps the engine for later runs.
    const auto first = gate::runFullAudit("trailwick3d", *frame, 1.0);
    timeEach(state, "full audit", RUSAGE_SELF, [&] {
        benchmark::DoNotOptimize(gate::runFullAudit("trailwick3d", *frame, 1.0));
        return true;
    });
    state.counters["lines"] = static_cast<double>(first.ocr.recognizedTokenCount);
    state.counters["score"] = static_cast<double>(first.realismScoreOutOf100);
}

void BM_RunFullAudit_AppFrame_FreshRecognizer(benchmark::State& state) {
    const auto frame = appFrame();
    if (!frame) {
        state.SkipWithError("trailwick3d --screenshot did not produce a frame");
        return;
    }
    timeEach(state, "full audit, fresh recogniser", RUSAGE_SELF, [&] {
        auto recognizer = orvane::platform::makeTesseractTextRecognizer();
        benchmark::DoNotOptimize(gate::runFullAudit("trailwick3d", *frame, 1.0, *recognizer));
        return true;
    });
}

// The command-line tool with the settings of the gate's fast level: the
// English LSTM model, automatic layout, no dictionaries.
void BM_TesseractCli_AppFrame(benchmark::State& state) {
    if (!appFramePath()) {
        state.SkipWithError("trailwick3d --screenshot did not produce a frame");
        return;
    }
    const std::string command =
        "tesseract '" + appFramePath()->string() +
        "' - --oem 1 --psm 3 -c load_system_dawg=0 -c load_freq_dawg=0 -c load_unambig_dawg=0 "
        "-c load_punc_dawg=0 -c load_number_dawg=0 -c load_bigram_dawg=0 >/dev/null 2>&1";
    timeEach(state, "tesseract cli", RUSAGE_CHILDREN, [&] { return std::system(command.c_str()) == 0; });
}

}  // namespace

BENCHMARK(BM_AuditPhotorealism_1080x1920)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ThumbnailDrawingOnly_1080x1920)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RunFullAudit_AppFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RunFullAudit_AppFrame_FreshRecognizer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TesseractCli_AppFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& t = bestByName();
    auto line = [&](const std::string& ours, const std::string& baseline, const char* target) {
        auto a = t.find(ours), b = t.find(baseline);
        if (a == t.end() || b == t.end() || b->second.wall <= 0 || b->second.cpu <= 0) return;
        std::printf("%s vs %s: wall %.1f ms / %.1f ms = %.2fx, cpu %.1f ms / %.1f ms = %.2fx%s\n", ours.c_str(),
                    baseline.c_str(), a->second.wall * 1000, b->second.wall * 1000, a->second.wall / b->second.wall,
                    a->second.cpu * 1000, b->second.cpu * 1000, a->second.cpu / b->second.cpu, target);
    };
    line("photorealism", "thumbnail", " (target: photorealism under 5 ms)");
    line("full audit", "tesseract cli", " (target: full audit under 400 ms)");
    line("full audit, fresh recogniser", "tesseract cli", "");
    std::error_code ignored;
    fs::remove_all(scratchDir(), ignored);
    return 0;
}
