// The weathering micro-detail snippet runs in the renderer and computes the
// term it describes: checked pixel by pixel against the same formula on the
// CPU, on an unlit wall seen head-on.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"
#include "Platform/Render/EglHeadlessContext.h"
#include "Platform/Render/SceneRenderer.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

float srgbToLinear(float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); }
float linearToSrgb(float v) {
    // The clamp keeps the result within 0 to 1, so scaling by 255 gives a valid byte, and keeps
    // negative values away from the fractional power.
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

// The micro-detail term for poured concrete (F 7.2, C 0.24) at strength S.
float cavityFactor(Float3 p, float s) {
    const float f = 7.2f, c = 0.24f;
    const float g1 = 0.5f + 0.5f * std::sin(p.x * f + std::cos(p.z * 0.85f * f));
    const float g2 = 0.5f + 0.5f * std::sin((p.x + 1.35f * p.y) * 2.1f * f - p.z * 1.65f * f);
    // The weights 0.62 and 0.38 add up to 1, so the blend stays within 0 to 1 and cavity runs from
    // 0.76 to 1.084. At strength 0.45 the returned factor lies between 0.892 and 1.038.
    const float cavity = glm::mix(1 - c, 1 + 0.35f * c, 0.62f * g1 + 0.38f * g2);
    return glm::mix(1.0f, cavity, s);
}

}  // namespace

TEST(MicroDetailGpu, SnippetMatchesTheTermOnTheCpu) {
    std::string error;
    // The context is declared before the scene and the renderer, so it is destroyed after them and
    // is still there while they clean up.
    auto context = EglHeadlessContext::create(&error);
    ASSERT_NE(context, nullptr) << error;

    constexpr int w = 64, h = 48;
    Scene scene;
    // A slab whose front face is the plane z = 0.
    auto slab = std::make_shared<BoxGeometry>(40.0f, 40.0f, 0.2f, 0.0f);
    // Constant lighting makes the pixel depend on the diffuse colour and the snippet alone; the
    // scene holds no light.
    auto material = makeMaterial(LightingModel::constant);
    material->diffuse.setColor({0.5f, 0.5f, 0.5f, 1});
    slab->setMaterials({material});
    auto node = SceneNode::make();
    node->geometry = slab;
    // Half of the 0.2 depth, which brings the front face to z = 0.
    node->position = {0, 0, -0.1f};
    scene.rootNode()->addChildNode(node);
    auto cameraNode = SceneNode::make();
    cameraNode->camera = std::make_shared<Camera>();
    cameraNode->camera->fieldOfViewDeg = 60;
    cameraNode->camera->zNear = 0.1f;
    cameraNode->camera->zFar = 50;
    // At distance 3 the view covers about 1.73 units up and down and 2.31 to each side, well
    // inside the 40-unit slab, so every sampled pixel hits the wall.
    cameraNode->position = {0.3f, 0.2f, 3};
    scene.rootNode()->addChildNode(cameraNode);

    OrvaneSceneKitRealism::applyTriplanarMicroDetail(*material, WeatheringMaterialPreset::pouredConcrete, 1.0f);
    ASSERT_EQ(material->shaderModifiers.count(ShaderEntryPoint::surface), 1u);

    SceneRenderer renderer;
    FrameOptions options;
    options.width = w;
    options.height = h;
    options.samples = 1;
    ASSERT_TRUE(renderer.render(scene, options));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(renderer.snippetFailures().empty()) << renderer.snippetFailures().front();
    const RgbaImage image = renderer.readPixels();

    // Each pixel centre's ray meets the plane z = 0 at the point the snippet shades.
    const Float4x4 view = glm::inverse(cameraNode->worldTransform());
    // These numbers must match the camera and frame size set above, or the rays below would meet
    // the wall at other points than the ones rendered.
    const Float4x4 projection = glm::perspective(glm::radians(60.0f), float(w) / float(h), 0.1f, 50.0f);
    int checked = 0, lo = 255, hi = 0;
    // Stepping by 5 from 2 gives 10 rows of 13 pixels, 130 samples, which is what the count check
    // after the loop relies on.
    for (int y = 2; y < h; y += 5) {
        for (int x = 2; x < w; x += 5) {
            // Image rows count from the top and window coordinates from the bottom, hence the
            // flip; row 2 becomes y = 45.5. Depth 0 and 1 give the ray's ends on the near and far
            // planes.
            const Float3 nearPoint =
                glm::unProject(Float3(x + 0.5f, h - 1 - y + 0.5f, 0), view, projection, Float4(0, 0, w, h));
            const Float3 farPoint =
                glm::unProject(Float3(x + 0.5f, h - 1 - y + 0.5f, 1), view, projection, Float4(0, 0, w, h));
            // Solves for z = 0 along the ray: with near z 2.9 and far z -47, t is 2.9 / 49.9,
            // about 0.058.
            const float t = nearPoint.z / (nearPoint.z - farPoint.z);
            const Float3 p = glm::mix(nearPoint, farPoint, t);
            // The factor is applied in linear light, so the sRGB grey is decoded first and encoded
            // again afterwards. The helper was called with 1.0, which corresponds to strength 0.45
            // in this formula.
            const int expected =
                static_cast<int>(std::lround(linearToSrgb(srgbToLinear(0.5f) * cavityFactor(p, 0.45f)) * 255));
            const int actual = image.rgba[static_cast<std::size_t>((y * w + x) * 4 + 1)];
            EXPECT_NEAR(actual, expected, 3) << "pixel " << x << "," << y;
            lo = std::min(lo, actual);
            hi = std::max(hi, actual);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // Expected bytes run from about 121 to 130, while plain grey is 128. A flat wall could pass
    // the tolerance of 3 on many pixels, so the spread is checked as well.
    EXPECT_GE(hi - lo, 6) << "the cavity term varies across the wall";
}
