#pragma once
// Edge anti-aliasing for a CPU rasteriser, in the place of multisampling:
// the scene is drawn once per pixel, and then each feature edge of what was
// drawn (outlines, folds and silhouettes, FeatureEdges.h) is drawn as a
// line over a copy of the frame. Where the edge crosses a pixel, the pixel
// takes the colour across the edge by the share of it that lies beyond the
// edge, as a multisample resolve would average it. On a CPU rasteriser,
// multisampling about doubles the cost of the frame (every fragment pays
// for it); the lines cost the pixels they cross.
//
// Needs a GL 3.3 context. The target framebuffer holds the copy of the
// frame and the frame's depth, so that hidden edges fail the depth test.

#include "Platform/Math/SimdTypes.h"
#include "Platform/Render/GpuEdgeLines.h"
#include "Platform/Render/ShaderProgram.h"

namespace orvane::platform {

class EdgeSmoothing {
public:
    EdgeSmoothing() = default;
    EdgeSmoothing(const EdgeSmoothing&) = delete;
    EdgeSmoothing& operator=(const EdgeSmoothing&) = delete;

    /// Whether the pass's program builds in the current context; built on
    /// first call.
    bool available();

    /// Starts the pass: lines go into `target` (`width` × `height`), their
    /// colours read from `color`, the frame as drawn. `zNear` is the
    /// projection's near plane.
    void begin(GLuint color, GLuint target, int width, int height, const Float4x4& projection, float zNear);
    /// Smooths one draw's edges.
    void draw(const GpuEdgeLines& lines, const Float4x4& modelView, const Float3x3& normalToView);
    void end();

private:
    ShaderProgram program_;
    bool programTried_ = false;
    GLint modelViewLocation_ = -1, normalToViewLocation_ = -1;
};

}  // namespace orvane::platform
