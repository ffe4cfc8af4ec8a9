/*
 * Keeps a tree of nodes and computes where they stand in the world. A parent owns its children,
 * while a child refers back only weakly, so the two links form no ownership cycle. World
 * transforms are worked out on each call by climbing the parents, so a moved ancestor shows at
 * once. `look` goes the other way, from a world direction to local Euler angles.
 */
#include "Platform/Scene/SceneNode.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace orvane::platform {

NodeHandle SceneNode::make(std::string name) {
    NodeHandle node(new SceneNode());
    node->name = std::move(name);
    return node;
}

// --- hierarchy ---------------------------------------------------------------

bool SceneNode::addChildNode(const NodeHandle& child) {
    if (!child) return false;
    // The climb starts at this node, so the node itself is refused as well as its ancestors;
    // either would close a ring in which `worldTransform` never ends.
    for (const SceneNode* n = this; n != nullptr; n = n->parent_.lock().get()) {
        if (n == child.get()) return false;
    }
    // Keep the child alive while it moves between parents.
    NodeHandle keep = child;
    keep->removeFromParentNode();
    keep->parent_ = weak_from_this();
    children_.push_back(std::move(keep));
    return true;
}

void SceneNode::removeFromParentNode() {
    NodeHandle owner = parent_.lock();
    parent_.reset();
    if (!owner) return;
    auto& siblings = owner->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const NodeHandle& n) { return n.get() == this; });
    // Erasing may drop the last reference to this node: nothing touches
    // `this` afterwards.
    if (it != siblings.end()) siblings.erase(it);
}

NodeHandle SceneNode::childNode(std::string_view childName) const {
    for (const auto& child : children_) {
        if (child->name == childName) return child;
    }
    return nullptr;
}

NodeHandle SceneNode::descendantNode(std::string_view descendantName) const {
    for (const auto& child : children_) {
        if (child->name == descendantName) return child;
        // Depth first: a match beneath the first child wins over the second child itself.
        if (auto found = child->descendantNode(descendantName)) return found;
    }
    return nullptr;
}

void SceneNode::forEachInSubtree(const std::function<void(const NodeHandle&)>& visit) {
    const NodeHandle self = shared_from_this();
    visit(self);
    // Copied after the visit, so children the callback adds to this node are walked too, and later
    // changes to the list cannot upset the loop.
    const std::vector<NodeHandle> snapshot = children_;
    for (const auto& child : snapshot) child->forEachInSubtree(visit);
}

// --- transforms --------------------------------------------------------------

Float4x4 rotationFromEulerAngles(Float3 e) {
    // Each call multiplies on the right, giving Rx · Ry · Rz, so a vector turns about z first;
    // `eulerAnglesFromRotation` relies on this order.
    Float4x4 r(1.0f);
    r = glm::rotate(r, e.x, Float3{1, 0, 0});
    r = glm::rotate(r, e.y, Float3{0, 1, 0});
    r = glm::rotate(r, e.z, Float3{0, 0, 1});
    return r;
}

Float3 eulerAnglesFromRotation(const Float3x3& m) {
    // R = Rx(a) · Ry(b) · Rz(c) has row 0 = (cb·cc, −cb·sc, sb), and the last
    // column (…, −sa·cb, ca·cb). GLM indexes [column][row].
    const float r02 = std::clamp(m[2][0], -1.0f, 1.0f);
    const float b = std::asin(r02);
    // Within about 0.08° of ±90° the cosine of b nearly vanishes, and both atan2 calls would work
    // on rounding noise.
    if (std::abs(r02) < 0.999999f) {
        const float a = std::atan2(-m[2][1], m[2][2]);
        const float c = std::atan2(-m[1][0], m[0][0]);
        return {a, b, c};
    }
    // Gimbal lock: roll folds into pitch; take roll 0. Then R = Rx·Ry with
    // row 1 = (sa·sb, ca, ·) and row 2 = (·, sa, ·).
    const float a = std::atan2(m[1][2], m[1][1]);
    return {a, b, 0.0f};
}

Float4x4 SceneNode::localTransform() const {
    Float4x4 t = glm::translate(Float4x4(1.0f), position);
    t = t * rotationFromEulerAngles(eulerAngles);
    // A point is scaled first, then rotated, then moved: unrotated, x = 1 with scale 2 and
    // position 5 lands at 7.
    return glm::scale(t, scale);
}

Float4x4 SceneNode::worldTransform() const {
    const NodeHandle owner = parent_.lock();
    return owner ? owner->worldTransform() * localTransform() : localTransform();
}

Float3 SceneNode::worldPosition() const {
    return Float3(worldTransform()[3]);
}

void SceneNode::look(Float3 target, Float3 worldUp) {
    const Float3 eye = worldPosition();
    const Float3 forward = target - eye;
    if (glm::dot(forward, forward) <= 0.0f) return;
    // The node looks along −z, so z points away from the target: seen from (0, 0, 5), the origin
    // gives (0, 0, 1).
    const Float3 z = -glm::normalize(forward);
    Float3 x = glm::cross(worldUp, z);
    if (glm::dot(x, x) < 1e-12f) {
        // Looking straight along the up vector: any perpendicular will do.
        x = glm::cross(std::abs(z.z) < 0.9f ? Float3{0, 0, 1} : Float3{1, 0, 0}, z);
    }
    x = glm::normalize(x);
    const Float3 y = glm::cross(z, x);
    const Float3x3 worldRotation(x, y, z);

    Float3x3 parentRotation(1.0f);
    if (const NodeHandle owner = parent_.lock()) {
        const Float4x4 pw = owner->worldTransform();
        for (int c = 0; c < 3; ++c) {
            const Float3 column(pw[c]);
            const float len = glm::length(column);
            // Dividing by the length strips the parent's scale, so that for an unsheared parent
            // the transpose below undoes its rotation.
            parentRotation[c] = len > 0 ? column / len : column;
        }
    }
    eulerAngles = eulerAnglesFromRotation(glm::transpose(parentRotation) * worldRotation);
}

}  // namespace orvane::platform
