// The plan's one figure pass after one move: every figure and check of a
// plan of 200 parts, with and without its circuits sized. Target: under
// 100 µs, and no heap allocation once the pass has seen the plan. Baseline:
// the same pass over the 15-part default plan, for the ratio.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "bench/Support/AllocationCounter.h"

namespace {

using namespace trailwick::plan;

PlanResources resources() {
    PlanResources r;
    r.partsDirectory = std::string(PLAN_DATA_DIR) + "/parts";
    r.profilesDirectory = std::string(PLAN_DATA_DIR) + "/profiles";
    r.wiringDirectory = std::string(PLAN_DATA_DIR) + "/wiring";
    return r;
}

BuildPlan defaultPlan() {
    std::vector<std::string> problems;
    const PartsCatalog catalog = resources().loadCatalog(problems);
    std::string error;
    return *makeDefaultPlan(*resources().loadProfile(kDefaultProfileId, error), catalog, error);
}

/// The default plan filled up to `count` parts: every catalog part in turn,
/// in a grid through the cargo area, so that zones, doors and overlaps all
/// have work to do.
BuildPlan planOf(std::size_t count) {
    BuildPlan plan = defaultPlan();
    std::vector<std::string> problems;
    const PartsCatalog catalog = resources().loadCatalog(problems);
    for (std::size_t i = 0; plan.parts.size() < count; ++i) {
        const PartSpec& spec = catalog.parts()[i % catalog.parts().size()];
        const double x = 1.7 + 0.25 * static_cast<double>(i % 18);
        const double y = -0.7 + 0.35 * static_cast<double>((i / 18) % 5);
        const double z = 0.2 + 0.3 * static_cast<double>((i / 90) % 5);
        plan.parts.push_back({spec.id, spec, {x, y, z}, static_cast<int>(i % 4)});
    }
    return plan;
}

void recomputeAfterMove(benchmark::State& state, std::size_t parts, bool wired) {
    BuildPlan plan = planOf(parts);
    std::string error;
    const auto tables = resources().loadWireTables(error);
    PlanFigurePass pass;
    if (wired) pass.setWireTables(&*tables);
    pass.compute(plan);  // the first computation sizes the buffers
    const auto before = orvane::bench::allocationCount();
    double nudge = 0.01;
    for (auto _ : state) {
        plan.parts[5].positionM.x += nudge;  // one move, back and forth
        nudge = -nudge;
        const PlanFigures& f = pass.compute(plan);
        benchmark::DoNotOptimize(f.rear.axle.loadKg);
        benchmark::DoNotOptimize(f.warnings.size());
    }
    const auto allocations = orvane::bench::allocationCount() - before;
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["warnings"] = static_cast<double>(pass.figures().warnings.size());
    state.counters["circuits"] = static_cast<double>(pass.figures().wiring.circuits.size());
}

void BM_PlanPass200PartsAfterOneMove(benchmark::State& state) { recomputeAfterMove(state, 200, false); }
void BM_PlanPass200PartsWiredAfterOneMove(benchmark::State& state) { recomputeAfterMove(state, 200, true); }
void BM_PlanPassDefaultPlanAfterOneMove(benchmark::State& state) { recomputeAfterMove(state, 15, false); }
void BM_PlanPassDefaultPlanWiredAfterOneMove(benchmark::State& state) { recomputeAfterMove(state, 15, true); }

}  // namespace

BENCHMARK(BM_PlanPass200PartsAfterOneMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanPass200PartsWiredAfterOneMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanPassDefaultPlanAfterOneMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanPassDefaultPlanWiredAfterOneMove)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
