/*
 * Handles the plan's printed outputs from the command line through to the finished files.
 * takeArgument collects the CSV path into bom_, commandLineProblem then turns down combinations
 * that cannot work, and run does everything else. In run the output paths are tested before the
 * plan is opened, and the CSV and the sheet are both made from one content object, so their
 * figures agree. Successes are printed on stdout and complaints on stderr.
 */
#include "Trailwick3D/BuildSheet/PlanSheetCommand.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdio>

#include "Platform/Files/OutputFile.h"
#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"
#include "Trailwick3D/BuildSheet/BuildSheetWriter.h"
#include "Trailwick3D/BuildSheet/PlanBomCsv.h"
#include "Trailwick3D/BuildSheet/PlanSheetPages.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanReport.h"

namespace trailwick {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "trailwick3d: %s\n", line.c_str()); }

// The extension is compared in lower case, so "list.CSV" passes. A file named just ".csv" does
// not, because std::filesystem gives such a name an empty extension. The cast to unsigned char
// matters: std::tolower is undefined for negative char values.
bool endsInCsv(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".csv";
}

}  // namespace

// The result says whether the argument was recognised, not whether its value was good. A missing
// or wrong file name still returns true, with `error` filled, so the caller has to look at both.
bool PlanSheetCommand::takeArgument(int argc, char** argv, int& i, std::string& error) {
    if (std::string_view(argv[i]) != "--bom") return false;
    if (i + 1 >= argc) {
        error = "--bom needs a file name ending in .csv";
        return true;
    }
    bom_ = argv[++i];
    if (!endsInCsv(bom_)) error = fmt::format("--bom needs a file name ending in .csv, not '{}'", bom_.string());
    return true;
}

std::string PlanSheetCommand::commandLineProblem(const plan::PlanCommand& planCommand) const {
    // Without --bom there is nothing to check here, so the other options pass whatever their
    // combination.
    if (bom_.empty()) return {};
    if (!planCommand.opensPlan()) return "--bom goes with --plan PLAN";
    if (planCommand.runsAlone()) return "--bom goes without --report and --new-plan";
    return {};
}

int PlanSheetCommand::run(const BuildSheetCommand& sheet, const plan::PlanCommand& planCommand,
                          BuildSheetInputs inputs, const plan::PlanResources& resources) const {
    sheet.applyFlags(inputs);
    std::vector<std::string> problems = inputs.problems();
    // Problems are gathered rather than returned one at a time, so a single run reports all of
    // them before any output is begun.
    if (sheet.requested()) {
        if (!chartDeviceAvailable()) {
            problems.push_back("PLplot's Cairo device for charts is not installed (Debian: plplot-driver-cairo)");
        }
        if (std::string error; !canWriteBuildSheet(sheet.output(), error)) problems.push_back(error);
    }
    if (!bom_.empty()) {
        if (auto why = orvane::platform::whyNotWritable(bom_)) {
            problems.push_back(fmt::format("cannot write '{}': {}", bom_.string(), *why));
        }
    }
    if (!problems.empty()) {
        for (const auto& p : problems) say(p);
        say("nothing written");
        return 1;
    }
    const auto plan = planCommand.openNamedPlan(inputs, resources);
    if (!plan) return 1;
    std::string error;
    const auto tables = resources.loadWireTables(error);
    if (!tables) {
        say("cannot size the plan's circuits: " + error);
        return 1;
    }
    plan::PlanFigurePass pass;
    // The pass gets a pointer to the tables, so they must be set before compute and stay alive
    // until it returns.
    pass.setWireTables(&*tables);
    PlanSheetContent content{*plan, pass.compute(*plan), sheetMadeAtNow()};

    // The CSV goes first, and a failure here ends the run before the sheet is begun. If the sheet
    // fails later, the CSV stays on disk and the result is still 1.
    if (!bom_.empty()) {
        if (!writeBomCsv(bom_, billOfMaterials(content.plan), error)) {
            say(error);
            return 1;
        }
        std::printf("trailwick3d: wrote the bill of materials to %s\n", bom_.c_str());
    }
    if (sheet.requested()) {
        const std::vector<PlanPage> pages = planSheetPages(content);
        SheetPages out;
        out.count = static_cast<int>(pages.size());
        out.title = "Trailwick 3D build plan";
        // The callback holds `pages` and `content` by reference; both outlive the writeSheetPages
        // call below. `page` counts from 0.
        out.draw = [&](cairo_t* cr, int page, std::string& why) {
            return drawPlanSheetPage(cr, pages, static_cast<std::size_t>(page), content, why);
        };
        if (!writeSheetPages(sheet.output(), out, error)) {
            say(error);
            say("no build sheet written");
            return 1;
        }
        std::printf("trailwick3d: wrote the plan's build sheet to %s\n", sheet.output().c_str());
        for (const auto& w : content.figures.warnings) std::printf("%s\n", plan::warningText(content.plan, w).c_str());
        for (const auto& w : content.figures.wiring.warnings) {
            std::printf("%s\n", plan::wiringWarningText(content.plan, content.figures.wiring, w).c_str());
        }
    }
    return 0;
}

std::string PlanSheetCommand::usage() {
    return "  --build-sheet FILE --plan PLAN  the plan's sheet instead: floor plan, parts, loads over a trip,\n"
           "                     energy by season, checks and the bill of materials\n"
           "  --plan PLAN --bom FILE.csv  write the plan's bill of materials as CSV (with --build-sheet too)\n";
}

}  // namespace trailwick
