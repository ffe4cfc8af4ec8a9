/*
 * Checks the node tree of a scene and the arithmetic of its transforms, with no rendering
 * involved. The hierarchy tests change a small named tree through add and remove calls, then read
 * it back as a list of names in walk order, so one comparison covers both membership and order.
 * The transform tests set positions, Euler angles and scales and compare world-space results
 * within small tolerances. Nodes are shared handles: a tree keeps its nodes alive, and so does a
 * handle held by a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/Scene/Scene.h"
#include "Platform/Scene/SceneNode.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// The starting node is part of the walk, so its own name comes first in the list.
std::vector<std::string> walkNames(const NodeHandle& root) {
    std::vector<std::string> names;
    root->forEachInSubtree([&](const NodeHandle& n) { names.push_back(n->name); });
    return names;
}

void expectNear(Float3 actual, Float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A small tree:  root ─┬─ a ─┬─ a1
//                      │     └─ a2
//                      └─ b
struct Tree {
    Scene scene;
    NodeHandle a = SceneNode::make("a");
    NodeHandle a1 = SceneNode::make("a1");
    NodeHandle a2 = SceneNode::make("a2");
    NodeHandle b = SceneNode::make("b");
    Tree() {
        scene.rootNode()->name = "root";
        // The subtree under a is complete before a itself is attached, so attaching it must carry
        // a1 and a2 along. The fixture keeps a handle to each node, which lets tests still inspect
        // nodes that have left the scene.
        a->addChildNode(a1);
        a->addChildNode(a2);
        scene.rootNode()->addChildNode(a);
        scene.rootNode()->addChildNode(b);
    }
};

}  // namespace

TEST(SceneNodeHierarchy, WalkVisitsParentsBeforeChildrenInOrder) {
    Tree t;
    EXPECT_EQ(walkNames(t.scene.rootNode()), (std::vector<std::string>{"root", "a", "a1", "a2", "b"}));
    EXPECT_EQ(t.a1->parent(), t.a);
    EXPECT_EQ(t.scene.rootNode()->parent(), nullptr);
}

TEST(SceneNodeHierarchy, ChildNodeFindsDirectChildrenOnly) {
    Tree t;
    EXPECT_EQ(t.scene.rootNode()->childNode("b"), t.b);
    EXPECT_EQ(t.scene.rootNode()->childNode("a1"), nullptr);
    EXPECT_EQ(t.scene.rootNode()->descendantNode("a1"), t.a1);
    EXPECT_EQ(t.scene.rootNode()->childNode("missing"), nullptr);
}

TEST(SceneNodeHierarchy, AddingMovesTheNodeFromItsOldParent) {
    Tree t;
    EXPECT_TRUE(t.b->addChildNode(t.a1));
    EXPECT_EQ(t.a->childNodes().size(), 1u);
    EXPECT_EQ(t.a1->parent(), t.b);
    // a1 now comes last because it was appended after b, and it appears once: a move must not
    // leave a second entry under a.
    EXPECT_EQ(walkNames(t.scene.rootNode()), (std::vector<std::string>{"root", "a", "a2", "b", "a1"}));
}

TEST(SceneNodeHierarchy, RefusesCycles) {
    Tree t;
    // The refused parents are the node itself, its direct parent, the root further up, and null.
    // Each call must also leave the tree as it was, which the walk at the end confirms.
    EXPECT_FALSE(t.a1->addChildNode(t.a1));
    EXPECT_FALSE(t.a1->addChildNode(t.a));
    EXPECT_FALSE(t.a1->addChildNode(t.scene.rootNode()));
    EXPECT_FALSE(t.a1->addChildNode(nullptr));
    EXPECT_EQ(walkNames(t.scene.rootNode()), (std::vector<std::string>{"root", "a", "a1", "a2", "b"}));
}

TEST(SceneNodeHierarchy, RemovingDetachesAndIsHarmlessTwice) {
    Tree t;
    t.a->removeFromParentNode();
    t.a->removeFromParentNode();
    EXPECT_EQ(t.a->parent(), nullptr);
    EXPECT_EQ(walkNames(t.scene.rootNode()), (std::vector<std::string>{"root", "b"}));
    // Only the link to the parent is cut; the detached node keeps its own children.
    EXPECT_EQ(walkNames(t.a), (std::vector<std::string>{"a", "a1", "a2"}));
}

TEST(SceneNodeHierarchy, DroppingTheRootFreesTheTreeEvenWhileWalking) {
    std::weak_ptr<SceneNode> leaf;
    {
        Scene scene;
        auto child = SceneNode::make("child");
        leaf = child;
        scene.rootNode()->addChildNode(child);
        // Removing nodes during a walk must not invalidate it.
        int visited = 0;
        scene.rootNode()->forEachInSubtree([&](const NodeHandle& n) {
            ++visited;
            if (n->name == "child") n->removeFromParentNode();
        });
        EXPECT_EQ(visited, 2);
        scene.rootNode()->addChildNode(child);
        // With the local handle gone, the scene is the only owner left, so the weak pointer now
        // shows whether the tree alone keeps the child alive and lets go of it at the end of the
        // block.
        child.reset();
        EXPECT_FALSE(leaf.expired());
    }
    EXPECT_TRUE(leaf.expired());
}

TEST(SceneNodeTransform, LocalIsTranslateRotateScaleAndWorldChainsParents) {
    auto parent = SceneNode::make();
    auto child = SceneNode::make();
    parent->addChildNode(child);
    parent->position = {1, 2, 3};
    parent->eulerAngles = {0, 1.5707964f, 0};  // yaw 90°: local +x maps to world −z
    child->position = {2, 0, 0};
    child->scale = {3, 3, 3};
    // The child's offset (2, 0, 0) turns into (0, 0, -2) under the parent's yaw, and adding (1, 2,
    // 3) gives (1, 2, 1). The child's scale must not affect its own position.
    expectNear(child->worldPosition(), {1, 2, 1}, 1e-5f);
    // Scale applies before translation: x = 1 becomes 3, plus the offset 2 makes 5, the yaw turns
    // that into z = -5, and the parent's z of 3 leaves -2. The w of 1 is what lets the
    // translations count.
    const Float4 corner = child->worldTransform() * Float4{1, 0, 0, 1};
    expectNear(Float3(corner), {1, 2, -2}, 1e-5f);
}

TEST(SceneNodeTransform, EulerAnglesRoundTripThroughTheRotation) {
    struct Row {
        const char* name;
        Float3 angles;
    };
    // Several angle triples can describe one rotation. The rows keep yaw, the middle rotation,
    // within 90° either way, so that comparing angles is meaningful; roll may go beyond that, as
    // 2.5 does.
    const Row rows[] = {
        {"zero", {0, 0, 0}},
        {"pitch", {0.7f, 0, 0}},
        {"yaw", {0, -1.2f, 0}},
        {"roll", {0, 0, 2.5f}},
        {"mixed", {0.3f, -0.4f, 1.1f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Float3 back = eulerAnglesFromRotation(Float3x3(rotationFromEulerAngles(row.angles)));
        expectNear(back, row.angles, 1e-5f);
    }
    // Rotation order: roll first, then yaw, then pitch.
    const Float4 v = rotationFromEulerAngles({1.5707964f, 0, 1.5707964f}) * Float4{1, 0, 0, 0};
    // Roll takes +x to +y, then pitch takes +y to +z. In the reverse order pitch would leave +x
    // alone and the result would be +y.
    expectNear(Float3(v), {0, 0, 1}, 1e-6f);
}

TEST(SceneNodeTransform, LookPointsMinusZAtTheTarget) {
    struct Row {
        const char* name;
        Float3 eye;
        Float3 target;
    };
    const Row rows[] = {
        {"camera of the van scene", {7.4f, 4.3f, 7.2f}, {-0.1f, 1.35f, 0}},
        {"sun above", {7, 11, 6}, {0, 0, 0}},
        {"straight down", {0, 5, 0}, {0, 0, 0}},
        {"behind", {0, 0, -3}, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto parent = SceneNode::make();
        parent->eulerAngles = {0.2f, -0.5f, 0.1f};
        parent->position = {0.5f, -1, 2};
        auto node = SceneNode::make();
        parent->addChildNode(node);
        // The eye is given in world space but position is relative to the parent, so it goes
        // through the inverse of the parent's transform. The tilted parent also forces look to
        // allow for an inherited rotation.
        node->position = Float3(glm::inverse(parent->worldTransform()) * Float4(row.eye, 1));
        node->look(row.target);
        const Float4x4 world = node->worldTransform();
        expectNear(Float3(world[3]), row.eye, 1e-4f);
        // Column 2 of the world matrix is the node's z axis in world space, and column 3, used
        // above, is its origin.
        const Float3 facing = -glm::normalize(Float3(world[2]));
        expectNear(facing, glm::normalize(row.target - row.eye), 1e-4f);
        // Looking straight down leaves no horizontal heading to level against, so that row skips
        // the horizon check.
        if (row.eye.x != 0 || row.eye.z != 0) {
            // Level horizon: the node's x axis stays horizontal.
            EXPECT_NEAR(glm::normalize(Float3(world[0])).y, 0, 1e-4f);
        }
    }
}

TEST(SceneNodeTransform, LookAtItsOwnPositionChangesNothing) {
    auto node = SceneNode::make();
    node->position = {1, 1, 1};
    node->eulerAngles = {0.1f, 0.2f, 0.3f};
    // The direction to the target has zero length here and cannot be normalised, so the angles
    // must come through exactly unchanged, not as NaN.
    node->look({1, 1, 1});
    EXPECT_EQ(node->eulerAngles, (Float3{0.1f, 0.2f, 0.3f}));
}
