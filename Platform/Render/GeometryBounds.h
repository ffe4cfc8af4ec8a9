#pragma once
// Bounding boxes of geometries in their own space, kept by geometry and
// revision, so that a geometry's mesh is made and walked once per change.
// The picture-change test and the orbit's keep-out boxes both read them.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "Platform/Scene/Geometry.h"

namespace orvane::platform {

struct LocalBox {
    Float3 lower{0}, upper{0};
    /// No vertices: lower and upper are both the origin.
    bool empty = true;
};

class GeometryBounds {
public:
    /// The box of `geometry` as it stands (made again after a revision, or
    /// for another geometry at the address of one that is gone).
    const LocalBox& of(const GeometryHandle& geometry);
    /// Forgets the boxes of geometries that are gone.
    void dropExpired();

private:
    struct Entry {
        std::weak_ptr<Geometry> geometry;
        std::uint64_t revision = 0;
        LocalBox box;
    };
    std::unordered_map<const Geometry*, Entry> entries_;
};

}  // namespace orvane::platform
