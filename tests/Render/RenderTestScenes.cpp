/*
 * Builds small scenes in code and measures colours in rendered images for the drawing tests. The
 * add functions create a node, fill it in, attach it to the scene's root and return it, so a test
 * can go on editing the live node. The pixel functions build on one another: meanOf averages what
 * pixelAt reads, and colorDistance compares the results.
 */
#include "tests/Render/RenderTestScenes.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::platform::testing {

Rgb pixelAt(const RgbaImage& image, int x, int y) {
    // Four bytes per pixel, rows stored one after another: in an image 96 wide, (2, 1) starts at
    // (96 + 2) · 4 = 392. The point must lie inside the image.
    const auto i = static_cast<std::size_t>((static_cast<std::int64_t>(y) * image.width + x) * 4);
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

Rgb meanOf(const RgbaImage& image, int x, int y, int width, int height) {
    long r = 0, g = 0, b = 0;
    for (int j = y; j < y + height; ++j) {
        for (int i = x; i < x + width; ++i) {
            const Rgb p = pixelAt(image, i, j);
            r += p.r;
            g += p.g;
            b += p.b;
        }
    }
    // At least 1, so an empty rectangle gives black instead of a division by zero.
    const long n = std::max(1L, static_cast<long>(width) * height);
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

int colorDistance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

NodeHandle addCamera(Scene& scene, Float3 eye, Float3 target, float fovDeg) {
    auto node = SceneNode::make("camera");
    node->camera = std::make_shared<Camera>();
    node->camera->fieldOfViewDeg = fovDeg;
    node->camera->zNear = 0.1f;
    node->camera->zFar = 100;
    node->position = eye;
    // Has to follow the position, because the direction to the target depends on where the node
    // stands.
    node->look(target);
    scene.rootNode()->addChildNode(node);
    return node;
}

NodeHandle addLight(Scene& scene, LightType type, float intensity, Float3 position, bool castsShadow) {
    auto node = SceneNode::make("light");
    node->light = std::make_shared<Light>();
    node->light->type = type;
    node->light->intensity = intensity;
    node->light->castsShadow = castsShadow;
    node->light->shadowMapSize = {1024, 1024};
    node->light->shadowRadius = 2;
    node->position = position;
    if (type == LightType::directional) node->look({0, 0, 0});
    scene.rootNode()->addChildNode(node);
    return node;
}

NodeHandle addBox(Scene& scene, Float3 size, Float3 position, Float4 diffuse, LightingModel model) {
    auto geometry = std::make_shared<BoxGeometry>(size.x, size.y, size.z, 0.0f);
    auto material = makeMaterial(model);
    material->diffuse.setColor(diffuse);
    material->roughness.setNumber(1.0f);
    geometry->setMaterials({material});
    auto node = SceneNode::make("box");
    node->geometry = geometry;
    node->position = position;
    scene.rootNode()->addChildNode(node);
    return node;
}

}  // namespace orvane::platform::testing
