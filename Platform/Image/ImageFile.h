#pragma once
// Image files of any kind we read (PNG, JPEG), told apart by their
// signature. The one door for decoding pictures handed to us as bytes.

#include <cstdint>
#include <optional>
#include <span>

#include "Platform/Image/RgbaImage.h"

namespace orvane::platform {

enum class ImageFormat { png, jpeg };

/// The format the bytes' signature names, or nothing for any other.
std::optional<ImageFormat> imageFormatOf(std::span<const std::uint8_t> bytes);

/// Decodes a PNG or JPEG into straight-alpha RGBA (decodePng / decodeJpeg).
/// Nothing for other formats, damaged files, or a side longer than `maxSide`.
std::optional<RgbaImage> decodeImage(std::span<const std::uint8_t> bytes, std::int64_t maxSide);

}  // namespace orvane::platform
