// PNG reading and writing through libpng: the full API both ways, which
// lets the reader keep the stored values and the writer trade file size for
// time.

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "Platform/Image/PngFile.h"

namespace orvane::platform {

namespace {

// Callers that only need to know whether the call worked pass null, and the message is then
// dropped.
void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// PNG stores straight alpha; undo the premultiplication with rounding so a
// round trip of opaque texels is exact.
std::vector<std::uint8_t> straightAlphaBytes(const RgbaImage& image) {
    // Works on a copy, so the caller's image keeps its premultiplied values.
    std::vector<std::uint8_t> bytes = image.rgba;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const unsigned a = bytes[i + 3];
        if (a == 255) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            // Adding a / 2 before dividing rounds to nearest: 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. The cap catches a colour larger than its alpha, such as 200 at alpha 100,
            // which would give 510 and wrap in a byte. Alpha 0 has no colour to recover and must
            // not reach the division.
            bytes[i + k] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (bytes[i + k] * 255u + a / 2) / a));
        }
    }
    return bytes;
}

// Lives in writePng's frame and is handed to libpng as its error pointer, so the message outlives
// the jump out of writeRows.
struct WriteFailure {
    std::jmp_buf jump;
    char message[160] = "";
};

// Must not return, because libpng does not expect to continue after an error. The text is copied
// before the jump, cut to 159 characters if longer.
[[noreturn]] void onWriteError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

// Without a handler of its own, libpng prints warnings to standard error.
void onWarning(png_structp, png_const_charp) {}

// False when libpng gave up. Nothing with a destructor may live in this
// function: libpng leaves it by longjmp on an error.
bool writeRows(std::FILE* file, const std::uint8_t* rgba, png_uint_32 width, png_uint_32 height, PngSpeed speed,
               WriteFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onWriteError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Reached a second time, with a non-zero result, when onWriteError jumps. Both pointers were
    // set before setjmp and stay unchanged until they are destroyed, so they still hold good
    // values here.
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
    // The row offset is computed in std::size_t because it can pass 32 bits: at width 40000 a row
    // is 160000 bytes, and row 30000 starts at byte 4800000000.
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct ReadState {
    // A view only: the caller's bytes must stay alive until decoding ends.
    std::span<const std::uint8_t> bytes;
    // Never exceeds bytes.size(), which keeps the subtraction in readChunk from wrapping.
    std::size_t offset = 0;
    std::jmp_buf jump;
    char message[160] = "";
};

// libpng calls this for its input and expects exactly `length` bytes. Too few left is an error,
// and png_error leaves through onReadError, so the copy below it is not reached.
void readChunk(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->bytes.size() - state->offset < length) png_error(png, "the file ends early");
    std::memcpy(out, state->bytes.data() + state->offset, length);
    state->offset += length;
}

[[noreturn]] void onReadError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    std::longjmp(state->jump, 1);
}

// Decodes into `rgba` (sized here, once the header has been checked). The
// stored values are taken as they are: a gAMA or cHRM chunk (ffmpeg writes
// them for video frames) changes nothing, so every reader sees the bytes the
// writer meant. Nothing with a destructor may live in this function: libpng
// leaves it by longjmp on an error.
bool decodeRows(ReadState& state, std::int64_t maxSide, std::vector<std::uint8_t>* rgba, std::vector<png_bytep>* rows,
                png_uint_32* width, png_uint_32* height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onReadError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // `rgba` and `rows` belong to decode(), so whatever they hold at the time of a jump is
    // released there; only libpng's own structures need freeing here.
    if (setjmp(state.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, readChunk);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Raised through png_error, so that it takes the same cleanup path as libpng's own errors and
    // leaves a message.
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) png_error(png, "the picture is too large");
    const int colorType = png_get_color_type(png, info);
    // From here to the filler, each conversion brings one kind of file closer to four 8-bit
    // channels. A palette file becomes RGB, then gains alpha from tRNS if it has that chunk, or
    // from the filler if not.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Scales to the full range rather than just widening: a 2-bit value of 2 becomes 170.
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Keeps the high byte of each 16-bit sample, so 0x12FF becomes 0x12.
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to rows that have no alpha; rows that already have one are left
    // alone.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes `info` describe the converted rows; before this call the row size would be that of the
    // stored ones.
    png_read_update_info(png, info);
    // libpng writes this many bytes through each row pointer, so any other size would not fit the
    // buffer laid out below.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row layout");
    rgba->resize(static_cast<std::size_t>(w) * h * 4);
    rows->resize(h);
    // The pointers lead into `rgba`, which must not be resized after this. All are needed at once
    // because an interlaced file fills the whole picture over several passes.
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = rgba->data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows->data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width = w;
    *height = h;
    return true;
}

