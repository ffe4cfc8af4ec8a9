#pragma once
// The plan of the van the app shows: the parts the scene draws (galley,
// Murphy bed, fresh tank, roof panels) where it draws them, the battery bank
// under the bed, and the appliances behind the store's 2.2 kWh a day. Its
// dry masses add up to the store's 295 kg; the tank's fill and the bank's
// capacity are the store's water and battery values.
//
// The scene's coordinates map to the plan's frame as x = scene z + 3.99 m,
// y = scene x, z = scene y − 0.62 m (the galley's base is the cargo floor).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PartsCatalog.h"

namespace trailwick::plan {

/// The default plan on `profile` (the van the scene draws); nothing, with
/// `error`, when the catalog lacks one of its parts.
std::optional<BuildPlan> makeDefaultPlan(const VanProfile& profile, const PartsCatalog& catalog, std::string& error);

/// Where the default plan places each `partId` (its centres, in order): the
/// places the scene's own models of those parts stand for.
std::vector<Vec3> defaultPlacements(std::string_view partId);

/// A new plan with no parts on `profile`, with the settings a new plan
/// starts with (a 5 % allowance for fixings).
BuildPlan makeEmptyPlan(const VanProfile& profile);

}  // namespace trailwick::plan
