// Loading USDZ packages from memory into scene nodes: each sample package,
// each of the van's own models, and the three van models together (the
// app's start-up cost; target under 20 ms). The zip scan alone is the
// baseline the loads are reported against.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Usd/Usdz.h"
#include "Platform/Usd/ZipArchive.h"

namespace {

using namespace orvane::platform;

// A path that cannot be opened gives an empty vector and no error, so a missing file shows up only
// in what the caller does with zero bytes.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The iterators walk the raw stream buffer, so no byte is skipped as whitespace. They do not
    // convert to a byte, so the braces pick the vector's range constructor, not a two-element
    // list.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string samplePath(const char* name) { return std::string(ORVANE_TESTDATA_DIR) + "/usdz/" + name + ".usdz"; }
std::string modelPath(const char* name) { return std::string(ORVANE_SOURCE_DIR) + "/Trailwick3D/FabAssets/" + name + ".usdz"; }

// Reads the package once before the loop, so disk time stays out of the result. Each scene dies at
// the end of its iteration, so freeing it is timed along with loading it.
void loadPackage(benchmark::State& state, const std::string& path) {
    const auto bytes = readAll(path);
    for (auto _ : state) {
        auto scene = loadUsdzScene(std::span<const std::uint8_t>(bytes));
        if (!scene) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(scene);
    }
    // Throughput counts the package's bytes, not the size of the scene built from them: 100
    // iterations over a 2,000,000-byte package report 200,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_ZipScanBaseline(benchmark::State& state) {
    const auto bytes = readAll(modelPath("fab_tw_sprinter_shell"));
    for (auto _ : state) benchmark::DoNotOptimize(usd::readStoredZip(bytes, nullptr));
}
BENCHMARK(BM_ZipScanBaseline);

void BM_VanModelsTogether(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> packages;
    // All three packages are in memory before timing starts. One iteration then loads them in
    // turn, so the reported time is their sum and not an average per model.
    for (const char* name : {"fab_tw_sprinter_shell", "fab_tw_galley_pod", "fab_tw_solar_rack"}) packages.push_back(readAll(modelPath(name)));
    for (auto _ : state) {
        for (const auto& bytes : packages) {
            auto scene = loadUsdzScene(std::span<const std::uint8_t>(bytes));
            if (!scene) state.SkipWithError("load failed");
            benchmark::DoNotOptimize(scene);
        }
    }
}
BENCHMARK(BM_VanModelsTogether)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (const char* name : {"AnimatedTriangle", "BoxAnimated", "RiggedSimple", "InterpolationTest", "RoughnessTest",
                             "NormalsTextureBiasAndScale"}) {
        // The closure owns its path string, because it runs only in RunSpecifiedBenchmarks, long
        // after this loop's temporaries are gone. Registration therefore has to come before that
        // call.
        benchmark::RegisterBenchmark((std::string("BM_Load/") + name).c_str(),
                                     [path = samplePath(name)](benchmark::State& s) { loadPackage(s, path); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {"fab_tw_sprinter_shell", "fab_tw_galley_pod", "fab_tw_solar_rack"}) {
        benchmark::RegisterBenchmark((std::string("BM_Load/") + name).c_str(),
                                     [path = modelPath(name)](benchmark::State& s) { loadPackage(s, path); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
