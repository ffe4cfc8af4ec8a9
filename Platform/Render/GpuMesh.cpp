/*
 * Turns a CPU triangle mesh into one interleaved vertex buffer, one index buffer and a vertex
 * array that remembers how to read them. Upload fills gaps in the attributes, measures the bounds,
 * filters the indices and records the attribute layout; draw then needs only the vertex array and
 * the index count. Both need a current GL context, and draw uses whatever program is bound.
 */
#include "Platform/Render/GpuMesh.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvane::platform {

namespace {

// Twelve floats, so the stride is 48 bytes with the members at 0, 12, 24 and 40. The attribute
// calls in upload describe this layout and must change with it.
struct Vertex {
    float position[3];
    float normal[3];
    float tangent[4];
    float uv[2];
};

}  // namespace

GpuMesh GpuMesh::upload(const TriangleMesh& mesh) {
    GpuMesh result;
    const std::size_t count = mesh.positions.size();
    std::vector<Vertex> vertices(count);
    Float3 lo(0), hi(0);
    for (std::size_t i = 0; i < count; ++i) {
        const Float3 p = mesh.positions[i];
        const Float3 n = i < mesh.normals.size() ? mesh.normals[i] : Float3(0, 1, 0);
        const Float4 t = i < mesh.tangents.size() ? mesh.tangents[i] : Float4(1, 0, 0, 1);
        const Float2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Float2(0);
        vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y, t.z, t.w}, {uv.x, uv.y}};
        // The first vertex seeds the box; starting from the zeros would stretch it to the origin
        // for a mesh that lies elsewhere.
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    result.boundsCentre_ = (lo + hi) * 0.5f;
    // Half the box diagonal, which encloses the box but is not the tightest sphere: a 2 x 2 x 2
    // box gives about 1.73. An empty mesh gives 0.
    result.boundsRadius_ = glm::length(hi - lo) * 0.5f;

    // Indices that point past the vertex list would read outside the buffer.
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    // Whole triangles only: one or two leftover indices are ignored, and one bad index drops its
    // triangle.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < count && b < count && c < count) indices.insert(indices.end(), {a, b, c});
    }

    result.vertexArray_ = gl::makeVertexArray();
    result.vertices_ = gl::makeBuffer();
    result.indices_ = gl::makeBuffer();
    // The vertex array has to be bound first, because it records the element buffer binding and,
    // at each attribute call, the current array buffer.
    glBindVertexArray(result.vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, result.vertices_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, result.indices_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attribute = [stride](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attribute(kPositionLocation, 3, offsetof(Vertex, position));
    attribute(kNormalLocation, 3, offsetof(Vertex, normal));
    attribute(kTangentLocation, 4, offsetof(Vertex, tangent));
    attribute(kUvLocation, 2, offsetof(Vertex, uv));
    // The vertex array is released before anything else is unbound, so its recorded state stays as
    // it is.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    result.indexCount_ = static_cast<GLsizei>(indices.size());
    return result;
}

void GpuMesh::draw() const {
    if (indexCount_ == 0) return;
    glBindVertexArray(vertexArray_.get());
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace orvane::platform
