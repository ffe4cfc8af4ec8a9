#pragma once
// An RGBA image as a repeating, mipmapped texture with trilinear (and, where
// offered, anisotropic) filtering.

#include "Platform/Image/RgbaImage.h"
#include "Platform/Render/GlObjects.h"

namespace orvane::platform {

/// Uploads `image`; an empty or malformed image gives no texture (0).
/// `srgb` marks colour images, which the sampler then decodes to linear
/// light; data maps (normals, roughness) are sampled as stored. On a CPU
/// rasteriser (`contextRasterizesOnCpu`) the mip chain is filtered here and
/// there is no anisotropic filtering, which costs far more than it gives
/// when every tap runs in software.
gl::Texture uploadTexture(const RgbaImage& image, bool srgb, bool cpuRasterizer);

}  // namespace orvane::platform
