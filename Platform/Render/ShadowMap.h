#pragma once
// A depth texture for one directional light, sampled with hardware depth
// comparison so each filter tap is already a bilinear 2 × 2 test.

#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

class ShadowMap {
public:
    /// (Re)creates the map at `size` × `size` texels (clamped to the
    /// driver's limit). Returns false when the target is incomplete.
    bool ensure(int size);

    int size() const { return size_; }
    GLuint framebuffer() const { return framebuffer_.get(); }
    GLuint depthTexture() const { return depth_.get(); }

private:
    int size_ = 0;
    gl::Framebuffer framebuffer_;
    gl::Texture depth_;
};

}  // namespace orvane::platform
