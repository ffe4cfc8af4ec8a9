// The one reader of outside JSON against the library's own parser it is
// built on, measured in the same run: what the limits cost on documents
// that read (none should), and what they save on a run of "[".
// Baseline: nlohmann::json::parse, which throws on what the reader refuses.
// Each pair is timed in one unit, so the ratio is of like with like.

#include <benchmark/benchmark.h>

#include <string>

#include "Platform/Json/JsonReader.h"
#include "bench/Blueprints/RatioReporter.h"

namespace {

namespace json = orvane::platform::json;

const std::string kBlueprint =
    R"({"flags":{"clouds":false},"kind":"roomLayout","nodes":[{"kind":"bed","scale":1,"x":1,"y":0,"yawDeg":90,"z":-2}],)"
    R"("parameters":{"batteryAh":400},"presetID":"clear","schemaVersion":1,"title":"Van"})";

/// A replay package of about a megabyte: many small objects.
const std::string& megabyteOfKeyframes() {
    static const std::string text = [] {
        std::string t =
            R"({"appID":"com.orvane.brightmoor3d","createdEpochSec":1735689600,"dailySeedID":"2025-01-01","keyframes":[)";
        for (int i = 0; i < 14000; ++i) {
            if (i > 0) t += ',';
            t += R"({"actionTag":"toggle_murphy_bed","tSec":)" + std::to_string(i * 0.25) +
                 R"(,"valueA":1.5,"valueB":-0.25})";
        }
        return t + "]}";
    }();
    return text;
}

/// A megabyte of "[": the library builds a million arrays before it finds no end.
const std::string kMegabyteOfBrackets(1u << 20, '[');

void readerOn(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(json::readDocument(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void libraryOn(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(nlohmann::json::parse(text));
        } catch (const nlohmann::json::exception&) {
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Reader_Blueprint(benchmark::State& state) { readerOn(state, kBlueprint); }
void BM_Library_Blueprint(benchmark::State& state) { libraryOn(state, kBlueprint); }
void BM_Reader_MegabyteOfKeyframes(benchmark::State& state) { readerOn(state, megabyteOfKeyframes()); }
void BM_Library_MegabyteOfKeyframes(benchmark::State& state) { libraryOn(state, megabyteOfKeyframes()); }
void BM_Reader_MegabyteOfBrackets(benchmark::State& state) { readerOn(state, kMegabyteOfBrackets); }
void BM_Library_MegabyteOfBrackets(benchmark::State& state) { libraryOn(state, kMegabyteOfBrackets); }

BENCHMARK(BM_Reader_Blueprint);
BENCHMARK(BM_Library_Blueprint);
BENCHMARK(BM_Reader_MegabyteOfKeyframes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_MegabyteOfKeyframes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reader_MegabyteOfBrackets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Library_MegabyteOfBrackets)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return orvane::bench::runWithRatios(argc, argv,
                                        {{"BM_Reader_Blueprint", "BM_Library_Blueprint"},
                                         {"BM_Reader_MegabyteOfKeyframes", "BM_Library_MegabyteOfKeyframes"},
                                         {"BM_Reader_MegabyteOfBrackets", "BM_Library_MegabyteOfBrackets"}});
}
