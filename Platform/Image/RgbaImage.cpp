/*
 * Builds RGBA images whose buffer length is known to fit their dimensions. Both the factory and
 * the PNG writer rely on the same overflow-checked byte count.
 */
#include "Platform/Image/RgbaImage.h"

#include <limits>

namespace orvane::platform {

std::optional<std::int64_t> rgbaByteCount(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0) return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Dividing the limit avoids the overflow that multiplying first could cause. Width 0 skips the
    // division and counts 0 bytes.
    if (width != 0 && height > kMax / 4 / width) return std::nullopt;
    return width * height * 4;
}

std::optional<RgbaImage> RgbaImage::make(std::int64_t width, std::int64_t height,
                                         std::vector<std::uint8_t> bytes, bool premultipliedAlpha) {
    const auto count = rgbaByteCount(width, height);
    if (!count || static_cast<std::uint64_t>(*count) != bytes.size()) return std::nullopt;
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba = std::move(bytes);
    image.premultipliedAlpha = premultipliedAlpha;
    return image;
}

}  // namespace orvane::platform
