#pragma once
// An image of 8-bit RGBA texels, rows top to bottom, 4 bytes per texel in the
// order R, G, B, A. Material slots hold these; the renderer uploads them as
// textures and the 2D canvas wraps them as surfaces, so the byte layout is
// fixed here once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::platform {

struct RgbaImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    /// width × height × 4 bytes; row r starts at r × rowBytes().
    std::vector<std::uint8_t> rgba;
    /// True when R, G and B are already multiplied by A. PNG files hold
    /// straight alpha, so the writer divides it back out.
    bool premultipliedAlpha = false;

    std::int64_t rowBytes() const { return width * 4; }
    bool empty() const { return width == 0 || height == 0; }

    /// An image over `bytes`, or nothing when the sizes are negative, the
    /// byte count overflows or does not match width × height × 4.
    static std::optional<RgbaImage> make(std::int64_t width, std::int64_t height,
                                         std::vector<std::uint8_t> bytes,
                                         bool premultipliedAlpha = false);

    bool operator==(const RgbaImage&) const = default;
};

/// width × height × 4 as a byte count, or nothing when negative or too large
/// for a signed 64-bit count.
std::optional<std::int64_t> rgbaByteCount(std::int64_t width, std::int64_t height);

}  // namespace orvane::platform
