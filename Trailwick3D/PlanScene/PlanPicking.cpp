/*
 * Answers what a ray hits: a horizontal plane, a box, or the nearest placed part. Distances are
 * multiples of the ray's direction, not metres, so they compare only along the same ray; pickPart
 * uses them that way and turns the winner into a point.
 */
#include "Trailwick3D/PlanScene/PlanPicking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trailwick::plan_scene {

using plan::Box3;
using plan::Vec3;

Vec3 pointAlong(const Ray& ray, double t) {
    return {ray.origin.x + ray.direction.x * t, ray.origin.y + ray.direction.y * t,
            ray.origin.z + ray.direction.z * t};
}

std::optional<Vec3> hitHeight(const Ray& ray, double z) {
    // A nearly level ray would divide by almost 0.
    if (std::abs(ray.direction.z) < 1e-12) return std::nullopt;
    const double t = (z - ray.origin.z) / ray.direction.z;
    // Written as a negation so that NaN is refused along with planes behind the origin.
    if (!(t >= 0)) return std::nullopt;
    Vec3 p = pointAlong(ray, t);
    p.z = z;  // exact, whatever the rounding along the ray
    return p;
}

std::optional<double> hitBox(const Ray& ray, const Box3& box) {
    // The slab method: the ray is inside the box where it is inside all
    // three pairs of planes at once.
    double enter = 0;
    // Starting from 0 to infinity drops whatever lies behind the origin: such a box has leave
    // below 0 and misses.
    double leave = std::numeric_limits<double>::infinity();
    const double origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double lo[3] = {box.min.x, box.min.y, box.min.z};
    const double hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(direction[axis]) < 1e-12) {
            // Parallel to this pair of planes, the ray never crosses them, so its origin must
            // already lie between them.
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        // From x = -2 with direction 1, a box from 0 to 1 is entered at 2 and left at 3.
        double t0 = (lo[axis] - origin[axis]) / direction[axis];
        double t1 = (hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return std::nullopt;
    }
    return enter;
}

std::optional<PartHit> pickPart(const plan::BuildPlan& plan, const Ray& ray, const std::vector<plan::Zone>& leftOut) {
    std::optional<PartHit> best;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        if (std::find(leftOut.begin(), leftOut.end(), plan.parts[i].spec.zone) != leftOut.end()) continue;
        const auto t = hitBox(ray, plan.parts[i].boxM());
        // On a tie the part earlier in the plan stays picked.
        if (!t || *t >= nearest) continue;
        nearest = *t;
        best = PartHit{i, pointAlong(ray, *t)};
    }
    return best;
}

}  // namespace trailwick::plan_scene