std::optional<RgbaImage> decode(std::span<const std::uint8_t> bytes, std::int64_t maxSide, std::string& error) {
    ReadState state;
    state.bytes = bytes;
    std::vector<std::uint8_t> rgba;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    if (!decodeRows(state, maxSide, &rgba, &rows, &width, &height)) {
        // The message is empty when decodeRows gave up without libpng reporting an error.
        error = state.message[0] ? state.message : "not a PNG file";
        return std::nullopt;
    }
    return RgbaImage::make(width, height, std::move(rgba));
}

}  // namespace

bool writePng(std::span<const std::uint8_t> straightRgba, std::int64_t width, std::int64_t height,
              const std::filesystem::path& path, PngSpeed speed, std::string* error) {
    const auto count = rgbaByteCount(width, height);
    // Also refuses negative sizes and overflow. A zero side passes with an empty span, since 0
    // bytes match, and is caught by the next check.
    if (!count || static_cast<std::uint64_t>(*count) != straightRgba.size()) {
        setError(error, "image bytes do not match its size");
        return false;
    }
    // Keeps width × 4 within 32 bits (1073741823 × 4 = 4294967292) and makes the narrowing casts
    // below lossless.
    if (width == 0 || height == 0 || width > std::numeric_limits<png_uint_32>::max() / 4 ||
        height > std::numeric_limits<png_uint_32>::max()) {
        setError(error, "a PNG needs a width and height between 1 and 2^30");
        return false;
    }
    std::error_code status;
    // The rename would replace a device or similar entry with a plain file. If the check itself
    // fails, exists() gives false and opening the file reports the trouble.
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        setError(error, "cannot write " + path.string() + ": not a regular file");
        return false;
    }

    // Write beside the target and rename, so a failed write never leaves a
    // truncated file under the real name.
    std::filesystem::path temporary = path;
    // "shot.png" is written as "shot.png.partial" in the same directory, so the rename stays
    // within one file system.
    temporary += ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        setError(error, "cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    WriteFailure failure;
    const bool written = writeRows(file, straightRgba.data(), static_cast<png_uint_32>(width),
                                   static_cast<png_uint_32>(height), speed, failure);
    // Closing flushes the last buffered bytes, so a full disk may show only here. It runs after a
    // failed write too, to release the file.
    const bool closed = std::fclose(file) == 0;
    std::error_code renameError;
    if (written && closed) std::filesystem::rename(temporary, path, renameError);
    if (!written || !closed || renameError) {
        // Names the first step that failed. The rename is skipped when closing failed, so errno is
        // still the one from fclose.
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
    // Straight images go out from their own bytes without a copy; only premultiplied ones pay for
    // a converted buffer.
    if (!image.premultipliedAlpha) return writePng(image.rgba, image.width, image.height, path, speed, error);
    return writePng(straightAlphaBytes(image), image.width, image.height, path, speed, error);
}

std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, "cannot read " + path.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // An empty file gives no bytes, and decoding then fails with "the file ends early".
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        setError(error, "cannot read " + path.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    std::string reason;
    auto image = decode(bytes, std::numeric_limits<std::int64_t>::max(), reason);
    if (!image) setError(error, "cannot decode " + path.string() + ": " + reason);
    return image;
}

std::optional<RgbaImage> decodePng(std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
    std::string ignored;
    return decode(bytes, maxSide, ignored);
}

}  // namespace orvane::platform
