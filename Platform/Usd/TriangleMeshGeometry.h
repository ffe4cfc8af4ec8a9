#pragma once
// A geometry that is a fixed triangle mesh, as read from a model file. It
// follows the mesh conventions of Platform/Scene/Geometry.h.

#include "Platform/Scene/Geometry.h"

namespace orvane::platform {

class TriangleMeshGeometry final : public Geometry {
public:
    explicit TriangleMeshGeometry(TriangleMesh mesh) : mesh_(std::move(mesh)) {}

    const TriangleMesh& mesh() const { return mesh_; }
    std::size_t vertexCount() const { return mesh_.positions.size(); }
    std::size_t triangleCount() const { return mesh_.indices.size() / 3; }

    TriangleMesh makeMesh() const override { return mesh_; }

private:
    TriangleMesh mesh_;
};

}  // namespace orvane::platform
