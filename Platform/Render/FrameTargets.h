#pragma once
// The offscreen targets of one view: a multisampled colour + depth target
// the scene is drawn into, and a single-sample colour texture it resolves
// to. The resolved texture feeds the blur, the readback and the blit to the
// window.

#include "Platform/Render/ColorTarget.h"

namespace orvane::platform {

class FrameTargets {
public:
    /// (Re)creates the targets when the size or sample count changed. The
    /// sample count is capped at what the driver offers; 1 or less draws
    /// without multisampling. Returns false when a target is incomplete.
    bool ensure(int width, int height, int samples);
    /// Whether the targets were made for this size and sample count (ensure
    /// would keep them).
    bool holds(int width, int height, int samples) const;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Samples actually in use (1 without multisampling).
    int samples() const { return samples_; }

    /// Where the scene is drawn.
    GLuint drawFramebuffer() const { return samples_ > 1 ? msaaFramebuffer_.get() : resolved_.framebuffer.get(); }
    GLuint resolveFramebuffer() const { return resolved_.framebuffer.get(); }
    GLuint resolvedTexture() const { return resolved_.texture.get(); }

    /// Averages the samples into the resolved texture (nothing to do at 1).
    void resolve() const;

private:
    int width_ = 0, height_ = 0, samples_ = 0, requestedSamples_ = -1;
    gl::Framebuffer msaaFramebuffer_;
    gl::Renderbuffer msaaColor_, msaaDepth_;
    ColorTarget resolved_;
    gl::Renderbuffer resolveDepth_;
};

}  // namespace orvane::platform
