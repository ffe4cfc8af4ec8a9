#pragma once
// One source for each figure: the van ratings and the build sheet's
// settings a person gave (settings.json "vanRatings" and "buildSheet", or
// flags) replace the default profile's ratings and a plan's seasons, water
// use and usable shares; the sheet's own examples do not.

#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/Plan/BuildPlan.h"

namespace trailwick::plan {

/// Applies the given ratings to `plan`'s profile when it is the default one,
/// and the given sheet settings to its settings.
void applySheetInputs(BuildPlan& plan, const BuildSheetInputs& inputs);

}  // namespace trailwick::plan
