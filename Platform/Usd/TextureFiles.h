#pragma once
// Texture images packed inside a USDZ archive, decoded from memory into RGBA.
// PNG through libpng (LibpngTextureFile.cpp), JPEG through libjpeg
// (LibjpegTextureFile.cpp). Other formats are not decoded.

#include <cstdint>
#include <optional>
#include <span>

#include "Platform/Image/RgbaImage.h"

namespace orvane::platform::usd {

/// Largest texture side we decode; bigger images are refused rather than
/// allocated.
inline constexpr std::uint32_t kMaxTextureSide = 8192;

std::optional<RgbaImage> decodePngTexture(std::span<const std::uint8_t> bytes);
std::optional<RgbaImage> decodeJpegTexture(std::span<const std::uint8_t> bytes);

/// Chooses the decoder from the file's signature; nothing for other formats.
std::optional<RgbaImage> decodeTexture(std::span<const std::uint8_t> bytes);

}  // namespace orvane::platform::usd
