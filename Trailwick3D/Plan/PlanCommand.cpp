#include "Trailwick3D/Plan/PlanCommand.h"

#include <cstdio>
#include <optional>

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/Plan/PlanRatings.h"
#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/Plan/StorePlanSync.h"

namespace trailwick::plan {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "trailwick3d: %s\n", line.c_str()); }

PartsCatalog loadCatalog(const PlanResources& resources) {
    std::vector<std::string> problems;
    PartsCatalog catalog = resources.loadCatalog(problems);
    for (const auto& p : problems) say(p);
    return catalog;
}

/// The plan named on the command line, or the default plan.
std::optional<BuildPlan> openPlan(const std::filesystem::path& file, const BuildSheetInputs& inputs,
                                  const PlanResources& resources) {
    const PartsCatalog catalog = loadCatalog(resources);
    std::optional<BuildPlan> plan;
    if (file.empty()) {
        std::string error;
        const auto profile = resources.loadProfile(kDefaultProfileId, error);
        if (!profile) {
            say(error);
            return std::nullopt;
        }
        plan = makeDefaultPlan(*profile, catalog, error);
        if (!plan) say(error);
    } else {
        JsonProblem problem;
        plan = PlanFile::load(file, catalog, problem);
        if (!plan) say(problem.text());
    }
    if (plan) applySheetInputs(*plan, inputs);
    return plan;
}

}  // namespace

bool PlanCommand::takeArgument(int argc, char** argv, int& i, std::string& error) {
    const std::string arg = argv[i];
    auto value = [&](std::filesystem::path& target) {
        if (i + 1 >= argc) {
            error = arg + " needs a file name";
        } else {
            target = argv[++i];
        }
        return true;
    };
    if (arg == "--plan") return value(planFile_);
    if (arg == "--new-plan") return value(newPlan_);
    if (arg == "--profile") {
        if (i + 1 >= argc) {
            error = "--profile needs a profile name";
        } else {
            profile_ = argv[++i];
        }
        return true;
    }
    if (arg == "--report") {
        report_ = true;
        return true;
    }
    if (arg == "--json") {
        json_ = true;
        return true;
    }
    return false;
}

std::string PlanCommand::commandLineProblem() const {
    if (json_ && !report_) return "--json goes with --report";
    if (!profile_.empty() && newPlan_.empty()) return "--profile goes with --new-plan";
    if (!newPlan_.empty() && (report_ || !planFile_.empty())) return "--new-plan goes alone (with --profile)";
    return {};
}

std::optional<BuildPlan> PlanCommand::openNamedPlan(const BuildSheetInputs& inputs,
                                                    const PlanResources& resources) const {
    return openPlan(planFile_, inputs, resources);
}

int PlanCommand::run(const BuildSheetInputs& inputs, const PlanResources& resources) const {
    return newPlan_.empty() ? report(inputs, resources) : writeNewPlan(resources);
}

int PlanCommand::report(const BuildSheetInputs& inputs, const PlanResources& resources) const {
    const auto plan = openPlan(planFile_, inputs, resources);
    if (!plan) return 1;
    std::string tablesError;
    const auto tables = resources.loadWireTables(tablesError);
    if (!tables) {
        say("cannot size the plan's circuits: " + tablesError);
        return 1;
    }
    PlanFigurePass pass;
    pass.setWireTables(&*tables);
    const PlanFigures& figures = pass.compute(*plan);
    std::string out;
    if (json_) {
        const auto text = orvane::platform::writeCanonicalJson(reportJson(*plan, figures));
        if (!text) {
            say("a figure of the plan is not a finite number");
            return 1;
        }
        out = *text + "\n";
    } else {
        out = reportTable(*plan, figures);
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        say("cannot write the report to standard output");
        return 1;
    }
    return figures.allChecksPass() ? 0 : kChecksFailed;
}

int PlanCommand::writeNewPlan(const PlanResources& resources) const {
    const PartsCatalog catalog = loadCatalog(resources);
    const std::string id = profile_.empty() ? std::string(kDefaultProfileId) : profile_;
    std::string error;
    const auto profile = resources.loadProfile(id, error);
    if (!profile) {
        say(error);
        std::string ids;
        for (const auto& known : resources.profileIds()) ids += (ids.empty() ? "" : ", ") + known;
        say("the profiles are " + ids);
        return 2;
    }
    std::optional<BuildPlan> plan;
    if (id == kDefaultProfileId) {
        plan = makeDefaultPlan(*profile, catalog, error);
        if (!plan) {
            say(error);
            return 1;
        }
    } else {
        plan = makeEmptyPlan(*profile);
    }
    if (!PlanFile::save(newPlan_, *plan, catalog, error)) {
        say(error);
        return 1;
    }
    std::printf("wrote %s (%s, %zu parts)\n", newPlan_.c_str(), id.c_str(), plan->parts.size());
    return 0;
}

int PlanCommand::openAtStart(TrailwickStore& store, const BuildSheetInputs& inputs,
                             const PlanResources& resources) const {
    const auto plan = openPlan(planFile_, inputs, resources);
    if (!plan) return 1;
    for (const auto& line : storeFollowsPlan(*plan, store)) say(line);
    return 0;
}

std::string PlanCommand::usage() {
    return "  --plan FILE        the build plan to open (with --report: report it)\n"
           "  --report [--json]  print the plan's figures (the default plan without --plan); exit 0 when\n"
           "                     every check passes, 3 with warnings, 1 on a file it cannot use\n"
           "  --new-plan FILE    write the default plan to FILE (--profile ID: an empty plan on that van)\n";
}

}  // namespace trailwick::plan
