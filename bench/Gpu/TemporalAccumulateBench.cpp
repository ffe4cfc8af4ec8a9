// One 960 × 680 frame of temporal accumulation: encoded, committed and
// waited for on the GPU facility (a headless context; llvmpipe where there
// is no GPU), beside the CPU reference of the same per-pixel rules. Wall
// time is what counts: llvmpipe works on its own threads. The run ends
// with the GPU path's speed as a ratio to the CPU reference.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "OrvaneNextKit/Rendering/Temporal/TemporalReSTIRAccumulator.h"
#include "tests/Gpu/HeadlessGpu.h"
#include "tests/Gpu/TemporalReSTIRReference.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::testing;

namespace {

// The benchmark names in main and the keys in printRatio spell out this size, so change them
// together.
constexpr int kWidth = 960;
constexpr int kHeight = 680;

// Input shared by both paths: two camera matrices used in turn, and per-pixel world positions and
// colours stored row by row, with pixel (x, y) at y * kWidth + x.
struct Scene {
    Float4x4 viewProj[2];
    std::vector<Float4> positions;
    std::vector<Rgba8> colors;
};

// Built on first use and then reused, with a fixed seed, so the GPU and CPU benchmarks work on
// identical data.
const Scene& scene() {
    static const Scene made = [] {
        Scene s;
        const Float4x4 projection = glm::perspective(glm::radians(60.0f), float(kWidth) / kHeight, 0.1f, 100.0f);
        s.viewProj[0] = projection * glm::lookAt(Float3{0, 1, 6}, Float3{0, 0.5f, 0}, Float3{0, 1, 0});
        // The second camera is shifted by 0.1 sideways and 0.1 forwards, so the same world points
        // land on slightly different screen positions from one frame to the next.
        s.viewProj[1] = projection * glm::lookAt(Float3{0.1f, 1, 5.9f}, Float3{0.02f, 0.5f, 0}, Float3{0, 1, 0});
        const Float4x4 inverse = glm::inverse(s.viewProj[0]);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> depth(0.2f, 0.97f);
        std::uniform_int_distribution<int> channel(0, 255);
        std::uniform_real_distribution<float> unit(0, 1);
        s.positions.resize(std::size_t{kWidth} * kHeight);
        s.colors.resize(s.positions.size());
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Takes the pixel centre to clip space and back through the first camera. Pixel
                // (0, 0) becomes about (-0.999, 0.999), as y is flipped to put row 0 at the top.
                Float4 p = inverse * Float4{2 * (x + 0.5f) / kWidth - 1, 1 - 2 * (y + 0.5f) / kHeight, depth(rng), 1};
                // The perspective divide has to come first, because w is then reused as a flag: 0
                // for about a tenth of the pixels, 1 for the rest.
                p /= p.w;
                p.w = unit(rng) < 0.1f ? 0.0f : 1.0f;  // some sky
                const std::size_t i = std::size_t(y) * kWidth + x;
                s.positions[i] = p;
                s.colors[i] = {std::uint8_t(channel(rng)), std::uint8_t(channel(rng)), std::uint8_t(channel(rng)), 255};
            }
        }
        return s;
    }();
    return made;
}

void gpuAccumulate(benchmark::State& state) {
    HeadlessGpu& gpu = HeadlessGpu::shared();
    if (gpu.device == nullptr) {
        state.SkipWithError(("no GPU device: " + gpu.error).c_str());
        return;
    }
    // Made once before the loop, so building the kernel is not part of the measured time.
    auto accumulator = TemporalReSTIRAccumulator::make(gpu.device);
    if (!accumulator->isReady()) {
        state.SkipWithError("the kernel did not build");
        return;
    }
    // Uploads tightly packed rows, so the source must hold exactly 652,800 pixels in the given
    // format: 2,611,200 bytes at 4 bytes each, 10,444,800 at 16.
    auto texture = [&](GpuPixelFormat format, const void* bytes) {
        GpuTextureDescriptor descriptor;
        descriptor.format = format;
        descriptor.width = kWidth;
        descriptor.height = kHeight;
        auto made = gpu.device->makeTexture(descriptor);
        made->upload(bytes, std::size_t{kWidth} * kHeight * bytesPerPixel(format));
        return made;
    };
    const Scene& s = scene();
    auto positions = texture(GpuPixelFormat::rgba32Float, s.positions.data());
    auto colors = texture(GpuPixelFormat::rgba8Unorm, s.colors.data());

    int frame = 0;
    for (auto _ : state) {
        auto commands = gpu.device->makeCommandBuffer();
        auto shown = accumulator->encodeTemporalAccumulate(*commands, positions, colors, s.viewProj[frame++ % 2], 0.1f);
        commands->commit();
        // Without this wait the loop would time only encoding and submission, not the work itself.
        commands->waitUntilCompleted();
        benchmark::DoNotOptimize(shown.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Carries its own history from frame to frame, starting from the current colours, and alternates
// the cameras in the same order as the GPU benchmark.
void cpuReference(benchmark::State& state) {
    const Scene& s = scene();
    std::vector<Rgba8> history = s.colors;
    int frame = 0;
    for (auto _ : state) {
        const TemporalReSTIRUniforms uniforms(s.viewProj[frame++ % 2], kWidth, kHeight, 0.1f, 0);
        auto result = temporalAccumulateReference(s.positions, s.colors, history, uniforms);
        // The reference reads 8-bit history, so each result is rounded back to 8 bits before the
        // next frame. This conversion is inside the timed loop.
        for (std::size_t i = 0; i < history.size(); ++i) {
            history[i] = {toUnorm8(result.color[i].r), toUnorm8(result.color[i].g), toUnorm8(result.color[i].b), 255};
        }
        benchmark::DoNotOptimize(history.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Passes runs on to the console output while remembering one time per benchmark name; with
// repetitions, the last one stays.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Aggregates and failed runs are left out, so a missing GPU leaves no entry and
            // printRatio stays silent.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The value is in the run's own time unit, milliseconds for both benchmarks here.
                // The ratio holds only while the two registrations share a unit.
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio() const {
        // The library appends "/real_time" to the name because of UseRealTime, so the keys need
        // that suffix.
        const auto gpu = seconds_.find("temporal/gpu/960x680/real_time");
        const auto cpu = seconds_.find("temporal/cpu_reference/960x680/real_time");
        if (gpu == seconds_.end() || cpu == seconds_.end()) return;
        // CPU time over GPU time: 40 ms against 10 ms prints 4.00x.
        std::printf("\nTemporal accumulation of a 960x680 frame, GPU path vs CPU reference in this run: %.2fx "
                    "(higher is faster)\n",
                    cpu->second / gpu->second);
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("temporal/gpu/960x680", gpuAccumulate)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("temporal/cpu_reference/960x680", cpuReference)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, since the reporter's map is filled only while benchmarks report.
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
