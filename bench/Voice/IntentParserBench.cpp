// Parsing each quick command of the van application's voice domain.
// Target: under 300 ns per parse.
// Baseline: the obvious matcher, which compiles a case-insensitive regular
// expression per keyword on every parse.

#include <benchmark/benchmark.h>

#include <regex>
#include <string>

#include "OrvaneNextKit/Voice/OrvaneVoiceIntentParser.h"
#include "OrvaneNextKit/Voice/VoiceCommandTables.h"
#include "bench/Blueprints/RatioReporter.h"
#include "bench/Support/AllocationCounter.h"

namespace {

using orvane::VoiceAppDomain;
namespace parser = orvane::OrvaneVoiceIntentParser;

// Takes the rules in table order and returns at the first keyword found, so an earlier rule wins
// when a phrase holds keywords of two. The result is a view, not a copy, so the table's action IDs
// must outlive it.
std::string_view naiveParse(const std::string& phrase, VoiceAppDomain domain) {
    const auto& table = orvane::voice_tables::table(domain);
    for (const auto& rule : table.rules) {
        for (auto keyword : rule.keywords) {
            // The search finds a keyword anywhere in the phrase, even inside a longer word, and
            // reads the keyword as a pattern, so a regex metacharacter in the table would change
            // what matches here.
            if (std::regex_search(phrase, std::regex(std::string(keyword), std::regex::icase))) return rule.actionID;
        }
    }
    return "unknown";
}

// The allocation count is read on both sides of the loop and the difference divided by the
// iterations: 2,000 allocations over 1,000 parses show as 2.
void BM_Parse(benchmark::State& state, std::string phrase) {
    const auto before = orvane::bench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(parser::parse(phrase, VoiceAppDomain::trailwick));
    state.counters["allocs/op"] = benchmark::Counter(
        static_cast<double>(orvane::bench::allocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_ParseNaive(benchmark::State& state, std::string phrase) {
    // Checked once before timing: a speed ratio means something only if both matchers pick the
    // same action for the phrase.
    if (naiveParse(phrase, VoiceAppDomain::trailwick) != parser::parse(phrase, VoiceAppDomain::trailwick).actionID) {
        state.SkipWithError("baseline disagrees");
    }
    for (auto _ : state) benchmark::DoNotOptimize(naiveParse(phrase, VoiceAppDomain::trailwick));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Parse, drop_murphy_bed, std::string("Drop Murphy bed"));
BENCHMARK_CAPTURE(BM_Parse, check_axle_weight, std::string("Check axle weight"));
BENCHMARK_CAPTURE(BM_Parse, toggle_solar_clouds, std::string("Toggle solar clouds"));
BENCHMARK_CAPTURE(BM_Parse, fill_water_tank, std::string("Fill water tank"));
// This phrase and the next run through BM_Parse alone. They have no BM_ParseNaive partner, so main
// leaves them out of its pairs.
BENCHMARK_CAPTURE(BM_Parse, no_match_hint, std::string("open the pod bay doors"));
BENCHMARK_CAPTURE(BM_Parse, non_ascii, std::string("\u00C9TAT DU R\u00C9SERVOIR D'EAU"));
BENCHMARK_CAPTURE(BM_ParseNaive, drop_murphy_bed, std::string("Drop Murphy bed"));
BENCHMARK_CAPTURE(BM_ParseNaive, check_axle_weight, std::string("Check axle weight"));
BENCHMARK_CAPTURE(BM_ParseNaive, toggle_solar_clouds, std::string("Toggle solar clouds"));
BENCHMARK_CAPTURE(BM_ParseNaive, fill_water_tank, std::string("Fill water tank"));

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // These names must equal the capture names registered above, since each pair is joined by the
    // full benchmark name, such as BM_Parse/fill_water_tank with BM_ParseNaive/fill_water_tank.
    for (const char* name : {"drop_murphy_bed", "check_axle_weight", "toggle_solar_clouds", "fill_water_tank"}) {
        pairs.emplace_back(std::string("BM_Parse/") + name, std::string("BM_ParseNaive/") + name);
    }
    return orvane::bench::runWithRatios(argc, argv, std::move(pairs));
}
