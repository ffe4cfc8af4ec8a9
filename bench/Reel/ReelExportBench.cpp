// The reel sheet's export (1080 × 1920, 60 fps, 90 frames, no snapshot) end
// to end, drawing included, against the ffmpeg command-line tool encoding the
// same 90 frames, drawn beforehand, with libx265 at the same bit rate.
// Target: our export no slower than the ffmpeg baseline at its default
// preset. Also shown: the baseline at our own speed preset, and one frame's
// drawing alone.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "OrvaneNextKit/Media/Reel/OrvaneViralClipExporter.h"
#include "OrvaneNextKit/Media/Reel/ReelFrameDrawing.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kFps = 60;
// At 60 fps this is a clip of 1.5 seconds.
constexpr int kFrames = 90;
constexpr std::array<double, 3> kMint{0.08, 0.88, 0.78};

// Best times in seconds, shared between the benchmarks, which fill it through record(), and main,
// which reads it afterwards. Wall time sits under the plain name and processor time under the name
// plus " cpu".
std::map<std::string, double>& secondsByName() {
    static std::map<std::string, double> table;
    return table;
}

const fs::path& scratchDir() {
    static const fs::path dir = [] {
        // The process id keeps two runs at the same time out of each other's files. main removes
        // the folder at the end.
        auto d = fs::temp_directory_path() / ("bench_reel_" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The 90 frames as raw B, G, R, A, drawn once before anything is timed.
const fs::path& preDrawnFrames() {
    // The static initialiser runs on the first call and later calls reuse the file, so both ffmpeg
    // baselines read identical input. The stream closes when the lambda returns, before ffmpeg
    // opens the file.
    static const fs::path file = [] {
        const fs::path path = scratchDir() / "frames.bgra";
        std::ofstream out(path, std::ios::binary);
        orvane::platform::CanvasImage image(kWidth, kHeight);
        auto canvas = orvane::platform::Canvas::onImage(image);
        for (int i = 0; i < kFrames; ++i) {
            orvane::drawReelFrame(*canvas, {kMint, nullptr, kWidth, kHeight, kFrames}, i);
            canvas->flush();
            // ffmpeg is told only the frame size and pixel format, so it expects rows of exactly
            // 1080 × 4 = 4320 bytes. Any padding in bytesPerRow() would shift the picture. A frame
            // is then 8,294,400 bytes.
            out.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<std::streamsize>(image.bytesPerRow() * kHeight));
        }
        return path;
    }();
    return file;
}

// Processor seconds used so far by this process (all threads) or by the
// children it has waited for. On a shared machine these say more than the
// wall clock.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    // User and system time are added, so work spread over several threads can exceed the wall
    // time.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void record(const std::string& name, benchmark::State& state, double seconds, double cpu) {
    // Takes effect because the benchmarks that call record() are registered with UseManualTime.
    state.SetIterationTime(seconds);
    state.counters["cpu_s"] = cpu;
    auto& slot = secondsByName()[name];
    // operator[] creates a missing entry as 0, so 0 stands for no result yet. After that the
    // smallest value wins: 3.1, 2.9 and 3.0 leave 2.9. Wall and processor minima are kept
    // separately and may come from different iterations.
    slot = slot == 0 ? seconds : std::min(slot, seconds);
    auto& cpuSlot = secondsByName()[name + " cpu"];
    cpuSlot = cpuSlot == 0 ? cpu : std::min(cpuSlot, cpu);
}

void BM_ReelExportSheetClip(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(RUSAGE_SELF);
        auto task = orvane::OrvaneViralClipExporter::exportVerticalReel("", "", kMint, std::nullopt, kWidth, kHeight,
                                                                         kFps, kFrames, scratchDir() / "ours.mp4");
        // get() blocks until the export has finished, so the clock must be read after it.
        const auto receipt = task.get();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        record("ours", state, seconds, cpuSeconds(RUSAGE_SELF) - cpuStart);
        state.counters["KB"] = receipt.sizeKB();
    }
}

void ffmpegBaseline(benchmark::State& state, const std::string& name, const std::string& preset) {
    // Called ahead of the timing loop so that drawing the frames is not charged to ffmpeg.
    const fs::path frames = preDrawnFrames();
    const fs::path out = scratchDir() / (name + ".mp4");
    // -y lets a repeated iteration overwrite its output, and -nostdin stops ffmpeg from reading
    // the terminal. -g equals the frame rate, which allows at most one second between keyframes.
    std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) +
                          "x" + std::to_string(kHeight) + " -r " + std::to_string(kFps) + " -i '" + frames.string() +
                          "' -c:v libx265 -b:v 4800k -g " + std::to_string(kFps) +
                          " -tag:v hvc1 -pix_fmt yuv420p -x265-params log-level=error";
    // Without the option, libx265 runs at its own default preset.
    if (!preset.empty()) command += " -preset " + preset;
    command += " '" + out.string() + "'";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(RUSAGE_CHILDREN);
        // system() returns once the shell has ended and been waited for, which is what makes its
        // time show up in RUSAGE_CHILDREN.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        record(name, state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
               cpuSeconds(RUSAGE_CHILDREN) - cpuStart);
        state.counters["KB"] = static_cast<double>(fs::file_size(out)) / 1024;
    }
}

// The names passed here are also the keys that main hands to ratio(), so the two must change
// together.
void BM_FfmpegCliX265DefaultPreset(benchmark::State& state) { ffmpegBaseline(state, "ffmpeg-default", ""); }
void BM_FfmpegCliX265OurPreset(benchmark::State& state) { ffmpegBaseline(state, "ffmpeg-ultrafast", "ultrafast"); }

void BM_DrawOneReelFrame(benchmark::State& state) {
    orvane::platform::CanvasImage image(kWidth, kHeight);
    auto canvas = orvane::platform::Canvas::onImage(image);
    std::int64_t i = 0;
    for (auto _ : state) {
        // The index wraps from 89 back to 0, so the average covers the whole clip and not one
        // frame's content.
        orvane::drawReelFrame(*canvas, {kMint, nullptr, kWidth, kHeight, kFrames}, i++ % kFrames);
        canvas->flush();
        benchmark::DoNotOptimize(image.data());
    }
}

}  // namespace

BENCHMARK(BM_DrawOneReelFrame)->Unit(benchmark::kMillisecond);
// Three iterations give record() a minimum to choose from; the ffmpeg baselines below run once.
BENCHMARK(BM_ReelExportSheetClip)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegCliX265OurPreset)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FfmpegCliX265DefaultPreset)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so anything left is a mistyped option,
    // and the program stops before the long runs start.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& t = secondsByName();
    auto ratio = [&](const std::string& baseline) {
        for (const std::string suffix : {"", " cpu"}) {
            auto ours = t.find("ours" + suffix), base = t.find(baseline + suffix);
            // Skips a comparison when either side was filtered out or failed, and avoids dividing
            // by zero.
            if (ours == t.end() || base == t.end() || base->second <= 0) continue;
            std::printf("reel export%s %.2f s vs %s%s %.2f s: %.2fx the baseline (target <= 1.00)\n",
                        suffix.c_str(), ours->second, baseline.c_str(), suffix.c_str(), base->second,
                        ours->second / base->second);
        }
    };
    ratio("ffmpeg-default");
    ratio("ffmpeg-ultrafast");
    if (auto ours = t.find("ours"); ours != t.end()) {
        std::printf("reel export %.2f s vs 2.41 s stretch: %.2fx\n", ours->second, ours->second / 2.41);
    }
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so a leftover file cannot turn a
    // finished run into a crash.
    fs::remove_all(scratchDir(), ignored);
    return 0;
}
