/*
 * Collects the plan's command-line arguments into fields, then either runs one job that yields an
 * exit code or opens a plan into the store for the window. takeArgument must have seen the whole
 * command line before commandLineProblem is asked, because a conflict shows only in the combined
 * fields. Reports and the window share openPlan, which turns a file, code, link, `last` or nothing
 * into a plan with the sheet's inputs applied. Diagnostics go to stderr, which keeps standard
 * output for results.
 */
#include "Trailwick3D/Plan/PlanCommand.h"

#include <cstdio>
#include <optional>

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanCode.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/Plan/PlanRatings.h"
#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/Plan/StorePlanSync.h"

namespace trailwick::plan {

namespace {

// The line is passed as an argument, not as the format, so a percent sign in a file name prints as
// it is.
void say(const std::string& line) { std::fprintf(stderr, "trailwick3d: %s\n", line.c_str()); }

// Problems are printed but do not stop the command: whatever catalog came back is used.
PartsCatalog loadCatalog(const PlanResources& resources) {
    std::vector<std::string> problems;
    PartsCatalog catalog = resources.loadCatalog(problems);
    for (const auto& p : problems) say(p);
    return catalog;
}

/// The plan named on the command line (a file, a code, a link, or `last`:
/// the plan the window had when it last closed), or the default plan.
std::optional<BuildPlan> openPlan(const std::string& source, const BuildSheetInputs& inputs,
                                  const PlanResources& resources) {
    const PartsCatalog catalog = loadCatalog(resources);
    std::optional<BuildPlan> plan;
    // The order of these tests decides what a name means: `last` and anything shaped like a code
    // or link win over a file of that name, and only what is left is tried as a path.
    if (source == PlanCommand::kLastPlan) {
        // With an error code, exists does not throw for a path it cannot examine; it returns false
        // and the user gets the message below.
        std::error_code ec;
        if (resources.lastPlanFile.empty() || !std::filesystem::exists(resources.lastPlanFile, ec)) {
            say("--plan last: the window has kept no plan yet (" +
                orvane::platform::printableText(resources.lastPlanFile.string()) +
                " does not exist); a file named 'last' is ./last");
            return std::nullopt;
        }
        JsonProblem problem;
        plan = PlanFile::load(resources.lastPlanFile, catalog, problem);
        if (!plan) say(problem.text());
    } else if (source.empty()) {
        std::string error;
        const auto profile = resources.loadProfile(kDefaultProfileId, error);
        if (!profile) {
            say(error);
            return std::nullopt;
        }
        plan = makeDefaultPlan(*profile, catalog, error);
        if (!plan) say(error);
    } else if (PlanCode::looksLikeCode(source)) {
        PlanCode::Problem problem;
        plan = PlanCode::decode(source, catalog, problem);
        if (!plan) say(problem.message);
    } else {
        JsonProblem problem;
        plan = PlanFile::load(source, catalog, problem);
        if (!plan) say(problem.text());
    }
    // Applied last and to every kind of source, so the sheet's inputs act on top of what the plan
    // held.
    if (plan) applySheetInputs(*plan, inputs);
    return plan;
}

}  // namespace

// The result says whether the argument was recognised, not whether it was usable: `--plan` at the
// end of the line returns true with `error` set, so the caller has to look at both. A value is
// consumed by moving `i` onto it; with `--plan a.json` at 3 and 4, `i` leaves as 4 and the
// caller's own step goes to 5.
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
    // A later source replaces an earlier one, but the flag stays set, so `--plan a --plan b` is
    // still refused by commandLineProblem.
    auto source = [&](std::string value, bool isLink) {
        twoSources_ = twoSources_ || !planSource_.empty();
        planSource_ = std::move(value);
        sourceIsLink_ = isLink;
        return true;
    };
    if (arg == "--plan") {
        if (i + 1 >= argc) {
            error = "--plan needs a file name, a plan code or a plan link";
            return true;
        }
        // False even when the value is a link: typed after `--plan`, a link that fails is an error
        // for openAtStart, while a bare one is not.
        return source(argv[++i], false);
    }
    if (arg.starts_with(PlanCode::kLinkPrefix)) return source(arg, true);
    if (arg == "--plan-code") return value(codeOf_);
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

// Returns the first conflict found, so a command line with several shows one at a time.
std::string PlanCommand::commandLineProblem() const {
    if (json_ && !report_) return "--json goes with --report";
    if (!profile_.empty() && newPlan_.empty()) return "--profile goes with --new-plan";
    if (twoSources_) return "name one plan (--plan or a plan link)";
    if (!newPlan_.empty() && (report_ || !planSource_.empty() || !codeOf_.empty()))
        return "--new-plan goes alone (with --profile)";
    if (!codeOf_.empty() && (report_ || !planSource_.empty())) return "--plan-code goes alone";
    return {};
}

// The path is not checked for existence. The tests follow those of openPlan, so a name counts as a
// file here only if it would be loaded as one there.
std::optional<std::filesystem::path> PlanCommand::namedFile() const {
    if (planSource_.empty() || planSource_ == kLastPlan || sourceIsLink_ || PlanCode::looksLikeCode(planSource_))
        return std::nullopt;
    return std::filesystem::path(planSource_);
}

std::optional<BuildPlan> PlanCommand::openNamedPlan(const BuildSheetInputs& inputs,
                                                    const PlanResources& resources) const {
    return openPlan(planSource_, inputs, resources);
}

// Falls through to the report when nothing else was asked for, even without `--report`, so ask
// runsAlone first. The jobs exclude each other only because commandLineProblem refuses the
// mixtures.
int PlanCommand::run(const BuildSheetInputs& inputs, const PlanResources& resources) const {
    if (!codeOf_.empty()) return printCode(resources);
    return newPlan_.empty() ? report(inputs, resources) : writeNewPlan(resources);
}

int PlanCommand::report(const BuildSheetInputs& inputs, const PlanResources& resources) const {
    const auto plan = openPlan(planSource_, inputs, resources);
    if (!plan) return 1;
    std::string tablesError;
    // Without tables the pass would leave the circuits empty and count no copper, so the report
    // stops here instead of showing lighter loads.
    const auto tables = resources.loadWireTables(tablesError);
    if (!tables) {
        say("cannot size the plan's circuits: " + tablesError);
        return 1;
    }
    PlanFigurePass pass;
    pass.setWireTables(&*tables);
    // A reference into `pass`, valid only while that object lives and until its next compute.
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
    // Buffered output may fail only at the flush. Returning 1 keeps a script from taking a
    // truncated report for a passing one.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        say("cannot write the report to standard output");
        return 1;
    }
    return figures.allChecksPass() ? 0 : kChecksFailed;
}

