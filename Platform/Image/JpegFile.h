#pragma once
// JPEG images decoded from memory into opaque RGBA, through libjpeg(-turbo)
// (LibjpegJpegFile.cpp). Grey and colour files are read; CMYK is refused.

#include <cstdint>
#include <optional>
#include <span>

#include "Platform/Image/RgbaImage.h"

namespace orvane::platform {

/// Nothing when the bytes are damaged, not a grey or colour JPEG, or either
/// side is longer than `maxSide` (checked before the pixels are allocated).
std::optional<RgbaImage> decodeJpeg(std::span<const std::uint8_t> bytes, std::int64_t maxSide);

}  // namespace orvane::platform
