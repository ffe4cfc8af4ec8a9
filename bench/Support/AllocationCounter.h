#pragma once
// Counts heap allocations of the whole process, so benchmarks can report
// allocations per iteration. Linking orvane_bench_support replaces the
// global operator new with a counting one.

#include <cstdint>

namespace orvane::bench {

/// Allocations made by this process so far.
std::uint64_t allocationCount();

}  // namespace orvane::bench
