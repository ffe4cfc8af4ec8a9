/*
 * Flattens the node tree into one frame's draw items, world-space lights and a bounding sphere,
 * then picks the camera. gatherScene starts a recursive visit at the root with an identity parent;
 * each visit multiplies the parent's transform by the node's own and appends to shared lists,
 * parents before children. chooseCamera sizes its fallback view from the gathered bounds, so the
 * gather has to come first.
 */
#include "Platform/Render/FrameGather.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace orvane::platform {

namespace {

// Transformed corners of the geometry's bounding box would need the mesh;
// a sphere from the node's scale and a per-shape extent is enough for shadow
// fitting and sorting.
float localRadius(const Geometry& geometry) {
    // Half the box's diagonal: a 2 x 3 x 6 box gives 0.5 * sqrt(49) = 3.5.
    if (const auto* box = dynamic_cast<const BoxGeometry*>(&geometry)) {
        return 0.5f * std::sqrt(box->width() * box->width() + box->height() * box->height() +
                                box->length() * box->length());
    }
    if (const auto* sphere = dynamic_cast<const SphereGeometry*>(&geometry)) return sphere->radius();
    return 1.0f;
}

// `objects` counts the root's children, each one object with all below it;
// only the root's visit passes it.
void visit(const NodeHandle& node, const Float4x4& parentWorld, std::size_t object, FrameGather& out,
           std::vector<Float4>& spheres, std::size_t* objects = nullptr) {
    if (node == nullptr || node->isHidden) return;
    const Float4x4 world = parentWorld * node->localTransform();
    if (node->geometry) {
        out.items.push_back({node->geometry, node->geometry->firstMaterial(), world, object});
        // The longest axis decides: scales of 1, 2 and 3 give 3, so the sphere still covers the
        // most stretched direction.
        const float scale = std::max({glm::length(Float3(world[0])), glm::length(Float3(world[1])),
                                      glm::length(Float3(world[2]))});
        spheres.emplace_back(Float3(world[3]), localRadius(*node->geometry) * scale);
    }
    if (node->light) {
        GatheredLight light{*node->light, Float3(world[3]), Float3(0, 0, -1)};
        const Float3 forward = -Float3(world[2]);
        // An axis scaled to nothing cannot be normalised without dividing by zero; the light then
        // keeps the default −z direction.
        if (glm::length(forward) > 1e-6f) light.worldDirection = glm::normalize(forward);
        out.lights.push_back(light);
    }
    for (const NodeHandle& child : node->childNodes()) {
        // Only the root's visit has a counter, so its children become 1, 2, 3 and so on, hidden
        // ones included, and 0 stays with the root's own geometry. Deeper visits pass their number
        // down unchanged.
        visit(child, world, objects ? ++*objects : object, out, spheres);
    }
}

}  // namespace

FrameGather gatherScene(const Scene& scene) {
    FrameGather out;
    std::vector<Float4> spheres;
    std::size_t objects = 0;
    visit(scene.rootNode(), Float4x4(1), 0, out, spheres, &objects);
    if (!spheres.empty()) {
        Float3 lo(spheres[0]), hi(spheres[0]);
        for (const Float4& s : spheres) {
            lo = glm::min(lo, Float3(s) - s.w);
            hi = glm::max(hi, Float3(s) + s.w);
        }
        out.boundsCentre = (lo + hi) * 0.5f;
        // Half the diagonal reaches the box's corners: a single sphere of radius 1 gives about
        // 1.73.
        out.boundsRadius = glm::length(hi - lo) * 0.5f;
    }
    return out;
}

GatheredCamera chooseCamera(const Scene& scene, const SceneNode* pointOfView, const FrameGather& gather) {
    if (pointOfView != nullptr && pointOfView->camera) return {*pointOfView->camera, pointOfView->worldTransform()};
    NodeHandle found;
    scene.rootNode()->forEachInSubtree([&found](const NodeHandle& node) {
        if (!found && node->camera) found = node;
    });
    if (found) return {*found->camera, found->worldTransform()};

    GatheredCamera fallback;
    // At least 1, so an empty scene still gets a usable distance and depth range.
    const float radius = std::max(gather.boundsRadius, 1.0f);
    // With radius 2 and a 60 degree field this is 2 / 0.577 + 2, about 5.46, which puts the near
    // plane at 1.46 and the far plane at 9.46.
    const float distance = radius / std::tan(glm::radians(fallback.camera.fieldOfViewDeg) * 0.5f) + radius;
    fallback.worldTransform = glm::translate(Float4x4(1), gather.boundsCentre + Float3(0, 0, distance));
    fallback.camera.zNear = std::max(0.01f, distance - radius * 2.0f);
    fallback.camera.zFar = distance + radius * 2.0f;
    return fallback;
}

}  // namespace orvane::platform
