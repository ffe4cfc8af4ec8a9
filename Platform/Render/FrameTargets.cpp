/*
 * Allocates a view's offscreen targets in one of three layouts: multisampled renderbuffers blitted
 * into a texture, a texture drawn into directly, or a separate scene colour and depth texture
 * whose colour is copied for the edge pass. ensure() picks the layout and records the size and
 * sample counts; resolve() reads that state to choose the matching transfer. So ensure() comes
 * before drawing and resolve() after it, both with the GL context current.
 */
#include "Platform/Render/FrameTargets.h"

#include <algorithm>

namespace orvane::platform {

// Compares the count asked for, not the one in use: with 8 asked and 4 granted, comparing the
// latter would rebuild the targets on every call. Sizes are raised to 1 here just as ensure()
// stores them.
bool FrameTargets::holds(int width, int height, int samples) const {
    return std::max(width, 1) == width_ && std::max(height, 1) == height_ && samples == requestedSamples_;
}

bool FrameTargets::ensure(int width, int height, int samples, bool edgePass) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (holds(width, height, samples)) return true;

    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const bool smooth = edgePass && samples > 1;
    // Asking for 8 where the driver offers 4 uses 4, asking for 0 uses 1, and the edge pass always
    // uses 1.
    const int used = smooth ? 1 : std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));

    msaaFramebuffer_.reset();
    msaaColor_.reset();
    msaaDepth_.reset();
    resolveDepth_.reset();
    // Clearing this also switches the layout: smoothsEdges() tests its framebuffer, so a leftover
    // one would make resolve() copy from it instead of blitting the samples.
    scene_ = ColorTarget{};
    sceneDepth_.reset();
    std::optional<ColorTarget> resolved = ColorTarget::make(width, height);
    resolved_ = resolved ? std::move(*resolved) : ColorTarget{};
    bool complete = resolved.has_value();
    if (complete && smooth) {
        std::optional<ColorTarget> scene = ColorTarget::make(width, height);
        complete = scene.has_value();
        if (complete) {
            scene_ = std::move(*scene);
            sceneDepth_ = gl::makeTexture();
            glBindTexture(GL_TEXTURE_2D, sceneDepth_.get());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                         nullptr);
            // The default minifying filter expects mip levels, and only level 0 exists, so without
            // this the texture would count as incomplete when sampled.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            // One depth texture serves both framebuffers: drawing the scene fills it, and the pass
            // that draws into the resolved one can test against it without a copy.
            for (GLuint framebuffer : {scene_.framebuffer.get(), resolved_.framebuffer.get()}) {
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth_.get(), 0);
                complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            }
        }
    } else if (complete && used == 1) {
        // Without multisampling the scene is drawn straight into this target.
        // No stencil: nothing uses it, and a CPU rasteriser tests and writes
        // plain depth faster.
        resolveDepth_ = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_.get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, resolved_.framebuffer.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_.get());
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    if (used > 1) {
        msaaColor_ = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_.get());
        // Colour and depth need the same sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, used, GL_RGBA8, width, height);
        msaaDepth_ = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_.get());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, used, GL_DEPTH_COMPONENT24, width, height);
        msaaFramebuffer_ = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_.get());
        // Keeps an earlier failure of the resolved target from being overwritten by a success
        // here.
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    width_ = width;
    height_ = height;
    samples_ = used;
    requestedSamples_ = samples;
    return complete;
}

void FrameTargets::resolve() const {
    if (smoothsEdges()) {
        // The direct image copy needs GL 4.3 or the extension and touches no framebuffer bindings;
        // otherwise a blit does the same copy.
        if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image")) {
            glCopyImageSubData(scene_.texture.get(), GL_TEXTURE_2D, 0, 0, 0, 0, resolved_.texture.get(), GL_TEXTURE_2D,
                               0, 0, 0, 0, width_, height_, 1);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.framebuffer.get());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.framebuffer.get());
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        return;
    }
    // At one sample the scene was drawn straight into the resolved target.
    if (samples_ <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.framebuffer.get());
    // Reading from a multisampled framebuffer makes this blit merge each pixel's samples; GL then
    // requires both rectangles to have the same size.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace orvane::platform
