#pragma once
// The axis-aligned box around every drawable geometry of a subtree, in the
// coordinates of the subtree's parent (the node's own transform included).
// Hidden nodes count too: a model's extent does not depend on what is shown.

#include <optional>

#include "Platform/Scene/SceneNode.h"

namespace orvane::platform {

struct ModelBounds {
    Float3 lower{0};
    Float3 upper{0};
};

std::optional<ModelBounds> modelBounds(const SceneNode& node);

}  // namespace orvane::platform
