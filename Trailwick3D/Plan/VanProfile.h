#pragma once
// A van as the plan needs it: wheelbase and tracks, the cargo area measured
// from the front axle, the door openings that must stay clear, the empty
// van's weight on each axle and its centre of gravity's height, the ratings,
// and the zones parts go in. Profiles are data (share/trailwick3d/profiles).

#include <string>
#include <vector>

#include "Trailwick3D/Plan/PartSpec.h"
#include "Trailwick3D/Plan/PlanGeometry.h"

namespace trailwick::plan {

struct DoorOpening {
    std::string name;
    Box3 clearM;  // the volume inside the van that must stay free
    bool operator==(const DoorOpening&) const = default;
};

struct ZoneBox {
    Zone zone = Zone::cargo;
    Box3 boxM;
    bool operator==(const ZoneBox&) const = default;
};

struct VanProfile {
    std::string id;
    std::string name;
    /// Whether the figures are examples rather than a particular van's.
    bool exampleFigures = true;

    double wheelbaseM = 0;
    double frontTrackM = 0;
    double rearTrackM = 0;

    // The cargo area, from the front axle.
    double cargoFromM = 0;
    double cargoToM = 0;
    double cargoWidthM = 0;
    double cargoHeightM = 0;  // floor to ceiling
    double floorHeightM = 0;  // cargo floor above the ground

    double curbFrontKg = 0;
    double curbRearKg = 0;
    double emptyCgHeightM = 0;  // above the ground
    double frontAxleRatingKg = 0;
    double rearAxleRatingKg = 0;
    double grossRatingKg = 0;
    double tyreRatingKg = 0;  // each tyre

    std::vector<DoorOpening> doors;
    std::vector<ZoneBox> zones;

    bool operator==(const VanProfile&) const = default;

    double curbKg() const { return curbFrontKg + curbRearKg; }
    /// The box of `zone`, or nullptr when the profile has none.
    const Box3* zoneBox(Zone zone) const;
};

}  // namespace trailwick::plan
