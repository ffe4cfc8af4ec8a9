#pragma once
// Console reporter that, after the run, prints each measured benchmark's time
// as a ratio of a baseline measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    /// Pairs of (benchmark name, baseline name), as Google Benchmark names them.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration) nsPerIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios against baselines of this run (lower is faster):\n");
        for (const auto& [measured, baseline] : pairs_) {
            auto m = nsPerIteration_.find(measured);
            auto b = nsPerIteration_.find(baseline);
            if (m == nsPerIteration_.end() || b == nsPerIteration_.end() || b->second <= 0) continue;
            std::printf("  %-40s %8.1f ns  = %.2f x %s\n", measured.c_str(), m->second, m->second / b->second,
                        baseline.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> nsPerIteration_;
};

/// Runs every registered benchmark with a RatioReporter.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace orvane::bench
