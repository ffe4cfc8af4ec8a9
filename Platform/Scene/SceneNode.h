#pragma once
// A node of the scene graph: a name, a transform, a hidden flag, optional
// geometry, camera and light, and ordered children.
//
// Ownership: a parent owns its children (shared_ptr); a child refers back to
// its parent weakly, so dropping the last reference to a root frees the whole
// tree. Geometry, cameras and lights are shared and may hang on several nodes.
// Nodes are edited on the scene thread only; the renderer reads them between
// frames.
//
// Transform: local = translate(position) · rotate(eulerAngles) · scale(scale),
// where the rotation turns first about z (roll), then y (yaw), then x (pitch):
// R = Rx(x) · Ry(y) · Rz(z). Angles in radians. A node faces its −z axis.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/Camera.h"
#include "Platform/Scene/Geometry.h"
#include "Platform/Scene/Light.h"

namespace orvane::platform {

class SceneNode;
using NodeHandle = std::shared_ptr<SceneNode>;

class SceneNode : public std::enable_shared_from_this<SceneNode> {
public:
    /// Nodes live only in shared_ptrs (children and parents refer to them).
    static NodeHandle make(std::string name = {});

    std::string name;
    Float3 position{0, 0, 0};
    Float3 eulerAngles{0, 0, 0};
    Float3 scale{1, 1, 1};
    /// Hides this node and its whole subtree from drawing.
    bool isHidden = false;

    GeometryHandle geometry;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Light> light;

    // --- hierarchy -----------------------------------------------------------
    /// Appends `child`, first taking it from its current parent. Refuses (and
    /// returns false) a null child, the node itself or one of its ancestors,
    /// since that would make a cycle.
    bool addChildNode(const NodeHandle& child);
    /// Detaches this node from its parent; nothing when it has none.
    void removeFromParentNode();
    /// The first direct child with this name, or null.
    NodeHandle childNode(std::string_view childName) const;
    /// The first node of the subtree below (not including) this one with the
    /// name, in depth-first pre-order, or null.
    NodeHandle descendantNode(std::string_view descendantName) const;
    const std::vector<NodeHandle>& childNodes() const { return children_; }
    /// The parent, or null for a root or a detached node.
    NodeHandle parent() const { return parent_.lock(); }
    /// Calls `visit` for this node and every node below it, depth-first,
    /// parents before children, children in order. The tree may be edited
    /// during the walk: each level is walked over a copy of its child list.
    void forEachInSubtree(const std::function<void(const NodeHandle&)>& visit);

    // --- transforms ----------------------------------------------------------
    Float4x4 localTransform() const;
    /// Parent chain product: parent's worldTransform · localTransform.
    Float4x4 worldTransform() const;
    Float3 worldPosition() const;
    /// Turns the node so that its −z axis points at `target` (world space),
    /// keeping its +y axis as close to `worldUp` as possible. Position and
    /// scale stay; nothing happens when the target is the node's own position.
    void look(Float3 target, Float3 worldUp = Float3{0, 1, 0});

private:
    SceneNode() = default;
    std::weak_ptr<SceneNode> parent_;
    std::vector<NodeHandle> children_;
};

/// The rotation part of the local transform for these Euler angles.
Float4x4 rotationFromEulerAngles(Float3 eulerAngles);
/// Euler angles (in the node convention above) of a pure rotation matrix.
Float3 eulerAnglesFromRotation(const Float3x3& rotation);

}  // namespace orvane::platform
