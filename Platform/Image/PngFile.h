#pragma once
// PNG files for RGBA images: 8 bits per channel, RGBA colour type, straight
// alpha on disk. Backed by libpng (LibpngPngFile.cpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "Platform/Image/RgbaImage.h"

namespace orvane::platform {

/// How hard the writer works for a smaller file.
enum class PngSpeed {
    /// libpng's default zlib level and row filters: the smallest file.
    small,
    /// zlib level 3 and the Sub filter on every row: on a 1280 × 820 window
    /// frame about a third of the time of the defaults, for a file a little
    /// larger. For captures on their way to the user.
    fast,
};

/// Writes `image` to `path` (replacing it). On failure returns false, sets
/// `error` to a readable reason when given, and leaves no partial file.
bool writePng(const RgbaImage& image, const std::filesystem::path& path, std::string* error = nullptr,
              PngSpeed speed = PngSpeed::small);

/// The same for rows of straight-alpha RGBA held elsewhere (width × 4 bytes
/// a row, top row first), so a caller need not copy them into an RgbaImage.
bool writePng(std::span<const std::uint8_t> straightRgba, std::int64_t width, std::int64_t height,
              const std::filesystem::path& path, PngSpeed speed, std::string* error = nullptr);

/// Reads any PNG as 8-bit RGBA with straight alpha (palette, grey and 16-bit
/// files are converted; the stored values are kept as they are, whatever
/// gamma the file declares). Nothing when the file is missing or not a PNG.
std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string* error = nullptr);

/// Decodes a PNG held in memory the same way. Nothing when it is damaged or
/// either side is longer than `maxSide`, which is checked before the pixels
/// are allocated.
std::optional<RgbaImage> decodePng(std::span<const std::uint8_t> bytes, std::int64_t maxSide);

}  // namespace orvane::platform
