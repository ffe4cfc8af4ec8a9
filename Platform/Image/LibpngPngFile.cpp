// PNG reading through libpng's simplified image API, writing through its
// full one (which lets the caller trade file size for time).

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "Platform/Image/PngFile.h"

namespace orvane::platform {

namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// PNG stores straight alpha; undo the premultiplication with rounding so a
// round trip of opaque texels is exact.
std::vector<std::uint8_t> straightAlphaBytes(const RgbaImage& image) {
    std::vector<std::uint8_t> bytes = image.rgba;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const unsigned a = bytes[i + 3];
        if (a == 255) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            bytes[i + k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (bytes[i + k] * 255u + a / 2) / a));
        }
    }
    return bytes;
}

struct WriteFailure {
    std::jmp_buf jump;
    char message[160] = "";
};

[[noreturn]] void onWriteError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

void onWriteWarning(png_structp, png_const_charp) {}

// False when libpng gave up. Nothing with a destructor may live in this
// function: libpng leaves it by longjmp on an error.
bool writeRows(std::FILE* file, const std::uint8_t* rgba, png_uint_32 width, png_uint_32 height, PngSpeed speed,
               WriteFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onWriteError, onWriteWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    if (speed == PngSpeed::fast) {
        png_set_compression_level(png, 3);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(std::span<const std::uint8_t> straightRgba, std::int64_t width, std::int64_t height,
              const std::filesystem::path& path, PngSpeed speed, std::string* error) {
    const auto count = rgbaByteCount(width, height);
    if (!count || static_cast<std::uint64_t>(*count) != straightRgba.size()) {
        setError(error, "image bytes do not match its size");
        return false;
    }
    if (width == 0 || height == 0 || width > std::numeric_limits<png_uint_32>::max() / 4 ||
        height > std::numeric_limits<png_uint_32>::max()) {
        setError(error, "a PNG needs a width and height between 1 and 2^30");
        return false;
    }
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        setError(error, "cannot write " + path.string() + ": not a regular file");
        return false;
    }

    // Write beside the target and rename, so a failed write never leaves a
    // truncated file under the real name.
    std::filesystem::path temporary = path;
    temporary += ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        setError(error, "cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    WriteFailure failure;
    const bool written = writeRows(file, straightRgba.data(), static_cast<png_uint_32>(width),
                                   static_cast<png_uint_32>(height), speed, failure);
    const bool closed = std::fclose(file) == 0;
    std::error_code renameError;
    if (written && closed) std::filesystem::rename(temporary, path, renameError);
    if (!written || !closed || renameError) {
        const std::string reason = !written  ? (failure.message[0] ? failure.message : "libpng gave up")
                                   : !closed ? std::strerror(errno)
                                             : renameError.message();
        setError(error, "cannot write " + path.string() + ": " + reason);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

bool writePng(const RgbaImage& image, const std::filesystem::path& path, std::string* error, PngSpeed speed) {
    if (!image.premultipliedAlpha) return writePng(image.rgba, image.width, image.height, path, speed, error);
    return writePng(straightAlphaBytes(image), image.width, image.height, path, speed, error);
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

std::optional<RgbaImage> decodePng(std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        png_image_free(&png);
        return std::nullopt;
    }
    if (png.width == 0 || png.height == 0 || png.width > maxSide || png.height > maxSide) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return RgbaImage::make(png.width, png.height, std::move(rgba));
}

}  // namespace orvane::platform
