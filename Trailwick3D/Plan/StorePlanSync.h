#pragma once
// The store's water and battery values and the plan's fresh tanks and banks
// say the same thing. The plan's fresh water (every fresh tank's fill,
// summed, in gallons) and its bank capacity (every bank's Ah, summed) are
// the store's two values. A store edit fills every fresh tank to the same
// level and scales every bank by the same factor; a plan with no fresh tank
// (or no bank) leaves the store's value where it is and takes nothing from it.

#include <optional>
#include <string>
#include <vector>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick::plan {

/// The plan's fresh water in US gallons; nothing without a fresh tank.
std::optional<double> planFreshWaterGallons(const BuildPlan& plan);
/// The plan's bank capacity in Ah; nothing without a bank.
std::optional<double> planBankAh(const BuildPlan& plan);

/// Sets the plan's tanks and banks from the store's values; true when the
/// plan changed.
bool planFollowsStore(const TrailwickStore& store, BuildPlan& plan);

/// Sets the store's two values from the plan as a person's edit would,
/// clamped to the store's ranges; returns one line per value clamped, to be
/// said on screen.
std::vector<std::string> storeFollowsPlan(const BuildPlan& plan, TrailwickStore& store);

}  // namespace trailwick::plan
