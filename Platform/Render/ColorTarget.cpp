/*
 * Allocates a texture, attaches it to a new framebuffer and returns the pair only if the driver
 * reports it complete.
 */
#include "Platform/Render/ColorTarget.h"

namespace orvane::platform {

std::optional<ColorTarget> ColorTarget::make(int width, int height) {
    ColorTarget target;
    target.width = width;
    target.height = height;
    target.texture = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, target.texture.get());
    // The null pointer reserves texels without filling them, so their contents are undefined until
    // something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with only level 0 allocated, the texture would
    // be incomplete and would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.framebuffer = gl::makeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture.get(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return std::nullopt;
    return target;
}

}  // namespace orvane::platform
