// The voice director's executePhrase without speech, and room invitations.
//
// Targets: executePhrase under 5 µs beyond the portfolio-graph write it
// makes; makeInvite under 20 µs.
// Baselines measured in the same run: the graph write alone
// (recordVoiceCommand) and the share-code encoding makeInvite hashes.
// The graph runs on in-memory stores so the figures are the kit's own work,
// not SQLite's disk writes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneCloudflareRoomLink.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Voice/Director/OrvaneOfflineVoiceDirector.h"

namespace {

using namespace orvane;

// -- In-memory stores --------------------------------------------------------

class MemoryStore : public platform::CloudKeyValueStore {
public:
    // Returns a copy made under the lock, so a later write cannot change what the caller holds. An
    // unknown key gives nullopt, which stays distinct from a key stored with empty bytes.
    std::optional<std::string> read(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    // Replaces the whole value under the key, or creates it. The view is copied into an owned
    // string, so the caller's buffer need not outlive the call.
    bool write(const std::string& key, std::string_view bytes) override {
        std::lock_guard lock(mutex_);
        values_[key] = std::string(bytes);
        return true;
    }
    std::size_t unsentCount() const override { return 0; }
    void synchronize() override {}
    // The handler is dropped and an empty subscription returned: a write here notifies nobody, so
    // no callback work enters the timings.
    platform::StoreSubscription subscribe(platform::StoreChangeHandler) override { return {}; }
    std::string describe() const override { return "memory"; }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// Each call makes two new, empty stores, so no data passes from one benchmark to another.
platform::StoreSet memoryStores() { return {std::make_shared<MemoryStore>(), std::make_shared<MemoryStore>()}; }

// -- Director ----------------------------------------------------------------

void BM_GraphWriteOnly(benchmark::State& state) {
    // Built before the timed loop, so construction is not measured. The iterations share this one
    // graph, and with it whatever earlier iterations recorded.
    OrvanePortfolioGraph graph(std::nullopt, memoryStores(), "com.orvane.");
    for (auto _ : state) benchmark::DoNotOptimize(graph.recordVoiceCommand(OrvaneAppID::brightmoor3D));
}
BENCHMARK(BM_GraphWriteOnly);

void BM_ExecutePhraseWithoutSpeech(benchmark::State& state) {
    // The same graph set-up and app ID as in BM_GraphWriteOnly; the report subtracts that time
    // from this one, so the two must stay alike.
    OrvanePortfolioGraph graph(std::nullopt, memoryStores(), "com.orvane.");
    OrvaneOfflineVoiceDirector director(OrvaneAppID::brightmoor3D, VoiceAppDomain::trailwick,
                                        platform::makeNullSpeechSynthesizer(), graph);
    int calls = 0;
    // Created once, outside the loop, to keep its construction out of the timing. It holds calls
    // by reference.
    const OrvaneOfflineVoiceDirector::ResolutionHandler onResolved = [&](const VoiceCommandResolution&) { ++calls; };
    for (auto _ : state) benchmark::DoNotOptimize(director.executePhrase("Check axle weight", false, onResolved));
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_ExecutePhraseWithoutSpeech);

// -- Room invitations ----------------------------------------------------------

Orvane3DBlueprint storeVan() {
    // Both invitation benchmarks use this blueprint, so their ratio compares work on the same
    // input.
    return Orvane3DBlueprint{1,
                             BlueprintSceneKind::roomLayout,
                             "Sprinter 170\" Overland \u00B7 600Ah",
                             "clear",
                             {{"waterGal", 36}, {"batteryAh", 600}, {"sunDeg", 58}},
                             {{"murphyBed", true}, {"clouds", false}},
                             {}};
}

void BM_ShareEncodeOnly(benchmark::State& state) {
    const auto blueprint = storeVan();
    for (auto _ : state) benchmark::DoNotOptimize(OrvaneUGCShareCodec::encode(blueprint));
}
BENCHMARK(BM_ShareEncodeOnly);

void BM_MakeInvite(benchmark::State& state) {
    const auto blueprint = storeVan();
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvaneCloudflareRoomLink::makeInvite("Bri", blueprint, "https://rooms.orvane.studio",
                                                                      "wss://relay.orvane.studio"));
    }
}
BENCHMARK(BM_MakeInvite);

// -- Report --------------------------------------------------------------------

class DifferenceReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // CPU time: the machine is shared, and these benchmarks run on one thread.
            if (run.run_type == Run::RT_Iteration) ns_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Tests by count because operator[] would insert a zero for a benchmark that a filter left
        // out. The names must match in full: adding an Arg, for example, appends a suffix and the
        // line would no longer print.
        auto has = [&](const char* name) { return ns_.count(name) != 0; };
        std::printf("\nagainst baselines of this run (CPU time):\n");
        if (has("BM_ExecutePhraseWithoutSpeech") && has("BM_GraphWriteOnly")) {
            const double a = ns_["BM_ExecutePhraseWithoutSpeech"], b = ns_["BM_GraphWriteOnly"];
            // With 9000 ns for the phrase and 4000 ns for the write, this prints 5000 ns and 2.25
            // x.
            std::printf("  executePhrase beyond the graph write: %.0f ns (%.2f x graph write; target < 5000 ns)\n",
                        a - b, a / b);
        }
        if (has("BM_MakeInvite") && has("BM_ShareEncodeOnly")) {
            const double a = ns_["BM_MakeInvite"], b = ns_["BM_ShareEncodeOnly"];
            // Unlike above, the baseline is not subtracted: 12000 ns against 4000 ns prints 12000
            // ns and 3.00 x.
            std::printf("  makeInvite: %.0f ns (%.2f x share encode; target < 20000 ns)\n", a, a / b);
        }
    }

private:
    std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so anything left is an error
    // and stops the program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    DifferenceReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
