#pragma once
// A triangle mesh in GPU buffers: interleaved position, normal, tangent and
// uv, drawn as indexed triangles. Attribute locations are fixed here and
// used by every program of the renderer.

#include <cstdint>

#include "Platform/Render/GlObjects.h"
#include "Platform/Scene/Geometry.h"

namespace orvane::platform {

class GpuMesh {
public:
    static constexpr GLuint kPositionLocation = 0;
    static constexpr GLuint kNormalLocation = 1;
    static constexpr GLuint kTangentLocation = 2;
    static constexpr GLuint kUvLocation = 3;

    /// Uploads `mesh`. Missing normals, tangents or uvs upload as defaults
    /// (up, +x, 0) so a partial mesh still draws.
    static GpuMesh upload(const TriangleMesh& mesh);

    void draw() const;
    GLsizei indexCount() const { return indexCount_; }
    /// Centre and radius of a sphere around every vertex (local space).
    Float3 boundsCentre() const { return boundsCentre_; }
    float boundsRadius() const { return boundsRadius_; }

private:
    gl::VertexArray vertexArray_;
    gl::Buffer vertices_, indices_;
    GLsizei indexCount_ = 0;
    Float3 boundsCentre_{0};
    float boundsRadius_ = 0;
};

}  // namespace orvane::platform
