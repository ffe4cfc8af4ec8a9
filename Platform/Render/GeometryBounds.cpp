/*
 * Caches one local bounding box per geometry, building its mesh again only when the object or its
 * revision differs from the stored entry.
 */
#include "Platform/Render/GeometryBounds.h"

#include <glm/common.hpp>

namespace orvane::platform {

const LocalBox& GeometryBounds::of(const GeometryHandle& geometry) {
    Entry& entry = entries_[geometry.get()];
    // The same object by control block, not by address.
    const bool same = !entry.geometry.owner_before(geometry) && !geometry.owner_before(entry.geometry);
    // A new entry's weak pointer is empty and matches no live geometry, so a first lookup builds
    // the box too.
    if (!same || entry.revision != geometry->revision()) {
        const TriangleMesh mesh = geometry->makeMesh();
        LocalBox box;
        if (!mesh.positions.empty()) {
            // Starting from a vertex keeps the origin out of a box that lies away from it.
            box = {mesh.positions.front(), mesh.positions.front(), false};
            for (const Float3& p : mesh.positions) {
                box.lower = glm::min(box.lower, p);
                box.upper = glm::max(box.upper, p);
            }
        }
        entry = {geometry, geometry->revision(), box};
    }
    return entry.box;
}

void GeometryBounds::dropExpired() {
    std::erase_if(entries_, [](const auto& entry) { return entry.second.geometry.expired(); });
}

}  // namespace orvane::platform
