#pragma once
// trailwick3d's showcase clip: `--showcase FILE.mp4 [--plan PLAN]
// [--seconds N] [--video-size WxH]` renders a slow orbit of the van,
// captioned with the plan's headline figures (the default plan without
// --plan), and writes it as HEVC in MPEG-4. `--size` stays the window's.

#include <filesystem>
#include <optional>
#include <string>

#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/Plan/PlanCommand.h"
#include "Trailwick3D/Plan/PlanResources.h"
#include "Trailwick3D/Showcase/ShowcaseSizes.h"

namespace trailwick::showcase {

class ShowcaseCommand {
 public:
    /// Takes `--showcase FILE`, `--seconds N` and `--video-size WxH` (`i`
    /// then on the value); false for any other argument. A bad value is
    /// set in `error`.
    bool takeArgument(int argc, char** argv, int& i, std::string& error);

    bool requested() const { return !output_.empty(); }
    /// What is wrong with the combination of arguments, or empty.
    /// `billOfMaterials`: --bom was given.
    std::string commandLineProblem(const plan::PlanCommand& planCommand, bool billOfMaterials) const;

    /// Opens the plan, computes its figures and renders the clip; says on
    /// stdout what it wrote and on stderr why not (with progress on a
    /// terminal). Returns 0 written, 1 not.
    int run(const plan::PlanCommand& planCommand, const BuildSheetInputs& inputs,
            const plan::PlanResources& resources) const;

    static std::string usage();

 private:
    std::filesystem::path output_;
    std::optional<double> seconds_;
    std::optional<VideoSize> size_;
};

}  // namespace trailwick::showcase
