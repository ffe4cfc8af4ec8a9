// PNG files of window captures, through libpng. A window's frame is written
// with zlib at level 3 and the Sub filter on every row: on a 1280 × 820
// frame that takes about a third of the time of the library's default
// settings (or of stb_image_write) and gives a smaller file than the latter,
// which matters where the capture is on the way to the user (the
// `--screenshot` command). The file is an OutputFile: written beside the
// target and renamed over it once complete.

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "Platform/Files/OutputFile.h"
#include "Platform/Window/Window.h"

namespace orvane::platform {

namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
    if (!file->write(std::span<const std::uint8_t>(data, length))) png_error(png, "write failed");
}

void flushNothing(png_structp) {}

// False when libpng gave up (errno then says why a write failed). Nothing
// with a destructor may live in this function: libpng leaves it by longjmp
// on an error.
bool writeRows(OutputFile& file, const WindowCapture& capture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, writeBytes, flushNothing);
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(capture.width), static_cast<png_uint_32>(capture.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(capture.width) * 4;
    for (int y = 0; y < capture.height; ++y) {
        png_write_row(png, capture.rgba.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const WindowCapture& capture, const std::string& path, std::string& error, Dash dash) {
    if (capture.width <= 0 || capture.height <= 0 ||
        capture.rgba.size() != static_cast<std::size_t>(capture.width) * capture.height * 4) {
        error = "nothing was captured";
        return false;
    }
    std::string reason;
    auto file = OutputFile::open(path, reason, dash);
    if (!file) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    errno = 0;
    if (!writeRows(*file, capture)) {
        error = "cannot write " + path + ": " + (errno != 0 ? std::strerror(errno) : "the PNG could not be made");
        return false;  // the temporary goes with `file`; the old picture stays
    }
    if (!file->commit(reason)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace orvane::platform
