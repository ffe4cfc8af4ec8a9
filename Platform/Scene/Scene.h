#pragma once
// A scene: the background drawn behind everything and the root of the node
// tree. The root is created with the scene and never replaced.

#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/SceneNode.h"

namespace orvane::platform {

class Scene {
public:
    Scene() : rootNode_(SceneNode::make()) {}
    // A copy would share the root; scenes are passed by reference or shared_ptr.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// RGBA in 0…1.
    Float4 backgroundColor{0, 0, 0, 1};

    const NodeHandle& rootNode() const { return rootNode_; }

private:
    NodeHandle rootNode_;
};

}  // namespace orvane::platform
