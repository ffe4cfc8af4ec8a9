// The showcase export (60 frames of the van at each public size, caption
// and HEVC encoding included) against drawing the same 60 frames alone,
// measured in the same run. The encoder runs on its own threads while the
// next frame is drawn, so the export should cost little more than the
// drawing: the ratio printed at the end says how much. The machine may be
// busy with other work; the load average is printed beside the figures.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/Render/EglHeadlessContext.h"
#include "Platform/Render/SceneView.h"
#include "Trailwick3D/Showcase/ShowcaseExport.h"
#include "Trailwick3D/Showcase/ShowcaseOrbit.h"
#include "Trailwick3D/Showcase/ShowcaseSizes.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "Trailwick3D/TrailwickStore.h"

namespace {

namespace fs = std::filesystem;
using namespace trailwick::showcase;

constexpr int kFrames = 60;

std::map<std::string, double>& secondsByName() {
    static std::map<std::string, double> table;
    return table;
}

std::string sizeName(const benchmark::State& state) {
    return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
}

// The export's own loop without the writer: the scene view drawn along the
// orbit and read back, frame after frame.
void BM_DrawAlone(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::string error;
    auto context = orvane::platform::EglHeadlessContext::create(&error);
    if (!context) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        trailwick::TrailwickStore store;
        orvane::platform::MainQueue frameQueue;
        trailwick::TrailwickSceneView sceneView(store);
        trailwick::TrailwickSceneView::Context viewContext{
            sceneView.makeCoordinator(trailwick::SceneResources::standard(), frameQueue)};
        auto view = sceneView.makeSCNView(viewContext);
        for (int i = 0; i < kFrames; ++i) {
            view->orbitTo(static_cast<float>(yawDegAtFrame(i)), static_cast<float>(distanceScale(width, height)));
            view->drawFrame(secondsAtFrame(i), width, height);
            frameQueue.drain();
            benchmark::DoNotOptimize(view->snapshot());
        }
        view.reset();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        secondsByName()["draw " + sizeName(state)] = seconds;
    }
}

void BM_Export(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / ("bench_showcase_" + std::to_string(getpid()) + ".mp4");
    for (auto _ : state) {
        ShowcaseRequest request;
        request.output = file;
        request.width = static_cast<int>(state.range(0));
        request.height = static_cast<int>(state.range(1));
        request.frameCount = kFrames;
        request.caption = {{"Added 504 kg"},
                           {"Front axle 1435 / 2000 kg"},
                           {"Rear axle 1719 / 2430 kg"},
                           {"Power 6.9 days in winter"},
                           {"Water 12.0 days"}};
        request.encoder = "libx265";
        const auto start = std::chrono::steady_clock::now();
        ShowcaseExport job(std::move(request));
        if (job.wait() != ShowcaseJob::State::completed) {
            state.SkipWithError(job.error().c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        secondsByName()["export " + sizeName(state)] = seconds;
    }
    std::error_code ignored;
    fs::remove(file, ignored);
}

void publicSizes(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 2; ++i) b->Args({kVideoSizes[i].width, kVideoSizes[i].height});
}

}  // namespace

BENCHMARK(BM_DrawAlone)->Apply(publicSizes)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Export)->Apply(publicSizes)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double load[3] = {0, 0, 0};
    const int loads = getloadavg(load, 3);
    const auto& t = secondsByName();
    for (int i = 0; i < 2; ++i) {
        const std::string size = std::to_string(kVideoSizes[i].width) + "x" + std::to_string(kVideoSizes[i].height);
        const auto draw = t.find("draw " + size), exported = t.find("export " + size);
        if (draw == t.end() || exported == t.end() || draw->second <= 0) continue;
        std::printf(
            "showcase %s: %d frames exported in %.2f s (%.1f a second), drawn alone in %.2f s: %.2fx the "
            "drawing (load average %.2f)\n",
            size.c_str(), kFrames, exported->second, kFrames / exported->second, draw->second,
            exported->second / draw->second, loads > 0 ? load[0] : 0.0);
    }
    return 0;
}
