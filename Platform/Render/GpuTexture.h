#pragma once
// An RGBA image as a repeating, mipmapped texture with trilinear (and, where
// offered, anisotropic) filtering.

#include "Platform/Image/RgbaImage.h"
#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

/// Uploads `image`; an empty or malformed image gives no texture (0).
gl::Texture uploadTexture(const RgbaImage& image);

}  // namespace orvane::platform
