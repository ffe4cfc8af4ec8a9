/*
 * Copies the build sheet's figures into a plan in place, one by one, through a helper that skips
 * an input still at its preset, so the plan keeps its own figure there.
 */
#include "Trailwick3D/Plan/PlanRatings.h"

#include "Trailwick3D/Plan/PlanResources.h"

namespace trailwick::plan {

void applySheetInputs(BuildPlan& plan, const BuildSheetInputs& inputs) {
    auto given = [&](SheetInput input, double& target) {
        if (!inputs.isPreset(input)) target = inputs.value(input);
    };
    // Any other profile keeps its own ratings, even if the person gave some. The settings further
    // down are applied whatever the profile is.
    if (plan.profile.id == kDefaultProfileId) {
        VanProfile& p = plan.profile;
        given(SheetInput::curbFrontKg, p.curbFrontKg);
        given(SheetInput::curbRearKg, p.curbRearKg);
        given(SheetInput::frontAxleRatingKg, p.frontAxleRatingKg);
        given(SheetInput::rearAxleRatingKg, p.rearAxleRatingKg);
        given(SheetInput::grossVehicleRatingKg, p.grossRatingKg);
    }
    // The sheet's crew and gear allowances are not added: a plan places its
    // crew and gear as parts.
    PlanSettings& s = plan.settings;
    given(SheetInput::winterSunHours, s.winterSunHours);
    given(SheetInput::springAutumnSunHours, s.springAutumnSunHours);
    given(SheetInput::summerSunHours, s.summerSunHours);
    given(SheetInput::lfpUsable01, s.lfpUsable01);
    given(SheetInput::agmUsable01, s.agmUsable01);
    given(SheetInput::waterUseGallonsPerDay, s.waterUseGallonsPerDay);
}

}  // namespace trailwick::plan
