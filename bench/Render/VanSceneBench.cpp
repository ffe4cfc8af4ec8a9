// Frames per second of the van scene drawn headless (EGL; on machines
// without a GPU that is Mesa's CPU rasteriser), and the time from process
// start to the first finished frame of the application binary.
// Targets: 60 fps at 960 × 680 with 4× MSAA and the 2048 shadow map;
// a drag through the orbit control at 30 fps or more on a CPU rasteriser;
// clouds on at 20 fps or more; first frame under 600 ms with the driver's
// shader cache warm.
//
// Each frame is the app's frame: the per-frame callback, the draw (made
// every frame for the cost figures; as the window draws, a picture that
// did not change is not drawn again), glFinish (so the rasteriser's work
// is counted), then the main-queue job that steps the store. The lighter variants are baselines from the same run, to show
// what multisampling and the shadow cost. `cpu_ms/frame` counts every
// thread of the process and is the steadier figure on a shared machine.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/Render/EglHeadlessContext.h"
#include "Platform/Render/SceneRenderer.h"
#include "Trailwick3D/TrailwickSceneView.h"

namespace {

using orvane::platform::AntialiasingMode;
using orvane::platform::EglHeadlessContext;
using orvane::platform::MainQueue;
using trailwick::TrailwickSceneView;
using trailwick::TrailwickStore;

EglHeadlessContext* sharedContext() {
    static std::unique_ptr<EglHeadlessContext> context = EglHeadlessContext::create();
    return context.get();
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

enum class Variant { full, noMultisampling, noShadow };

struct Motion {
    /// Every frame drawn whether or not the picture changed: the cost of a
    /// frame's drawing itself.
    bool drawEveryFrame = true;
    bool orbitDrag = false;  // a drag through the orbit control, a few pixels a frame
    orvane::platform::QualityAdaptation adaptation = orvane::platform::QualityAdaptation::never;
};

void runScene(benchmark::State& state, int width, int height, Variant variant, bool clouds, Motion motion = {}) {
    EglHeadlessContext* context = sharedContext();
    if (context == nullptr || !context->makeCurrent()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    state.SetLabel(context->rendererName());
    MainQueue queue;
    TrailwickStore store;
    if (clouds) store.toggleClouds();
    // A few seconds in: the bed and the sag have settled, as they are on
    // screen except right after a build action. With clouds on, the drift
    // still moves a shadow caster every frame.
    for (int i = 0; i < 600; ++i) store.step(1.0f / 60.0f);
    TrailwickSceneView sceneView(store);
    TrailwickSceneView::Context viewContext{sceneView.makeCoordinator(trailwick::SceneResources::standard(), queue)};
    auto view = sceneView.makeSCNView(viewContext);
    if (variant == Variant::noMultisampling) view->antialiasingMode = AntialiasingMode::none;
    if (variant == Variant::noShadow) viewContext.coordinator->sunLight()->castsShadow = false;
    view->qualityAdaptation = motion.adaptation;

    double time = 0;
    int step = 0;
    auto frame = [&] {
        time += 1.0 / 60.0;
        if (motion.orbitDrag) {
            // Back and forth across the view, 4 px a frame.
            const int phase = step++ % 200;
            const float x = static_cast<float>(width) * 0.3f + 4.0f * static_cast<float>(phase < 100 ? phase : 200 - phase);
            view->mouseMoved({x, static_cast<float>(height) * 0.5f});
        }
        if (motion.drawEveryFrame) view->setNeedsDisplay();
        view->drawFrame(time, width, height);
        glFinish();
        queue.drain();
    };
    frame();  // programs, textures and targets are made on the first frame
    if (motion.orbitDrag) view->mouseDown(orvane::platform::MouseButton::left, {width * 0.3f, height * 0.5f}, {});
    const double cpuBefore = processCpuSeconds();
    const auto shadowBefore = view->renderer()->shadowPassCount();
    const auto drawnBefore = view->renderer()->frameCount();
    for (auto _ : state) frame();
    const double cpu = processCpuSeconds() - cpuBefore;
    const auto shadowPasses = view->renderer()->shadowPassCount() - shadowBefore;
    state.counters["drawn/frame"] = static_cast<double>(view->renderer()->frameCount() - drawnBefore) /
                                    static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["shadow_maps/frame"] =
        static_cast<double>(shadowPasses) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // CPU time of every thread (the rasteriser's too) per frame: steadier
    // than wall time on a shared machine.
    state.counters["cpu_ms/frame"] = cpu * 1000.0 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    view.reset();
}

void BM_VanScene_960x680_Msaa4_Shadow2048(benchmark::State& s) { runScene(s, 960, 680, Variant::full, false); }
void BM_VanScene_960x680_Clouds(benchmark::State& s) { runScene(s, 960, 680, Variant::full, true); }
void BM_VanScene_1920x1080_Msaa4_Shadow2048(benchmark::State& s) { runScene(s, 1920, 1080, Variant::full, false); }
void BM_Baseline_960x680_NoMsaa(benchmark::State& s) { runScene(s, 960, 680, Variant::noMultisampling, false); }
void BM_Baseline_960x680_NoShadow(benchmark::State& s) { runScene(s, 960, 680, Variant::noShadow, false); }

// As the window draws: a still scene is not drawn again; a drag through
// the orbit control and drifting clouds are drawn at lower cost on a CPU
// rasteriser (and at full quality again once at rest). The baselines are
// the same motions drawn at full quality every frame.
void BM_VanScene_960x680_Still(benchmark::State& s) {
    runScene(s, 960, 680, Variant::full, false, {false, false, orvane::platform::QualityAdaptation::onCpuRasterizer});
}
void BM_VanScene_960x680_OrbitDrag(benchmark::State& s) {
    runScene(s, 960, 680, Variant::full, false, {false, true, orvane::platform::QualityAdaptation::onCpuRasterizer});
}
void BM_Baseline_960x680_OrbitDrag_FullQuality(benchmark::State& s) {
    runScene(s, 960, 680, Variant::full, false, {false, true, orvane::platform::QualityAdaptation::never});
}
void BM_VanScene_960x680_Clouds_AsTheWindowDrawsThem(benchmark::State& s) {
    runScene(s, 960, 680, Variant::full, true, {false, false, orvane::platform::QualityAdaptation::onCpuRasterizer});
}

BENCHMARK(BM_VanScene_960x680_Msaa4_Shadow2048)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VanScene_960x680_Still)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VanScene_960x680_OrbitDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Baseline_960x680_OrbitDrag_FullQuality)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VanScene_960x680_Clouds_AsTheWindowDrawsThem)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VanScene_960x680_Clouds)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VanScene_1920x1080_Msaa4_Shadow2048)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Baseline_960x680_NoMsaa)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Baseline_960x680_NoShadow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Process start to the first frame on disk: `trailwick3d --screenshot` with
// one frame, timed from before the fork to the child's exit. This bounds the
// start-up from above (it includes writing the PNG and tearing down).
// With the driver's shader cache warm (Mesa keeps it under
// ~/.cache/mesa_shader_cache unless MESA_SHADER_CACHE_DIR says otherwise),
// and cold: an empty cache folder of its own for every start.
void startToFirstFrame(benchmark::State& state, bool coldShaderCache) {
    const std::string out = "/tmp/orvane-bench-first-frame-" + std::to_string(::getpid()) + ".png";
    const std::string cache = "/tmp/orvane-bench-shader-cache-" + std::to_string(::getpid());
    const std::string environment =
        coldShaderCache ? "rm -rf '" + cache + "' && MESA_SHADER_CACHE_DIR='" + cache + "' " : std::string();
    const std::string command =
        environment + "'" + TRAILWICK3D_BINARY + "' --screenshot '" + out + "' --frames 1 2>/dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError("trailwick3d --screenshot failed");
            break;
        }
        state.SetIterationTime(elapsed);
    }
    std::remove(out.c_str());
    if (coldShaderCache) std::system(("rm -rf '" + cache + "'").c_str());
}
void BM_StartToFirstFrame(benchmark::State& s) { startToFirstFrame(s, false); }
void BM_StartToFirstFrame_ColdShaderCache(benchmark::State& s) { startToFirstFrame(s, true); }
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartToFirstFrame_ColdShaderCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
