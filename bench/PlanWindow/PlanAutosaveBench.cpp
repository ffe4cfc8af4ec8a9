// What one autosave costs: the plan file's text of a plan of 200 parts
// (made on the window's thread), and the whole write (text, temporary file,
// flush to disk, rename; on the autosave's own thread) into a temporary
// folder. Baseline: the same for the 15-part default plan, for the ratio.
// The write's flush depends on the disk and on what else the machine
// writes: read it with the load beside it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/Plan/PlanResources.h"

namespace {

using namespace trailwick::plan;

PlanResources resources() {
    PlanResources r;
    r.partsDirectory = std::string(PLAN_DATA_DIR) + "/parts";
    r.profilesDirectory = std::string(PLAN_DATA_DIR) + "/profiles";
    r.wiringDirectory = std::string(PLAN_DATA_DIR) + "/wiring";
    return r;
}

const PartsCatalog& catalog() {
    static const PartsCatalog c = [] {
        std::vector<std::string> problems;
        return resources().loadCatalog(problems);
    }();
    return c;
}

/// The default plan filled up to `count` parts from the catalog in turn.
BuildPlan planOf(std::size_t count) {
    std::string error;
    BuildPlan plan = *makeDefaultPlan(*resources().loadProfile(kDefaultProfileId, error), catalog(), error);
    for (std::size_t i = 0; plan.parts.size() < count; ++i) {
        const PartSpec& spec = catalog().parts()[i % catalog().parts().size()];
        plan.parts.push_back({spec.id,
                              spec,
                              {1.7 + 0.25 * double(i % 18), -0.7 + 0.35 * double((i / 18) % 5), 0.2},
                              static_cast<int>(i % 4)});
    }
    return plan;
}

void text(benchmark::State& state, std::size_t parts) {
    const BuildPlan plan = planOf(parts);
    for (auto _ : state) benchmark::DoNotOptimize(PlanFile::write(plan, catalog()));
}

void write(benchmark::State& state, std::size_t parts) {
    const BuildPlan plan = planOf(parts);
    std::string folder = (std::filesystem::temp_directory_path() / "autosave-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto file = std::filesystem::path(folder) / kLastPlanFileName;
    std::string error;
    for (auto _ : state) {
        if (!PlanFile::save(file, plan, catalog(), error)) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(text, baseline_15_parts, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(text, parts_200, 200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(write, baseline_15_parts, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(write, parts_200, 200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
