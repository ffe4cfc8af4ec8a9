#pragma once
// An 8-bit RGBA texture with a framebuffer that draws into it: what the
// resolved frame and each level of the blur are. Linear filtering, edges
// clamped, no mipmaps.

#include <optional>

#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

struct ColorTarget {
    int width = 0, height = 0;
    gl::Texture texture;
    gl::Framebuffer framebuffer;

    /// A target of `width` × `height` texels; nothing when the framebuffer
    /// is incomplete. Leaves no framebuffer or texture bound.
    static std::optional<ColorTarget> make(int width, int height);
};

}  // namespace orvane::platform
