// PNG reading and writing through libpng's full API: reading keeps the
// samples as stored, writing lets the caller trade file size for time.

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "Platform/Files/OutputFile.h"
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

// A failed write keeps its errno for the message.
void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
    if (!file->write(std::span<const std::uint8_t>(data, length))) png_error(png, std::strerror(errno));
}

void flushNothing(png_structp) {}

// False when libpng gave up. Nothing with a destructor may live in this
// function: libpng leaves it by longjmp on an error.
bool writeRows(OutputFile& file, const std::uint8_t* rgba, png_uint_32 width, png_uint_32 height, PngSpeed speed,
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
    png_set_write_fn(png, &file, writeBytes, flushNothing);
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
              const std::filesystem::path& path, PngSpeed speed, std::string* error, Dash dash) {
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
    // Through an OutputFile: a failed write never leaves a truncated file
    // under the real name, and never replaces what was there.
    std::string reason;
    auto file = OutputFile::open(path, reason, dash);
    if (!file) {
        setError(error, "cannot write " + path.string() + ": " + reason);
        return false;
    }
    WriteFailure failure;
    if (!writeRows(*file, straightRgba.data(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), speed,
                   failure)) {
        setError(error, "cannot write " + path.string() + ": " + (failure.message[0] ? failure.message : "libpng gave up"));
        return false;
    }
    if (!file->commit(reason)) {
        setError(error, "cannot write " + path.string() + ": " + reason);
        return false;
    }
    return true;
}

namespace {

struct ReadFailure {
    std::jmp_buf jump;
    char message[160] = "";
};

[[noreturn]] void onReadError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<ReadFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

void onReadWarning(png_structp, png_const_charp) {}

struct ByteSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void readFromBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (source->bytes.size() - source->offset < length) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes.data() + source->offset, length);
    source->offset += length;
}

// The samples as stored, eight bits each, as RGBA with straight alpha:
// sixteen-bit files lose their low byte and are not taken for linear light
// (which libpng's simplified reader assumes of them when no gamma is given).
// False when libpng gave up; `rgba` is sized here. Nothing with a destructor
// may live in this function: libpng leaves it by longjmp on an error.
bool decodeRows(ByteSource& source, png_uint_32 maxSide, png_uint_32& width, png_uint_32& height,
                std::vector<std::uint8_t>& rgba, ReadFailure& failure) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onReadError, onReadWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readFromBytes);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) png_error(png, "the image is too large");
    const png_byte colour = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected pixel layout");
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::optional<RgbaImage> decodeBytes(std::span<const std::uint8_t> bytes, png_uint_32 maxSide, ReadFailure& failure) {
    ByteSource source{bytes};
    png_uint_32 width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!decodeRows(source, maxSide, width, height, rgba, failure)) return std::nullopt;
    return RgbaImage::make(width, height, std::move(rgba));
}

}  // namespace

bool writePng(const RgbaImage& image, const std::filesystem::path& path, std::string* error, PngSpeed speed) {
    if (!image.premultipliedAlpha) return writePng(image.rgba, image.width, image.height, path, speed, error);
    return writePng(straightAlphaBytes(image), image.width, image.height, path, speed, error);
}

std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        setError(error, "cannot read " + path.string() + ": " + std::generic_category().message(errno));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    ReadFailure failure;
    auto image = decodeBytes(bytes, std::numeric_limits<png_uint_32>::max(), failure);
    if (!image) setError(error, "cannot decode " + path.string() + ": " + failure.message);
    return image;
}

std::optional<RgbaImage> decodePng(std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
    ReadFailure failure;
    const auto limit = static_cast<png_uint_32>(std::clamp<std::int64_t>(maxSide, 0, std::numeric_limits<png_uint_32>::max()));
    return decodeBytes(bytes, limit, failure);
}

}  // namespace orvane::platform
