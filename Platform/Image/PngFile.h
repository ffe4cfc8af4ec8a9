#pragma once
// PNG files for RGBA images: 8 bits per channel, RGBA colour type, straight
// alpha on disk. Backed by libpng (LibpngPngFile.cpp).

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Image/RgbaImage.h"

namespace orvane::platform {

/// Writes `image` to `path` through an OutputFile: a complete PNG replaces
/// the file there, a path that is not a regular file is refused. On failure
/// returns false, sets `error` to a readable reason when given, and leaves
/// the old file as it was.
bool writePng(const RgbaImage& image, const std::filesystem::path& path, std::string* error = nullptr);

/// Reads any PNG as 8-bit RGBA with straight alpha (palette, grey and 16-bit
/// files are converted). Nothing when the file is missing or not a PNG.
std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace orvane::platform
