#pragma once
// Where the plan's frame sits in the scene (see DefaultPlan.h): plan x is
// scene z + 3.99 m, plan y is scene x, plan z is scene y − 0.62 m (the cargo
// floor the galley stands on). The mapping only swaps axes and shifts, so a
// box of the plan is a box of the scene.

#include "Platform/Math/SimdTypes.h"
#include "Trailwick3D/Plan/PlanGeometry.h"

namespace trailwick::plan_scene {

/// Scene z of the front axle's centre line (plan x = 0).
inline constexpr double kFrontAxleSceneZ = -3.99;
/// Scene y of the cargo floor (plan z = 0).
inline constexpr double kCargoFloorSceneY = 0.62;

inline orvane::Float3 toScene(plan::Vec3 p) {
    return {static_cast<float>(p.y), static_cast<float>(p.z + kCargoFloorSceneY),
            static_cast<float>(p.x + kFrontAxleSceneZ)};
}
inline plan::Vec3 toPlan(orvane::Float3 s) {
    return {static_cast<double>(s.z) - kFrontAxleSceneZ, static_cast<double>(s.x),
            static_cast<double>(s.y) - kCargoFloorSceneY};
}
/// A size (or direction) of the plan in the scene's axes: no shift.
inline orvane::Float3 sizeToScene(plan::Vec3 size) {
    return {static_cast<float>(size.y), static_cast<float>(size.z), static_cast<float>(size.x)};
}
inline plan::Vec3 directionToPlan(orvane::Float3 d) {
    return {static_cast<double>(d.z), static_cast<double>(d.x), static_cast<double>(d.y)};
}

}  // namespace trailwick::plan_scene
