#pragma once
// trailwick3d's showcase clip: `--showcase FILE.mp4 [--plan PLAN]
// [--seconds N] [--video-size WxH]` renders a slow orbit of the van,
// captioned with the plan's headline figures (the default plan without
// --plan), and writes it as HEVC in MPEG-4. `--size` stays the window's.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/Plan/PlanCommand.h"
#include "Trailwick3D/Plan/PlanResources.h"

namespace trailwick::showcase {

struct VideoSize {
    int width = 0, height = 0;  // pixels
    const char* use = "";
    bool operator==(const VideoSize& other) const { return width == other.width && height == other.height; }
};

/// The sizes a clip is made in: portrait for phones (the default), landscape,
/// and a draft of each at a third of the size for a quick look.
inline constexpr VideoSize kVideoSizes[] = {
    {1080, 1920, "portrait"}, {1920, 1080, "landscape"}, {360, 640, "portrait draft"}, {640, 360, "landscape draft"}};
inline constexpr double kDefaultSeconds = 10;
inline constexpr double kLeastSeconds = 0.1, kMostSeconds = 120;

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
