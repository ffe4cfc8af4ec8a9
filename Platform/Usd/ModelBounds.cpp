/*
 * Computes an axis-aligned box around a node and its descendants by transforming every mesh vertex
 * and widening the box. The starting node's own transform is included, and a tree without vertices
 * gives no bounds.
 */
#include "Platform/Usd/ModelBounds.h"

#include "Platform/Usd/TriangleMeshGeometry.h"

namespace orvane::platform {

namespace {

void grow(const SceneNode& node, const Float4x4& parent, std::optional<ModelBounds>& bounds) {
    const Float4x4 transform = parent * node.localTransform();
    if (node.geometry) {
        const auto* stored = dynamic_cast<const TriangleMeshGeometry*>(node.geometry.get());
        // A mesh is built only when none is stored. It is a named local because positions may
        // refer to it throughout the loop.
        const TriangleMesh made = stored ? TriangleMesh{} : node.geometry->makeMesh();
        const auto& positions = stored ? stored->mesh().positions : made.positions;
        for (const Float3& p : positions) {
            const Float3 world = Float3(transform * Float4(p, 1));
            if (!bounds) {
                // The first vertex seeds both corners, so the origin is not wrongly included.
                bounds = ModelBounds{world, world};
            } else {
                bounds->lower = glm::min(bounds->lower, world);
                bounds->upper = glm::max(bounds->upper, world);
            }
        }
    }
    for (const auto& child : node.childNodes()) grow(*child, transform, bounds);
}

}  // namespace

std::optional<ModelBounds> modelBounds(const SceneNode& node) {
    std::optional<ModelBounds> bounds;
    grow(node, Float4x4(1.0f), bounds);
    return bounds;
}

}  // namespace orvane::platform