// Only the default profile gets a furnished plan, also when `--profile` names it outright; any
// other starts empty. An unknown profile returns 2, as bad usage does, and later failures return
// 1.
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

// The store is touched only once a plan has been opened. A failed bare link returns 0 with
// `opened` unchanged, so the caller must look at `opened`, not the exit code, to learn whether
// there is a plan.
int PlanCommand::openAtStart(TrailwickStore& store, const BuildSheetInputs& inputs, const PlanResources& resources,
                             std::optional<BuildPlan>* opened) const {
    auto plan = openPlan(planSource_, inputs, resources);
    if (!plan) {
        // A link comes from a browser or a message: the app opens without it.
        if (sourceIsLink_) say("opening without the plan link");
        return sourceIsLink_ ? 0 : 1;
    }
    // Has to come before the move below, which empties the plan it reads.
    for (const auto& line : storeFollowsPlan(*plan, store)) say(line);
    if (opened) *opened = std::move(plan);
    return 0;
}

// Loads the name strictly as a file, so `last`, codes and links have no special meaning here. No
// sheet inputs are applied: the code stands for the plan as saved.
int PlanCommand::printCode(const PlanResources& resources) const {
    const PartsCatalog catalog = loadCatalog(resources);
    JsonProblem problem;
    const auto plan = PlanFile::load(codeOf_, catalog, problem);
    if (!plan) {
        say(problem.text());
        return 1;
    }
    std::string error;
    const auto encoded = PlanCode::encode(*plan, catalog, error);
    if (!encoded) {
        say(codeOf_.string() + ": " + error);
        return 1;
    }
    const std::string out = encoded->code + "\n" + encoded->link + "\n";
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        say("cannot write the code to standard output");
        return 1;
    }
    return 0;
}

std::string PlanCommand::usage() {
    return "  --plan PLAN        the build plan to open (with --report: report it); a file, a plan code\n"
           "                     (TW3P1-...), a plan link (trailwick3d://plan?code=...), or 'last': the plan\n"
           "                     the window had when it last closed (a file named last is ./last)\n"
           "  --plan-code FILE   print the plan file's code and its link\n"
           "  --report [--json]  print the plan's figures (the default plan without --plan); exit 0 when\n"
           "                     every check passes, 3 with warnings, 1 on a plan it cannot use\n"
           "  --new-plan FILE    write the default plan to FILE (--profile ID: an empty plan on that van)\n";
}

}  // namespace trailwick::plan
