// LZFSE encode / decode throughput on text and replay JSON, each beside zlib
// (raw deflate at level 5, inflate) measured in the same run. After the
// usual table the run prints each of our figures as a ratio to zlib's.
//
// Targets: decode >= 1.0x inflate on words_1m.txt and >= 1.5x on
// replay_large.json; encode >= 1.1x deflate level 5 on both.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"

namespace {

namespace lzfse = orvane::platform::lzfse;
using Bytes = std::vector<std::uint8_t>;

Bytes readVector(const std::string& name) {
    std::ifstream in(std::string(ORVANE_TESTDATA_DIR) + "/lzfse/" + name, std::ios::binary);
    // istreambuf_iterator hands over raw characters, whitespace and newlines included, so the
    // vector holds the file byte for byte.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------
// zlib baseline: raw deflate (windowBits -15) at level 5.
// ---------------------------------------------------------------------------
Bytes deflateRaw(const Bytes& input) {
    // Zeroing the struct leaves zalloc, zfree and opaque null, which tells zlib to use its default
    // allocator. deflateInit2 reads those fields, so they must be set before it runs.
    z_stream z{};
    deflateInit2(&z, 5, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the window and memory settings, so it has to follow deflateInit2. A
    // buffer of that size lets the single Z_FINISH call below complete without a loop that
    // supplies more output space.
    Bytes out(deflateBound(&z, input.size()));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case. Cutting it to total_out matters because callers use
    // size() as the packed size and as the input length for inflateRaw.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A raw deflate stream has no header and does not record its unpacked length, so the caller passes
// the size in. The window bits must stay at -15 to match deflateRaw; a positive value would make
// zlib look for a header.
Bytes inflateRaw(const Bytes& input, std::size_t size) {
    z_stream z{};
    inflateInit2(&z, -15);
    // This allocation and its zero fill happen on every call, so they count towards the inflate
    // time.
    Bytes out(size);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return out;
}

// ---------------------------------------------------------------------------
// Benchmarks
// ---------------------------------------------------------------------------
const char* const kFiles[] = {"words_1m.txt", "replay_large.json"};

// Both directions are credited with the unpacked size, so encode and decode rates compare
// directly. Ten iterations over a 1,000,000-byte input report 10,000,000 bytes, however small the
// packed form is.
void setBytes(benchmark::State& state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The name prefixes used here are repeated in RatioReporter::printRatios, which finds results by
// prefix plus file name. Renaming a benchmark in one place alone makes its ratio line disappear.
void registerAll() {
    for (const char* file : kFiles) {
        // The lambdas run later, from RunSpecifiedBenchmarks, when this loop is long over, so they
        // capture the name by value.
        const std::string name = file;
        benchmark::RegisterBenchmark(("encode/lzfse/" + name).c_str(), [name](benchmark::State& state) {
            const Bytes input = readVector(name);
            std::size_t packed = 0;
            for (auto _ : state) {
                auto out = lzfse::encode(input);
                packed = out.size();
                benchmark::DoNotOptimize(out.data());
            }
            setBytes(state, input.size());
            // Packed size as a percentage of the input, so lower is better: 250,000 bytes from
            // 1,000,000 gives 25.
            state.counters["ratio%"] = 100.0 * static_cast<double>(packed) / static_cast<double>(input.size());
        });
        benchmark::RegisterBenchmark(("encode/zlib5/" + name).c_str(), [name](benchmark::State& state) {
            const Bytes input = readVector(name);
            std::size_t packed = 0;
            for (auto _ : state) {
                auto out = deflateRaw(input);
                packed = out.size();
                benchmark::DoNotOptimize(out.data());
            }
            setBytes(state, input.size());
            state.counters["ratio%"] = 100.0 * static_cast<double>(packed) / static_cast<double>(input.size());
        });
        benchmark::RegisterBenchmark(("decode/lzfse/" + name).c_str(), [name](benchmark::State& state) {
            const Bytes input = readVector(name);
            // Packing happens once, ahead of the timed loop, so the figure covers decoding alone.
            const Bytes packed = lzfse::encode(input);
            Bytes out;
            for (auto _ : state) {
                // An error set here also keeps the run out of RatioReporter's table, so no ratio
                // is printed for it.
                if (lzfse::decode(packed, input.size(), out) != lzfse::DecodeStatus::ok) state.SkipWithError("decode failed");
                benchmark::DoNotOptimize(out.data());
            }
            setBytes(state, input.size());
        });
        benchmark::RegisterBenchmark(("decode/zlib/" + name).c_str(), [name](benchmark::State& state) {
            const Bytes input = readVector(name);
            const Bytes packed = deflateRaw(input);
            for (auto _ : state) {
                auto out = inflateRaw(packed, input.size());
                benchmark::DoNotOptimize(out.data());
            }
            setBytes(state, input.size());
        });
    }
}

// Collects each benchmark's CPU time per iteration (steadier than wall time on a shared machine) so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Aggregate rows such as mean or median, which appear when repetitions are requested,
            // are left out. A repeated run with the same name overwrites the earlier figure.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        // The base class prints the usual table; without this call the override would swallow it.
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\nLZFSE speed relative to zlib in this run (higher is faster):\n");
        struct Pair {
            const char* what;
            const char* ours;
            const char* baseline;
            double target;
        };
        for (const char* file : kFiles) {
            const std::string f = file;
            const Pair pairs[] = {
                {"encode vs deflate level 5", "encode/lzfse/", "encode/zlib5/", 1.1},
                {"decode vs inflate", "decode/lzfse/", "decode/zlib/", f == "words_1m.txt" ? 1.0 : 1.5},
            };
            for (const auto& p : pairs) {
                const auto ours = seconds_.find(p.ours + f);
                const auto base = seconds_.find(p.baseline + f);
                // A benchmark that was filtered out on the command line or failed has no entry, so
                // its pair is skipped.
                if (ours == seconds_.end() || base == seconds_.end()) continue;
                // These are times, so the baseline goes on top: 12 for zlib against 8 for ours
                // gives 1.50x, meaning ours is faster.
                const double ratio = base->second / ours->second;
                std::printf("  %-18s %-26s %5.2fx  (target >= %.1fx: %s)\n", file, p.what, ratio, p.target,
                            ratio >= p.target ? "met" : "NOT met");
            }
        }
    }

private:
    // Keyed by full benchmark name. Values are in the run's time unit, which cancels in the ratio
    // because both sides of a pair use the same one.
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Registration has to come before this call, and printRatios after it, since the reporter's
    // table fills while the benchmarks run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
