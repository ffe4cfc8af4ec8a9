/*
 * Swaps the scene's shared ambient fill light for a fresh one built from the given colour and
 * intensity.
 */
#include "OrvaneNextKit/Rendering/BounceLightNode.h"

#include <memory>
#include <string>

namespace orvane {

void installBounceLight(platform::Scene& scene, Float3 rgb, float intensity) {
    const auto& root = scene.rootNode();
    // Removing the old node first keeps repeated calls from adding up ambient light.
    if (auto previous = root->childNode(kBounceLightNodeName)) previous->removeFromParentNode();
    auto light = std::make_shared<platform::Light>();
    light->type = platform::LightType::ambient;
    light->intensity = intensity;
    light->color = Float4(rgb, 1.0f);
    auto node = platform::SceneNode::make(std::string(kBounceLightNodeName));
    node->light = std::move(light);
    root->addChildNode(node);
}

}  // namespace orvane
