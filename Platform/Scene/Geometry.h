#pragma once
// Shapes a node can carry: a box with rounded edges and a sphere. Each keeps
// its own list of materials and can produce a triangle mesh for drawing.
//
// Mesh conventions (the renderer relies on them):
// - positions in the node's local space, centred on its origin, metres;
// - unit normals; tangents with the bitangent sign in w (B = w · N × T),
//   pointing along increasing u;
// - uv (0, 0) is the first texel of an RgbaImage (its top-left corner),
//   u to the right, v downwards; each box face maps the whole image once;
// - counter-clockwise triangles seen from outside.
// A mesh is a pure function of the shape's parameters; `revision()` changes
// whenever they do, so a drawer can cache meshes by (geometry, revision).

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Math/SimdTypes.h"
#include "Platform/Scene/Material.h"

namespace orvane::platform {

struct TriangleMesh {
    std::vector<Float3> positions;
    std::vector<Float3> normals;
    std::vector<Float4> tangents;
    std::vector<Float2> uvs;
    std::vector<std::uint32_t> indices;  // three per triangle
};

class Geometry {
public:
    virtual ~Geometry() = default;

    const std::vector<MaterialHandle>& materials() const { return materials_; }
    void setMaterials(std::vector<MaterialHandle> materials) { materials_ = std::move(materials); }
    /// The first material, or null when the list is empty.
    MaterialHandle firstMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }

    virtual TriangleMesh makeMesh() const = 0;
    std::uint64_t revision() const { return revision_; }

protected:
    void touch() { ++revision_; }

private:
    std::vector<MaterialHandle> materials_;
    std::uint64_t revision_ = 0;
};

/// A box `width` (x) × `height` (y) × `length` (z) whose edges and corners
/// are rounded with `chamferRadius` (clamped to half the smallest side).
class BoxGeometry final : public Geometry {
public:
    BoxGeometry(float width, float height, float length, float chamferRadius);

    float width() const { return width_; }
    float height() const { return height_; }
    float length() const { return length_; }
    float chamferRadius() const { return chamferRadius_; }
    void setSize(float width, float height, float length, float chamferRadius);

    /// Segments per face across a rounded edge (the whole quarter-round edge
    /// has twice as many); none when the radius is 0.
    static constexpr int kChamferSegments = 4;

    TriangleMesh makeMesh() const override;

private:
    float width_, height_, length_, chamferRadius_;
};

/// A sphere of `radius`, u around the y axis and v from the north pole down.
class SphereGeometry final : public Geometry {
public:
    explicit SphereGeometry(float radius);

    float radius() const { return radius_; }
    void setRadius(float radius);

    static constexpr int kSegmentsAround = 48;
    static constexpr int kSegmentsDown = 24;

    TriangleMesh makeMesh() const override;

private:
    float radius_;
};

using GeometryHandle = std::shared_ptr<Geometry>;

}  // namespace orvane::platform
