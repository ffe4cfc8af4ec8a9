#pragma once
// Image file backends behind CanvasImage::decode and writePNG.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "Platform/Canvas/Canvas.h"

namespace orvane::platform::detail {

/// Largest side a CanvasImage may have (the rasteriser's own limit).
inline constexpr int kMaxImageSide = 32767;

std::optional<CanvasImage> decodePng(std::span<const std::uint8_t> bytes);
std::optional<CanvasImage> decodeJpeg(std::span<const std::uint8_t> bytes);
bool writePng(const CanvasImage& image, const std::filesystem::path& path);

}  // namespace orvane::platform::detail
