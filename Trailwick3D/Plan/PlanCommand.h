#pragma once
// trailwick3d's plan commands for scripts and tests:
//   --plan FILE --report [--json]   the plan's figures; exit 0 when every
//                                   check passes, 3 with warnings, 1 on a
//                                   file or code it cannot use, 2 on bad usage
//   --plan-code FILE                prints the plan's code and its link
//   --report [--json]               the same for the default plan
//   --new-plan FILE [--profile ID]  writes the default plan (or an empty
//                                   one on another profile)
//   --plan FILE                     (with the window) the window opens the
//                                   plan; the store starts from its water
//                                   and bank
//   trailwick3d://plan?code=...     (a link) opens the plan it holds
// Wherever a plan is named, a plan code or a plan link does as well as a
// file, and `last` names the plan the window had when it last closed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Settings.h"
#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick::plan {

class PlanCommand {
 public:
    static constexpr int kChecksFailed = 3;

    /// Takes `argv[i]` (and its value) when it is one of the plan's; false
    /// otherwise. A missing value is set in `error`.
    bool takeArgument(int argc, char** argv, int& i, std::string& error);
    /// What is wrong with the combination of arguments, or empty.
    std::string commandLineProblem() const;

    /// Whether the command runs instead of the window (a report or a new plan).
    bool runsAlone() const { return report_ || !newPlan_.empty() || !codeOf_.empty(); }
    bool opensPlan() const { return !planSource_.empty(); }
    /// What `--plan` names for the plan the window last had.
    static constexpr std::string_view kLastPlan = "last";
    /// The file `--plan` names, when it names one (not a code, a link or `last`).
    std::optional<std::filesystem::path> namedFile() const;
    /// Whether `--plan last` was given.
    bool opensLastPlan() const { return planSource_ == kLastPlan; }
    /// The plan --plan names, with the sheet's figures applied; says on
    /// stderr why not.
    std::optional<BuildPlan> openNamedPlan(const BuildSheetInputs& inputs, const PlanResources& resources) const;

    /// Runs the report or writes the new plan; returns the exit code.
    int run(const BuildSheetInputs& inputs, const PlanResources& resources) const;
    /// Sets the store's water and battery from the plan file, as a person's
    /// edit would; says on stderr what was clamped or why it could not.
    /// Returns 0, or 1 when the plan cannot be used. `opened`, when given,
    /// receives the plan (for the window to open it too).
    int openAtStart(TrailwickStore& store, const BuildSheetInputs& inputs, const PlanResources& resources,
                    std::optional<BuildPlan>* opened = nullptr) const;

    static std::string usage();

 private:
    int report(const BuildSheetInputs& inputs, const PlanResources& resources) const;
    int writeNewPlan(const PlanResources& resources) const;
    int printCode(const PlanResources& resources) const;

    std::string planSource_;     // a file name, a plan code or a plan link
    bool sourceIsLink_ = false;  // given as a bare link, as a browser does
    bool twoSources_ = false;
    std::filesystem::path codeOf_;
    std::filesystem::path newPlan_;
    std::string profile_;
    bool report_ = false;
    bool json_ = false;
};

}  // namespace trailwick::plan
