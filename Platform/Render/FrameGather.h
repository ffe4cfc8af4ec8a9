#pragma once
// One frame's view of the scene graph, gathered on the scene thread before
// any GL call: what to draw with which transform, the lights in world space
// and the camera. Keeping this step free of GL makes it testable without a
// context and keeps the draw code away from the node tree.

#include <cstddef>
#include <vector>

#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/Scene.h"

namespace orvane::platform {

struct DrawItem {
    GeometryHandle geometry;
    /// Null draws with the default (white, blinn) material.
    MaterialHandle material;
    Float4x4 worldTransform{1};
    /// Which child of the scene's root the item is drawn under: the parts
    /// of one object (a van's panels) share it.
    std::size_t object = 0;
};

struct GatheredLight {
    Light light;
    Float3 worldPosition{0};
    /// Unit vector the light shines along (the node's −z axis).
    Float3 worldDirection{0, 0, -1};
};

struct GatheredCamera {
    Camera camera;
    Float4x4 worldTransform{1};
};

struct FrameGather {
    std::vector<DrawItem> items;
    std::vector<GatheredLight> lights;
    /// Centre and radius of a sphere around every drawn item (world space).
    Float3 boundsCentre{0};
    float boundsRadius = 0;
};

/// Walks every node that is not hidden (a hidden node hides its subtree).
FrameGather gatherScene(const Scene& scene);

/// The camera to draw from: `pointOfView`'s camera when it has one,
/// otherwise the first camera in the scene, otherwise a default camera that
/// looks at the scene from +z.
GatheredCamera chooseCamera(const Scene& scene, const SceneNode* pointOfView, const FrameGather& gather);

}  // namespace orvane::platform
