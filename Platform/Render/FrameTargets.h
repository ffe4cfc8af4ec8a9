#pragma once
// The offscreen targets of one view: a multisampled colour + depth target
// the scene is drawn into, and a single-sample colour texture it resolves
// to. The resolved texture feeds the blur, the readback and the blit to the
// window.
//
// On a CPU rasteriser the edge pass (EdgeSmoothing.h) can stand in for the
// samples: the scene is drawn once per pixel into a colour and a depth
// texture, the resolve copies the colour, and the pass smooths the copy's
// edges, testing against the same depth.

#include "Platform/Render/ColorTarget.h"

namespace orvane::platform {

class FrameTargets {
public:
    /// (Re)creates the targets when the size or sample count changed. The
    /// sample count is capped at what the driver offers; 1 or less draws
    /// without multisampling. With `edgePass`, more than one sample draws
    /// one per pixel for the edge pass instead. Returns false when a target
    /// is incomplete.
    bool ensure(int width, int height, int samples, bool edgePass = false);
    /// Whether the targets were made for this size and sample count (ensure
    /// would keep them).
    bool holds(int width, int height, int samples) const;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Samples actually in use (1 without multisampling).
    int samples() const { return samples_; }
    /// The count `ensure` was asked for.
    int requestedSamples() const { return requestedSamples_; }
    /// Whether the edge pass stands in for the samples: the resolved
    /// framebuffer then carries the scene's depth too, for the pass.
    bool smoothsEdges() const { return static_cast<bool>(scene_.framebuffer); }
    /// The scene as drawn, before the edge pass (0 without it).
    GLuint sceneTexture() const { return scene_.texture.get(); }

    /// Where the scene is drawn.
    GLuint drawFramebuffer() const {
        if (samples_ > 1) return msaaFramebuffer_.get();
        return smoothsEdges() ? scene_.framebuffer.get() : resolved_.framebuffer.get();
    }
    GLuint resolveFramebuffer() const { return resolved_.framebuffer.get(); }
    GLuint resolvedTexture() const { return resolved_.texture.get(); }

    /// Averages the samples into the resolved texture (nothing to do at 1;
    /// a copy for the edge pass).
    void resolve() const;

private:
    int width_ = 0, height_ = 0, samples_ = 0, requestedSamples_ = -1;
    gl::Framebuffer msaaFramebuffer_;
    gl::Renderbuffer msaaColor_, msaaDepth_;
    ColorTarget resolved_;
    gl::Renderbuffer resolveDepth_;
    // Drawn into when the edge pass stands in for the samples.
    ColorTarget scene_;
    gl::Texture sceneDepth_;
};

}  // namespace orvane::platform
