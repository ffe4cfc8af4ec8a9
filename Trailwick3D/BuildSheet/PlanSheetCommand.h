#pragma once
// trailwick3d's plan on paper: `--build-sheet FILE.pdf|FILE.png --plan PLAN`
// makes the plan's sheet (without --plan, --build-sheet makes the store's
// sheet as before), and `--plan PLAN --bom FILE.csv` its bill of materials.
// Both may be given at once; both are checked before either is written.

#include <filesystem>
#include <string>

#include "Trailwick3D/BuildSheet/BuildSheetCommand.h"
#include "Trailwick3D/Plan/PlanCommand.h"
#include "Trailwick3D/Plan/PlanResources.h"

namespace trailwick {

class PlanSheetCommand {
 public:
    /// Takes `--bom FILE` (`i` then on the value); false for any other argument.
    bool takeArgument(int argc, char** argv, int& i, std::string& error);

    /// Whether this command runs: a plan with a sheet or a bill of materials.
    bool requested(const BuildSheetCommand& sheet, const plan::PlanCommand& planCommand) const {
        return planCommand.opensPlan() && (sheet.requested() || !bom_.empty());
    }
    /// What is wrong with the combination of arguments, or empty.
    std::string commandLineProblem(const plan::PlanCommand& planCommand) const;

    /// Opens the plan, computes its figures once and writes the sheet and
    /// the bill of materials asked for; says on stdout what it wrote and on
    /// stderr why not. Returns 0 written, 1 not.
    int run(const BuildSheetCommand& sheet, const plan::PlanCommand& planCommand, BuildSheetInputs inputs,
            const plan::PlanResources& resources) const;

    static std::string usage();

 private:
    std::filesystem::path bom_;
};

}  // namespace trailwick
