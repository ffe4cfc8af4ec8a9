#pragma once
// An RGBA image as a repeating, mipmapped texture with trilinear (and, where
// offered, anisotropic) filtering.

#include "Platform/Image/RgbaImage.h"
#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

/// True on Mesa's CPU rasterisers, where anisotropic filtering costs far
/// more than it gives (each tap is shaded in software).
bool isSoftwareRasterizer();

/// Uploads `image`; an empty or malformed image gives no texture (0).
/// `srgb` marks colour images, which the sampler then decodes to linear
/// light; data maps (normals, roughness) are sampled as stored.
gl::Texture uploadTexture(const RgbaImage& image, bool srgb);

}  // namespace orvane::platform
