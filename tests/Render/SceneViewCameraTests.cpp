// The 3D view's built-in camera control over a scene: the limits it takes
// from the scene keep the orbit over the ground, outside what is drawn and
// within sight of it; a double-click goes back to the scene's camera. No GL:
// gestures only gather the scene.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "Platform/Render/SceneView.h"
#include "Platform/Scene/Geometry.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// A ground slab, a van-sized box on it and a camera like the van scene's.
struct VanLikeScene {
    SceneView view;
    NodeHandle van;
    NodeHandle hiddenShed;
    VanLikeScene() {
        view.allowsCameraControl = true;
        view.scene = std::make_shared<Scene>();
        auto camera = std::make_shared<Camera>();
        camera->fieldOfViewDeg = 46;
        camera->zNear = 0.1f;
        camera->zFar = 140;
        NodeHandle cameraNode = SceneNode::make();
        cameraNode->camera = camera;
        cameraNode->position = {7.4f, 4.3f, 7.2f};
        cameraNode->look({-0.1f, 1.35f, 0});
        view.scene->rootNode()->addChildNode(cameraNode);
        view.pointOfView = cameraNode;
        add(std::make_shared<BoxGeometry>(14.0f, 0.16f, 14.0f, 0.04f), {0, -0.08f, 0});
        van = add(std::make_shared<BoxGeometry>(2.0f, 2.5f, 6.0f, 0.05f), {0, 1.25f, 0});
        // Something hidden does not hold the camera back.
        hiddenShed = add(std::make_shared<BoxGeometry>(30.0f, 30.0f, 30.0f, 0), {0, 0, 0});
        hiddenShed->isHidden = true;
    }
    NodeHandle add(GeometryHandle geometry, Float3 position) {
        NodeHandle node = SceneNode::make();
        node->geometry = std::move(geometry);
        node->position = position;
        view.scene->rootNode()->addChildNode(node);
        return node;
    }
    Float3 eye() { return Float3((*view.cameraControl().cameraTransform())[3]); }
};

bool inside(Float3 p, Float3 lower, Float3 upper) {
    return glm::all(glm::greaterThan(p, lower)) && glm::all(glm::lessThan(p, upper));
}

}  // namespace

TEST(SceneViewCamera, OrbitKeepsAboveTheHorizonAndOutOfWhatIsDrawn) {
    VanLikeScene s;
    s.view.mouseDown(MouseButton::left, {400, 300}, {});
    s.view.mouseMoved({400, -5000});  // far upwards: would go under the ground
    s.view.mouseUp(MouseButton::left);
    EXPECT_NEAR(s.view.cameraControl().pitchDeg(), SceneView::kMinOrbitPitchDeg, 1e-3f);
    EXPECT_GT(s.eye().y, 0.5f);

    // Zoomed in as far as the wheel goes, the camera stays out of the van
    // by more than the near plane's reach.
    s.view.scrollWheel(1000);
    const Float3 clearance(0.1f);
    EXPECT_FALSE(inside(s.eye(), Float3(-1, 0, -3) - clearance, Float3(1, 2.5f, 3) + clearance))
        << s.eye().x << " " << s.eye().y << " " << s.eye().z;
    EXPECT_LT(s.view.cameraControl().distance(), 5.0f) << "closer than where it started";

    // Round to the van's end while this close: it slides out along its line of sight.
    s.view.mouseDown(MouseButton::left, {400, 300}, {});
    for (int x = 400; x <= 1000; x += 20) s.view.mouseMoved({static_cast<float>(x), 300});
    s.view.mouseUp(MouseButton::left);
    EXPECT_FALSE(inside(s.eye(), Float3(-1, 0, -3) - clearance, Float3(1, 2.5f, 3) + clearance));
}

TEST(SceneViewCamera, ZoomOutStopsWhereTheSceneIsStillInSight) {
    VanLikeScene s;
    s.view.scrollWheel(-1000);
    const float home = glm::length(Float3(7.4f, 4.3f, 7.2f) - s.view.cameraControl().homePivot());
    const float farthest = s.view.cameraControl().distance();
    EXPECT_NEAR(farthest, home * SceneView::kFarthestZoomOut, 1e-3f);
    EXPECT_GT(farthest, home * 3);
    EXPECT_LT(farthest, 140 - 7) << "the ground stays inside the far plane";

    // A double-click goes back to the scene's own camera.
    s.view.mouseDown(MouseButton::left, {400, 300}, {}, 1);
    s.view.mouseUp(MouseButton::left);
    s.view.mouseDown(MouseButton::left, {400, 300}, {}, 2);
    s.view.mouseUp(MouseButton::left);
    EXPECT_FALSE(s.view.cameraControl().cameraTransform());
}

TEST(SceneViewCamera, AVanMadeOfPanelsIsKeptOutOfWhole) {
    // A hollow shell of six thin panels under one node, as a van model's
    // meshes come: between the panels the eye is in none of them, yet inside
    // the van.
    VanLikeScene s;
    s.van->isHidden = true;
    NodeHandle shell = SceneNode::make();
    s.view.scene->rootNode()->addChildNode(shell);
    const Float3 lower(-1, 0.05f, -3), upper(1, 2.5f, 3);
    const Float3 size = upper - lower, centre = (lower + upper) * 0.5f;
    const float t = 0.02f;
    auto panel = [&](Float3 extent, Float3 at) {
        NodeHandle node = SceneNode::make();
        node->geometry = std::make_shared<BoxGeometry>(extent.x, extent.y, extent.z, 0);
        node->position = at;
        shell->addChildNode(node);
    };
    panel({t, size.y, size.z}, {lower.x, centre.y, centre.z});
    panel({t, size.y, size.z}, {upper.x, centre.y, centre.z});
    panel({size.x, t, size.z}, {centre.x, lower.y, centre.z});
    panel({size.x, t, size.z}, {centre.x, upper.y, centre.z});
    panel({size.x, size.y, t}, {centre.x, centre.y, lower.z});
    panel({size.x, size.y, t}, {centre.x, centre.y, upper.z});

    // Zoomed in notch by notch, then orbited round, at every step: outside.
    const Float3 clearance(0.1f);
    for (int notch = 0; notch < 40; ++notch) {
        s.view.scrollWheel(1);
        ASSERT_FALSE(inside(s.eye(), lower - clearance, upper + clearance)) << "after notch " << notch;
    }
    // Dragged quickly: the pointer's events 40 pixels (12 degrees) apart, so
    // that a step can cross a panel whole into the space between them.
    s.view.mouseDown(MouseButton::left, {400, 300}, {});
    for (int x = 440; x <= 1600; x += 40) {
        s.view.mouseMoved({static_cast<float>(x), 300});
        ASSERT_FALSE(inside(s.eye(), lower - clearance, upper + clearance)) << "dragged to " << x;
    }
    s.view.mouseUp(MouseButton::left);
}
