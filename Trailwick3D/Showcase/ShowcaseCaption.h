#pragma once
// What the showcase clip's caption says: the plan's headline figures (the
// mass the build adds, each axle's load against its rating, the days the
// bank lasts in winter and the days the fresh water lasts), each as a short
// item, taken from the plan's one figure pass.

#include <string>
#include <vector>

#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick::showcase {

struct CaptionItem {
    enum class Tone { plain, caution, over };
    std::string text;  // "Front axle 1612 / 1850 kg"
    Tone tone = Tone::plain;
    bool operator==(const CaptionItem&) const = default;
};

/// Added mass, front axle, rear axle, power, water; figures rounded as the
/// caption shows them.
std::vector<CaptionItem> captionItems(const plan::PlanFigures& figures);

}  // namespace trailwick::showcase
