#pragma once
// The plan's frame: metres; x rearward from the front axle's centre line,
// y to the van's right (the sliding-door side), z up from the cargo floor.

#include <algorithm>

namespace trailwick::plan {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

/// An axis-aligned box in the van's frame.
struct Box3 {
    Vec3 min, max;
    bool operator==(const Box3&) const = default;

    static Box3 around(Vec3 centre, Vec3 size) {
        return {{centre.x - size.x / 2, centre.y - size.y / 2, centre.z - size.z / 2},
                {centre.x + size.x / 2, centre.y + size.y / 2, centre.z + size.z / 2}};
    }
    /// Whether `inner` lies inside, with `slack` metres to spare on every side.
    bool contains(const Box3& inner, double slack) const {
        return inner.min.x >= min.x - slack && inner.min.y >= min.y - slack && inner.min.z >= min.z - slack &&
               inner.max.x <= max.x + slack && inner.max.y <= max.y + slack && inner.max.z <= max.z + slack;
    }
    /// Whether the two share a volume deeper than `slack` along every axis.
    bool overlaps(const Box3& other, double slack) const {
        return std::min(max.x, other.max.x) - std::max(min.x, other.min.x) > slack &&
               std::min(max.y, other.max.y) - std::max(min.y, other.min.y) > slack &&
               std::min(max.z, other.max.z) - std::max(min.z, other.min.z) > slack;
    }
};

/// Parts touching within a millimetre are not counted as overlapping or outside.
inline constexpr double kPlacementSlackM = 0.001;

}  // namespace trailwick::plan
