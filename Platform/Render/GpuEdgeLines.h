#pragma once
// A mesh's feature edges (FeatureEdges.h) in a GPU buffer, drawn as lines
// by the edge pass (EdgeSmoothing.h). Each line vertex carries both ends and
// both faces' normals, so the pass's vertex stage can tell whether the edge
// shows from where the eye is and where the edge lies on the screen.

#include "Platform/Render/FeatureEdges.h"
#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

class GpuEdgeLines {
public:
    static constexpr GLuint kPositionLocation = 0;
    static constexpr GLuint kOtherEndLocation = 1;
    static constexpr GLuint kNormalALocation = 2;
    static constexpr GLuint kNormalBLocation = 3;
    static constexpr GLuint kAlwaysLocation = 4;

    static GpuEdgeLines upload(const std::vector<FeatureEdge>& edges);

    void draw() const;
    GLsizei edgeCount() const { return edgeCount_; }

private:
    gl::VertexArray vertexArray_;
    gl::Buffer vertices_;
    GLsizei edgeCount_ = 0;
};

}  // namespace orvane::platform
