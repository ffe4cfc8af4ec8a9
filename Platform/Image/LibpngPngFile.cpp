// PNG reading and writing through libpng's simplified image API.

#include "Platform/Image/PngFile.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Platform/Files/OutputFile.h"

namespace orvane::platform {

namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// PNG stores straight alpha; undo the premultiplication with rounding so a
// round trip of opaque texels is exact.
std::vector<std::uint8_t> straightAlphaBytes(const RgbaImage& image) {
    std::vector<std::uint8_t> bytes = image.rgba;
    if (!image.premultipliedAlpha) return bytes;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const unsigned a = bytes[i + 3];
        if (a == 255) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            bytes[i + k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (bytes[i + k] * 255u + a / 2) / a));
        }
    }
    return bytes;
}

}  // namespace

bool writePng(const RgbaImage& image, const std::filesystem::path& path, std::string* error) {
    const auto count = rgbaByteCount(image.width, image.height);
    if (!count || static_cast<std::uint64_t>(*count) != image.rgba.size()) {
        setError(error, "image bytes do not match its size");
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > std::numeric_limits<png_uint_32>::max() / 4 ||
        image.height > std::numeric_limits<png_uint_32>::max()) {
        setError(error, "a PNG needs a width and height between 1 and 2^30");
        return false;
    }
    const std::vector<std::uint8_t> bytes = straightAlphaBytes(image);

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;

    // Through an OutputFile: a failed write never leaves a truncated file
    // under the real name, and never replaces what was there.
    std::string reason;
    auto output = OutputFile::open(path, reason);
    if (!output) {
        setError(error, "cannot write " + path.string() + ": " + reason);
        return false;
    }
    const int fd = ::dup(output->descriptor());
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) ::close(fd);
        setError(error, "cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    const int ok = png_image_write_to_stdio(&png, file, 0, bytes.data(),
                                            static_cast<png_int_32>(image.rowBytes()), nullptr);
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        setError(error, "cannot write " + path.string() + ": " + (ok ? std::strerror(errno) : png.message));
        png_image_free(&png);
        return false;
    }
    if (!output->commit(reason)) {
        setError(error, "cannot write " + path.string() + ": " + reason);
        return false;
    }
    return true;
}

std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        setError(error, std::string("cannot read ") + path.string() + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        setError(error, std::string("cannot decode ") + path.string() + ": " + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return RgbaImage::make(png.width, png.height, std::move(bytes));
}

}  // namespace orvane::platform
