/*
 * Expands feature edges into pairs of line vertices, stores them in a static GPU buffer and draws
 * them. upload() records the attribute layout in a vertex array, so draw() needs just that array
 * and the edge count. The caller binds the program, whose inputs must use the same attribute
 * locations.
 */
#include "Platform/Render/GpuEdgeLines.h"

#include <cstddef>

namespace orvane::platform {

namespace {

// Thirteen floats, 52 bytes a vertex, with normalA at byte 24; the attribute offsets below follow
// this layout.
struct LineVertex {
    float position[3];
    float otherEnd[3];
    float normalA[3];
    float normalB[3];
    float always;
};

}  // namespace

GpuEdgeLines GpuEdgeLines::upload(const std::vector<FeatureEdge>& edges) {
    GpuEdgeLines result;
    std::vector<LineVertex> vertices;
    vertices.reserve(edges.size() * 2);
    for (const FeatureEdge& e : edges) {
        const float always = e.always ? 1.0f : 0.0f;
        const LineVertex base{{0, 0, 0},
                              {0, 0, 0},
                              {e.normalA.x, e.normalA.y, e.normalA.z},
                              {e.normalB.x, e.normalB.y, e.normalB.z},
                              always};
        LineVertex from = base, to = base;
        // Each assignment fills one vertex's position and the other's far end, so the two vertices
        // mirror each other and share normals and flag.
        from.position[0] = to.otherEnd[0] = e.from.x;
        from.position[1] = to.otherEnd[1] = e.from.y;
        from.position[2] = to.otherEnd[2] = e.from.z;
        to.position[0] = from.otherEnd[0] = e.to.x;
        to.position[1] = from.otherEnd[1] = e.to.y;
        to.position[2] = from.otherEnd[2] = e.to.z;
        vertices.push_back(from);
        vertices.push_back(to);
    }
    result.edgeCount_ = static_cast<GLsizei>(edges.size());
    // Without edges no GL object is made, and draw() returns on the zero count before binding
    // anything.
    if (edges.empty()) return result;

    result.vertexArray_ = gl::makeVertexArray();
    result.vertices_ = gl::makeBuffer();
    glBindVertexArray(result.vertexArray_.get());
    // Must be bound before the attribute calls, which record the current array buffer in the
    // vertex array; unbinding it afterwards leaves that record intact.
    glBindBuffer(GL_ARRAY_BUFFER, result.vertices_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(LineVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(LineVertex));
    auto attribute = [stride](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attribute(kPositionLocation, 3, offsetof(LineVertex, position));
    attribute(kOtherEndLocation, 3, offsetof(LineVertex, otherEnd));
    attribute(kNormalALocation, 3, offsetof(LineVertex, normalA));
    attribute(kNormalBLocation, 3, offsetof(LineVertex, normalB));
    attribute(kAlwaysLocation, 1, offsetof(LineVertex, always));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return result;
}

void GpuEdgeLines::draw() const {
    if (edgeCount_ == 0) return;
    glBindVertexArray(vertexArray_.get());
    // Two vertices an edge: 3 edges draw 6. The vertex array stays bound afterwards.
    glDrawArrays(GL_LINES, 0, edgeCount_ * 2);
}

}  // namespace orvane::platform
