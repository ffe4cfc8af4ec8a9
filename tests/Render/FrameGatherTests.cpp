/*
 * Checks how gatherScene flattens a scene tree into draw items, lights and bounds, and how
 * chooseCamera then picks a viewpoint. The tests build small trees from unit boxes and compare
 * counts or world-space values worked out by hand. A gather is a snapshot: after an edit the
 * visibility test gathers again, while the camera test keeps one gather and changes the scene
 * around it.
 */
#include <gtest/gtest.h>

#include "Platform/Render/FrameGather.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

NodeHandle boxNode(Float3 position) {
    auto node = SceneNode::make();
    node->geometry = std::make_shared<BoxGeometry>(1.0f, 1.0f, 1.0f, 0.0f);
    node->position = position;
    return node;
}

}  // namespace

TEST(FrameGather, HiddenNodesHideTheirWholeSubtree) {
    Scene scene;
    auto parent = boxNode({0, 0, 0});
    auto child = boxNode({0, 2, 0});
    parent->addChildNode(child);
    scene.rootNode()->addChildNode(parent);
    scene.rootNode()->addChildNode(boxNode({5, 0, 0}));

    EXPECT_EQ(gatherScene(scene).items.size(), 3u);
    child->isHidden = true;
    EXPECT_EQ(gatherScene(scene).items.size(), 2u);
    parent->isHidden = true;
    // The child's own flag is cleared here, so its absence can come only from the hidden parent.
    // The box at x = 5 is the one item left.
    child->isHidden = false;
    EXPECT_EQ(gatherScene(scene).items.size(), 1u);
}

TEST(FrameGather, WorldTransformsAndLightDirectionsFollowTheParents) {
    Scene scene;
    auto pivot = SceneNode::make();
    pivot->position = {1, 0, 0};
    pivot->eulerAngles = {0, glm::radians(90.0f), 0};
    // The quarter turn about y takes (0, 0, −2) to (−2, 0, 0), and the pivot's x of 1 then gives a
    // world x of −1.
    auto box = boxNode({0, 0, -2});
    pivot->addChildNode(box);
    auto sun = SceneNode::make();
    sun->light = std::make_shared<Light>();
    sun->light->type = LightType::directional;
    pivot->addChildNode(sun);
    scene.rootNode()->addChildNode(pivot);

    const FrameGather gather = gatherScene(scene);
    ASSERT_EQ(gather.items.size(), 1u);
    const Float3 boxWorld(gather.items[0].worldTransform[3]);
    EXPECT_NEAR(boxWorld.x, 1 - 2, 1e-5f);
    EXPECT_NEAR(boxWorld.z, 0, 1e-5f);
    ASSERT_EQ(gather.lights.size(), 1u);
    // −z turned 90° about y points along −x.
    EXPECT_NEAR(gather.lights[0].worldDirection.x, -1, 1e-5f);
    EXPECT_NEAR(gather.boundsCentre.x, -1, 1e-5f);
}

TEST(FrameGather, CameraChoiceFallsBackInOrder) {
    Scene scene;
    scene.rootNode()->addChildNode(boxNode({0, 0, 0}));
    const FrameGather gather = gatherScene(scene);

    // No camera anywhere: a default one looking at the scene from +z.
    GatheredCamera chosen = chooseCamera(scene, nullptr, gather);
    EXPECT_GT(chosen.worldTransform[3].z, 1.0f);

    auto deep = SceneNode::make();
    deep->camera = std::make_shared<Camera>();
    deep->camera->fieldOfViewDeg = 33;
    scene.rootNode()->childNodes()[0]->addChildNode(deep);
    EXPECT_EQ(chooseCamera(scene, nullptr, gather).camera.fieldOfViewDeg, 33);

    auto pov = SceneNode::make();
    pov->camera = std::make_shared<Camera>();
    pov->camera->fieldOfViewDeg = 46;
    pov->position = {7, 4, 7};
    scene.rootNode()->addChildNode(pov);
    chosen = chooseCamera(scene, pov.get(), gather);
    EXPECT_EQ(chosen.camera.fieldOfViewDeg, 46);
    EXPECT_EQ(Float3(chosen.worldTransform[3]), Float3(7, 4, 7));
    // A point of view without a camera does not count.
    auto empty = SceneNode::make();
    // The 33° camera sits under the first box and the 46° one directly under the root but later,
    // so this result needs a depth-first search; going level by level would find 46 first.
    EXPECT_EQ(chooseCamera(scene, empty.get(), gather).camera.fieldOfViewDeg, 33);
}
