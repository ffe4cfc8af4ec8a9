#pragma once
// A builder's plan: a van profile, the parts placed in it (catalog parts and
// the plan's own), and the settings its figures use. Crew and loose gear are
// parts like any other.

#include <string>
#include <vector>

#include "Trailwick3D/Plan/PartSpec.h"
#include "Trailwick3D/Plan/PlanWiringSettings.h"
#include "Trailwick3D/Plan/VanProfile.h"

namespace trailwick::plan {

struct PlacedPart {
    /// The catalog's or the plan's own part this was placed from.
    std::string partId;
    /// The part's figures with this placement's edits (fill level, mass, …).
    PartSpec spec;
    Vec3 positionM;        // its centre
    int quarterTurns = 0;  // about the vertical, 0…3

    bool operator==(const PlacedPart&) const = default;

    /// Its size in the van's frame once turned.
    Vec3 placedSizeM() const {
        return quarterTurns % 2 == 0 ? spec.sizeM : Vec3{spec.sizeM.y, spec.sizeM.x, spec.sizeM.z};
    }
    Box3 boxM() const { return Box3::around(positionM, placedSizeM()); }
};

struct PlanSettings {
    /// Warn when a load comes within this share of its rating.
    double safetyBuffer01 = 0.10;
    /// Fixings, wiring and sealant, as a share of the parts' mass.
    double fixingsAllowance01 = 0.05;
    /// Hard braking, in g, for the front axle's load under braking.
    double brakingG = 0.8;
    /// Warn when one side of an axle carries more than this share above half.
    double sideImbalance01 = 0.05;
    double hoursDrivenPerDay = 0;  // alternator charge through a DC-DC charger
    double shoreHoursPerDay = 0;   // shore charger
    double waterUseGallonsPerDay = 3.0;
    double winterSunHours = 2.0;
    double springAutumnSunHours = 4.0;
    double summerSunHours = 6.0;
    double lfpUsable01 = 0.9;
    double agmUsable01 = 0.5;
    std::string currency = "USD";

    bool operator==(const PlanSettings&) const = default;
};

struct BuildPlan {
    VanProfile profile;
    PlanSettings settings;
    /// Parts the catalog lacks, carried so the plan opens anywhere.
    std::vector<PartSpec> ownParts;
    std::vector<PlacedPart> parts;
    WiringSettings wiring;

    bool operator==(const BuildPlan&) const = default;
};

}  // namespace trailwick::plan
