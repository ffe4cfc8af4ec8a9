#pragma once
// What the pointer is over in plan mode, in the plan's frame: a ray from the
// eye through the pointer, where it meets a horizontal plane (the cargo
// floor, or the height a dragged part is held at), and which placed part's
// box it enters first. Plain geometry, no scene or GL.

#include <cstddef>
#include <optional>
#include <vector>

#include "Trailwick3D/Plan/BuildPlan.h"

namespace trailwick::plan_scene {

struct Ray {
    plan::Vec3 origin;
    plan::Vec3 direction;  // need not be of unit length
};

/// The point of `ray` at `t` times its direction from its origin.
plan::Vec3 pointAlong(const Ray& ray, double t);

/// Where the ray meets the horizontal plane at height `z`, ahead of its
/// origin; none when it runs parallel to it or away from it.
std::optional<plan::Vec3> hitHeight(const Ray& ray, double z);

/// The ray's distance (in units of its direction) to where it enters
/// `box`, 0 when it starts inside; none when it misses or the box is behind.
std::optional<double> hitBox(const Ray& ray, const plan::Box3& box);

struct PartHit {
    std::size_t index = 0;
    plan::Vec3 pointM;  // where the ray enters the part's box
    bool operator==(const PartHit&) const = default;
};

/// The placed part whose box the ray enters nearest its origin, leaving out
/// the parts in the zones listed in `leftOut` (from above, the roof's parts
/// are not drawn: they would cover the whole cargo area).
std::optional<PartHit> pickPart(const plan::BuildPlan& plan, const Ray& ray,
                                const std::vector<plan::Zone>& leftOut = {});

}  // namespace trailwick::plan_scene
