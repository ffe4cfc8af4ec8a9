#include "Trailwick3D/Plan/DefaultPlan.h"

#include "Trailwick3D/VanFigures.h"

namespace trailwick::plan {

namespace {

struct Placement {
    const char* partId;
    Vec3 positionM;
};

// Where each part sits (see the header for the scene's frame). The bank and
// the electronics the scene does not draw sit under the bed, beside the tank.
constexpr Placement kDefaultPlacements[] = {
    {"galley-run-1200", {3.54, -0.59, 0.45}},       // scene (-0.56, 0.62, -0.45)
    {"fridge-12v-65l", {2.69, -0.615, 0.425}},      // at the galley's front end
    {"murphy-bed-hydraulic", {5.31, -0.11, 0.55}},  // folded down, pivot at scene z 1.32
    {"fresh-tank-45gal", {5.57, 0.55, 0.22}},       // scene (0.55, 0.84, 1.58)
    {"solar-200w", {3.28, 0.0, 2.2}},               // the roof rack at scene z 0.1
    {"solar-200w", {4.09, 0.0, 2.2}},
    {"solar-200w", {4.90, 0.0, 2.2}},
    {"roof-fan", {2.4, 0.0, 2.12}},
    {"lfp-bank", {4.9, -0.25, 0.11}},
    {"mppt-50a", {5.35, -0.2, 0.3}},
    {"fuse-busbar-box", {5.35, 0.1, 0.05}},
    {"led-lights", {3.5, 0.0, 1.94}},
    {"usb-outlets-devices", {2.0, -0.84, 1.0}},
    {"water-pump-12v", {4.95, 0.55, 0.05}},
    {"diesel-heater-2kw", {5.65, -0.6, 0.075}},
};

}  // namespace

std::optional<BuildPlan> makeDefaultPlan(const VanProfile& profile, const PartsCatalog& catalog, std::string& error) {
    BuildPlan plan;
    plan.profile = profile;
    // The default plan weighs what the store says: no allowance.
    plan.settings.fixingsAllowance01 = 0;
    for (const Placement& placement : kDefaultPlacements) {
        const PartSpec* spec = catalog.find(placement.partId);
        if (!spec) {
            error = std::string("the parts catalog has no \"") + placement.partId + "\", which the default plan places";
            return std::nullopt;
        }
        PlacedPart part;
        part.partId = spec->id;
        part.spec = *spec;
        part.positionM = placement.positionM;
        plan.parts.push_back(std::move(part));
    }
    // The store's start: 36 of the tank's 45 gal, a 600 Ah bank.
    for (PlacedPart& part : plan.parts) {
        if (part.spec.fluid == FluidKind::freshWater && part.spec.fluidCapacityL > 0) {
            part.spec.fillLevel01 = van::kStartWaterTankGallons * van::kWaterKgPerGallon / part.spec.fluidCapacityL;
        }
        if (part.spec.power == PowerRole::battery) part.spec.capacityAh = van::kStartBatteryAh;
    }
    return plan;
}

std::vector<Vec3> defaultPlacements(std::string_view partId) {
    std::vector<Vec3> centres;
    for (const Placement& placement : kDefaultPlacements) {
        if (partId == placement.partId) centres.push_back(placement.positionM);
    }
    return centres;
}

BuildPlan makeEmptyPlan(const VanProfile& profile) {
    BuildPlan plan;
    plan.profile = profile;
    return plan;
}

}  // namespace trailwick::plan
